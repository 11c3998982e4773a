// Import of a 6000 x 4000 TIFF photograph turned by a small angle and
// cropped, at full resolution and quality 90: reading the file, the work
// buffers, the rotation and crop, the JPEG round trip and the image file.
// The baseline is libjpeg's encoding of the resulting pixels alone. Also
// prints the peak memory of one import against the size of one decoded
// image.

#include "bench_support.h"

#include "editor/image_import_decode.h"
#include "editor/image_import_pipeline.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One decoded image is 6000 × 4000 × 4 bytes, which is 93,750 KB; the peak-memory line in main
// divides by this.
constexpr int photo_width = 6000;
constexpr int photo_height = 4000;

// Set in main before any benchmark is registered. import_once and encode_result_alone both read
// the TIFF from here.
std::string tiff_path;

// The crop stays inside the photograph: 200 + 5600 = 5800 ≤ 6000 across and 150 + 3700 = 3850 ≤
// 4000 down. main prints the angle as radians.
ImageImportSettings turned_and_cropped()
{
    ImageImportSettings settings = image_import_default_settings(photo_width, photo_height);
    settings.angle = 0.03;
    settings.crop_x = 200;
    settings.crop_y = 150;
    settings.crop_width = 5600;
    settings.crop_height = 3700;
    return settings;
}

// Any failure ends the whole program, because a benchmark without its input would time nothing
// useful.
void fail(const char* what)
{
    fprintf(stderr, "%s: %s\n", what, kv_error_get());
    exit(1);
}

void write_photograph_tiff(const std::string& path)
{
    // Seed 5 makes the same grainy pixels on every run, so the timed file stays the same between
    // runs.
    const std::vector<guint32> pixels = kvbench::photograph_pixels(photo_width, photo_height, 5);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        fail("cannot write the TIFF");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, photo_width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, photo_height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<unsigned char> row(size_t(photo_width) * 3);
    for (int y = 0; y < photo_height; ++y) {
        for (int x = 0; x < photo_width; ++x) {
            const guint32 p = pixels[size_t(y) * photo_width + x];
            // Unpacks the packed word into red, green and blue bytes, bits 16–23, 8–15 and 0–7.
            // The opaque alpha byte is dropped, because the TIFF has three samples per pixel.
            row[size_t(x) * 3] = p >> 16 & 0xFF;
            row[size_t(x) * 3 + 1] = p >> 8 & 0xFF;
            row[size_t(x) * 3 + 2] = p & 0xFF;
        }
        // TIFFWriteScanline returns 1 on success; anything else ends the program.
        if (TIFFWriteScanline(tiff, row.data(), guint32(y), 0) != 1)
            fail("cannot write the TIFF");
    }
    TIFFClose(tiff);
}

// The whole import as the window's OK gives it.
void import_once()
{
    ImageImportInput input{};
    if (!image_import_read_file(tiff_path.c_str(), &input))
        fail("import read");
    ImageImportWork work{};
    if (!image_import_work_alloc(&work, input.width, input.height))
        fail("work buffers");
    const ImageImportSettings settings = turned_and_cropped();
    ImageImportResult result{};
    if (!image_import_compute_result(&input, &work, &settings, 0, &result))
        fail("processing");
    // The work buffers are released before the image file is made. They are therefore no longer
    // held while the image is built.
    image_import_work_clear(&work);
    kv::ImagePtr image(image_import_make_image(result.bytes, result.byte_count, result.width, result.height));
    if (!image)
        fail("image file");
    image_import_result_clear(&result);
    image_import_input_clear(&input);
    // Keeps the made image from being treated as unused. kv::ImagePtr releases it at the end of
    // the scope.
    benchmark::DoNotOptimize(image.get());
}

void import(benchmark::State& state)
{
    for (auto _ : state)
        import_once();
}

void encode_result_alone(benchmark::State& state)
{
    // The turned and cropped pixels, made once.
    ImageImportInput input{};
    if (!image_import_read_file(tiff_path.c_str(), &input))
        fail("import read");
    ImageImportWork work{};
    if (!image_import_work_alloc(&work, input.width, input.height))
        fail("work buffers");
    const ImageImportSettings settings = turned_and_cropped();
    gint32 width = 0, height = 0;
    // Any return other than 1 counts as a failed rotation.
    if (image_import_rotate_and_crop(input.pixels, input.width, input.height, &settings, work.side, work.buffers[0],
                                     &width, &height) != 1)
        fail("rotation");
    for (auto _ : state) {
        gsize length = 0;
        kv::GPtr<guint8> jpeg(kv_jpeg_compress_to_memory(work.buffers[0], width, height, 90, &length));
        if (!jpeg)
            fail("encoding");
        benchmark::DoNotOptimize(jpeg.get());
    }
    image_import_work_clear(&work);
    image_import_input_clear(&input);
}

// Scans /proc/self/status for the line starting with field and parses the number after it, in kB.
// It returns -1 if the file cannot be opened or no line matches.
long status_kilobytes(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (status && fgets(line, sizeof line, status)) {
        if (strncmp(line, field, strlen(field)) == 0)
            value = atol(line + strlen(field));
    }
    if (status)
        fclose(status);
    return value;
}

// The rise of the resident size over one import, in a child of its own.
long import_peak_growth_kilobytes()
{
    // The child sends its growth as a raw long through the pipe. If pipe fails, or the parent
    // reads short, the result is -1.
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const long start = status_kilobytes("VmRSS:");
        import_once();
        // VmHWM is the peak resident size. Subtracting the resident size at the start gives the
        // rise caused by the import alone.
        const long growth = status_kilobytes("VmHWM:") - start;
        if (write(fds[1], &growth, sizeof growth) != sizeof growth)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return growth;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kv::GStr folder(g_dir_make_tmp("image-import-bench-XXXXXX", nullptr));
    if (!folder)
        fail("temp folder");
    tiff_path = std::string(folder.get()) + "/photograph.tif";
    write_photograph_tiff(tiff_path);
    // MinTime(3) runs each benchmark for at least three seconds, giving a steadier mean for a slow
    // import.
    benchmark::RegisterBenchmark("BM_Import", import)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
    benchmark::RegisterBenchmark("BM_EncodeResultAlone", encode_result_alone)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    printf("A %d x %d TIFF turned by 0.03 radians and cropped to 5600 x 3700, quality 90\n", photo_width,
           photo_height);
    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("BM_Import", "BM_EncodeResultAlone");
    // Converts the decoded size to kB to match /proc: 93,750. A growth of 187,500 kB would print
    // 2.00.
    const double decoded = double(photo_width) * photo_height * 4 / 1024;
    printf("Peak memory of one import / one decoded image %.2f\n", import_peak_growth_kilobytes() / decoded);
    // Removes the TIFF first, because rmdir only removes an empty folder.
    remove(tiff_path.c_str());
    rmdir(folder.get());
    benchmark::Shutdown();
    return 0;
}
