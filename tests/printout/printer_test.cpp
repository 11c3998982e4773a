// Printers through a real CUPS scheduler: Debian's cupsd runs for the test
// on a socket of its own in a private folder, as an unprivileged user, with
// queues whose device is a file. Its jobs pass through the PDF filter of
// cups-filters, so what arrives in the file is the PDF the painter sent.

#include "foundation/error.h"
#include "painter_test_helpers.h"
#include "printout/printer.h"

#include <cups/cups.h>
#include <glib/gstdio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace kvtest;

constexpr char cupsd_path[] = "/usr/sbin/cupsd";

// A PDF printer that takes A4 and Letter (Letter by default) with margins
// of a quarter and half an inch; pdftopdf hands the PDF on.
constexpr char pdf_printer_ppd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVTEST.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

// A scheduler of the test's own; `reason` says why there is none.
class CupsServer {
public:
    CupsServer()
    {
        if (!g_file_test(cupsd_path, G_FILE_TEST_IS_EXECUTABLE)) {
            reason_ = "cupsd is not installed (Debian package cups-daemon)";
            return;
        }
        // Under /tmp so that the unprivileged scheduler can reach it.
        std::string base = "/tmp/kv-cups-XXXXXX";
        if (!g_mkdtemp_full(base.data(), 0700)) {
            reason_ = "cannot create the scheduler's folder";
            return;
        }
        folder_ = base;
        for (const char* name : {"spool", "log", "cache", "state", "tmp", "out"})
            g_mkdir(path(name).c_str(), 0700);
        socket_ = path("cups.sock");
        write_file(path("cupsd.conf"), "Listen " + socket_ +
                                           "\nLogLevel warn\nPageLogFormat %p %j %{media} %{orientation-requested} "
                                           "%{print-color-mode} %{print-quality}\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                                           "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n"
                                           "</Policy>\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
        std::string user = "nobody";
        std::string group = "nogroup";
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (uid == 0) {
            const passwd* account = getpwnam(user.c_str());
            const struct group* account_group = getgrnam(group.c_str());
            if (!account || !account_group) {
                reason_ = "running as root without a user nobody and group nogroup to run cupsd as";
                return;
            }
            uid = account->pw_uid;
            gid = account_group->gr_gid;
        } else {
            const passwd* account = getpwuid(uid);
            const struct group* account_group = getgrgid(gid);
            user = account ? account->pw_name : std::to_string(uid);
            group = account_group ? account_group->gr_name : std::to_string(gid);
        }
        write_file(path("cups-files.conf"),
                   "FileDevice Yes\nServerRoot " + folder_ + "\nStateDir " + path("state") + "\nCacheDir " +
                       path("cache") + "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\nRequestRoot " +
                       path("spool") + "\nTempDir " + path("tmp") + "\nAccessLog " + path("log/access_log") +
                       "\nErrorLog " + path("log/error_log") + "\nPageLog " + path("log/page_log") + "\nPrintcap " +
                       path("printcap") + "\nUser " + user + "\nGroup " + group + "\nSystemGroup " + group + "\n");
        write_file(path("test.ppd"), pdf_printer_ppd);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
            (void)chown(entry.path().c_str(), uid, gid);
        (void)chown(folder_.c_str(), uid, gid);

        start(uid, gid);
        if (!reason_.empty())
            return;
        cupsSetServer(socket_.c_str());
    }

    ~CupsServer()
    {
        cupsSetServer(nullptr);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    const std::string& reason() const { return reason_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // A queue printing into out/<name>.pdf.
    bool add_printer(const std::string& name)
    {
        std::string output = path("out/" + name + ".pdf");
        return run({"lpadmin", "-h", socket_, "-p", name, "-v", "file://" + output, "-P", path("test.ppd"), "-E"});
    }

    bool set_default(const std::string& name) { return run({"lpadmin", "-h", socket_, "-d", name}); }

    // Waits for the queue's jobs to complete and reads what arrived.
    std::string wait_for_output(const std::string& name, int jobs)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            cups_job_t* list = nullptr;
            int completed = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, name.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
            cupsFreeJobs(completed, list);
            if (completed >= jobs)
                return path("out/" + name + ".pdf");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the job did not complete; " << read_log();
        return {};
    }

    // The page log: per job the queue, the job and its media,
    // orientation, colour mode and quality.
    std::string read_page_log() const { return read_file(path("log/page_log")); }

    std::string read_log() const
    {
        gchar* text = nullptr;
        g_file_get_contents(path("log/error_log").c_str(), &text, nullptr, nullptr);
        std::string log = text ? text : "";
        g_free(text);
        return log;
    }

private:
    static bool run(const std::vector<std::string>& argv)
    {
        bool ok = false;
        run_program(argv, &ok);
        return ok;
    }

    struct Ids {
        uid_t uid;
        gid_t gid;
    };

    // Drops root before cupsd starts; nothing to do for another user.
    static void drop_privileges(gpointer data)
    {
        const Ids* ids = static_cast<const Ids*>(data);
        if (getuid() != 0)
            return;
        if (setgroups(0, nullptr) != 0 || setgid(ids->gid) != 0 || setuid(ids->uid) != 0)
            _exit(127);
    }

    void start(uid_t uid, gid_t gid)
    {
        std::string conf = path("cupsd.conf");
        std::string files = path("cups-files.conf");
        const char* argv[] = {cupsd_path, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        Ids ids = {uid, gid};
        GError* error = nullptr;
        GPid pid = 0;
        if (!g_spawn_async(folder_.c_str(), const_cast<char**>(argv), nullptr,
                           static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                    G_SPAWN_STDERR_TO_DEV_NULL),
                           drop_privileges, &ids, &pid, &error)) {
            reason_ = std::string("cannot start cupsd: ") + error->message;
            g_error_free(error);
            return;
        }
        pid_ = pid;
        for (int attempt = 0; attempt < 100; ++attempt) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                reason_ = "cupsd stopped at start: " + read_log();
                return;
            }
            http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 100,
                                        nullptr);
            if (http) {
                httpClose(http);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        reason_ = "cupsd did not answer on its socket: " + read_log();
    }

    std::string folder_;
    std::string socket_;
    std::string reason_;
    pid_t pid_ = 0;
};

struct PrinterListDeleter {
    void operator()(GList* list) const { kv_printer_destroy_list(list); }
};
using PrinterListPtr = std::unique_ptr<GList, PrinterListDeleter>;

std::vector<std::pair<std::string, bool>> printers_of(GList* list)
{
    std::vector<std::pair<std::string, bool>> printers;
    for (GList* item = list; item; item = item->next) {
        const KvPrinter* printer = static_cast<const KvPrinter*>(item->data);
        EXPECT_STREQ(printer->info, "");
        printers.emplace_back(printer->name, printer->is_default != 0);
    }
    return printers;
}

class Printing : public PdfFixture {
protected:
    void SetUp() override
    {
        PdfFixture::SetUp();
        server_ = std::make_unique<CupsServer>();
        if (!server_->reason().empty())
            GTEST_SKIP() << "No CUPS scheduler for the test: " << server_->reason();
    }
    void TearDown() override
    {
        server_.reset();
        PdfFixture::TearDown();
    }

    // Prints `xml` on the queue; "" or the error chain.
    std::string print(const std::string& queue, const std::string& xml, const PaintOptions& options = {})
    {
        ParamsPtr params = painter_params(xml, options);
        KvPrinter* printer = kv_printer_new(queue.c_str(), 0);
        kv_error_clear();
        int ok = kv_printout_painter_send_to_printer(printer, params.get());
        kv_printer_destroy(printer);
        return ok ? "" : kv_error_get();
    }

    std::unique_ptr<CupsServer> server_;
};

TEST_F(Printing, PrintersAndTheDefaultComeFromTheServer)
{
    EXPECT_EQ(printers_of(PrinterListPtr(kv_printer_get_available_printers()).get()),
              (std::vector<std::pair<std::string, bool>>{}));
    ASSERT_TRUE(server_->add_printer("office"));
    ASSERT_TRUE(server_->add_printer("archive"));
    ASSERT_TRUE(server_->set_default("office"));
    EXPECT_EQ(printers_of(PrinterListPtr(kv_printer_get_available_printers()).get()),
              (std::vector<std::pair<std::string, bool>>{{"archive", false}, {"office", true}}));
}

TEST_F(Printing, AReportArrivesAsPdfOnThePaperOfThePrintout)
{
    ASSERT_TRUE(server_->add_printer("office"));
    std::string xml = report(paragraph("First page") + "<page-break/>" + paragraph("Second page") +
                             "<view-image view-image=\"0\"/>");
    ASSERT_EQ(print("office", xml, {.view_images = 1}), "");
    std::string output = server_->wait_for_output("office", 1);
    std::map<std::string, std::string> info = pdf_info(output);
    EXPECT_EQ(info["Pages"], "2");
    // A4, not the printer's default Letter.
    EXPECT_EQ(info["Page size"], "595 x 842 pts (A4)");
    EXPECT_EQ(info["Creator"], "Kavelstrom 3.2.3");
    EXPECT_EQ(pdf_text(output), "First page\nSecond page\n");
    // The page is fitted into the printable area the medium reports.
    PdfWord first = find_word(pdf_words(output), "First");
    EXPECT_NEAR(first.x_min, 18.0, 1.0);
    EXPECT_NEAR(first.y_min, 36.0, 1.0);
    std::vector<PdfImage> images = pdf_images(output);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, "jpeg");
    // The job asked for the paper, portrait and colour.
    EXPECT_EQ(server_->read_page_log(), "office 1 iso_a4_210x297mm 3 color -\n");
}

TEST_F(Printing, LandscapePrintouts)
{
    ASSERT_TRUE(server_->add_printer("office"));
    ASSERT_EQ(print("office", report(paragraph("Wide")), {.orientation = 1}), "");
    std::string output = server_->wait_for_output("office", 1);
    std::map<std::string, std::string> info = pdf_info(output);
    EXPECT_EQ(info["Pages"], "1");
    EXPECT_EQ(info["Page size"], "842 x 595 pts (A4)") << server_->read_log();
    // Asked for as landscape; the printer offers no quality choice.
    EXPECT_EQ(server_->read_page_log(), "office 1 iso_a4_210x297mm 4 color -\n");
}

TEST_F(Printing, PaperThePrinterLacksFallsBackToItsOwn)
{
    ASSERT_TRUE(server_->add_printer("office"));
    ASSERT_EQ(print("office", report(paragraph("Legal")), {.paper = kv_printout_paper_get_for_name("Legal")}), "");
    std::string output = server_->wait_for_output("office", 1);
    // The printer's own Letter, the page stretched into its printable area.
    EXPECT_EQ(pdf_info(output)["Page size"], "612 x 792 pts (letter)");
    EXPECT_NEAR(find_word(pdf_words(output), "Legal").x_min, 18.0, 1.0);
    EXPECT_EQ(server_->read_page_log(), "office 1 - 3 color -\n");
}

TEST_F(Printing, AFailingCommandIsReportedAfterThePagesWereSent)
{
    ASSERT_TRUE(server_->add_printer("office"));
    EXPECT_EQ(print("office", report(paragraph("Printed") + "<frobnicate/>")),
              "Layout error for command: frobnicate\n\nUnknown command.");
    EXPECT_EQ(pdf_text(server_->wait_for_output("office", 1)), "Printed\n");
}

TEST_F(Printing, UnknownPrinter)
{
    EXPECT_EQ(print("nowhere", report(paragraph("x"))), "Could not open printer nowhere.");
}

TEST(PrinterList, NoServerGivesNoPrinters)
{
    std::string socket = std::string(g_get_tmp_dir()) + "/no-cups.sock";
    cupsSetServer(socket.c_str());
    GList* printers = kv_printer_get_available_printers();
    cupsSetServer(nullptr);
    EXPECT_EQ(printers, nullptr);
    kv_printer_destroy_list(printers);
}

TEST(PrinterMedia, PageSetupTurnsTheMarginsWithThePage)
{
    const KvPrinterMedia a4 = {595.0, 842.0, 10.0, 20.0, 30.0, 40.0};
    KvPrinterPageSetup setup;
    kv_printer_media_get_page_setup(&a4, 0, &setup);
    EXPECT_EQ(setup.page_width, 595.0);
    EXPECT_EQ(setup.page_height, 842.0);
    EXPECT_EQ(setup.printable_x, 10.0);
    EXPECT_EQ(setup.printable_y, 30.0);
    EXPECT_EQ(setup.printable_width, 595.0 - 30.0);
    EXPECT_EQ(setup.printable_height, 842.0 - 70.0);
    // A quarter turn counter-clockwise: the medium's left edge is the top.
    kv_printer_media_get_page_setup(&a4, 1, &setup);
    EXPECT_EQ(setup.page_width, 842.0);
    EXPECT_EQ(setup.page_height, 595.0);
    EXPECT_EQ(setup.printable_x, 40.0);
    EXPECT_EQ(setup.printable_y, 10.0);
    EXPECT_EQ(setup.printable_width, 842.0 - 70.0);
    EXPECT_EQ(setup.printable_height, 595.0 - 30.0);
}

TEST(PrinterRecords, NewAndDestroy)
{
    KvPrinter* printer = kv_printer_new("office/duplex", 1);
    EXPECT_STREQ(printer->name, "office/duplex");
    EXPECT_STREQ(printer->info, "");
    EXPECT_EQ(printer->is_default, 1);
    kv_printer_destroy(printer);
    kv_printer_destroy(nullptr);
    kv_printer_destroy_list(nullptr);
}

}  // namespace
