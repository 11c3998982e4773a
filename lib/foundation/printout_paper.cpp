/*
 * Keeps a fixed table of four paper sizes and answers questions about them by index. Every getter
 * goes through paper(), which maps an index outside the table to the default row. Orientation
 * swaps width and height only when it equals 1.
 */
#include "foundation/printout_paper.h"

#include <string.h>

#include <iterator>

namespace {

// Width and height are in points for portrait: A4 is 595 by 842.
struct Paper {
    const char* name;
    bool is_default;
    int width;  // points, portrait
    int height;
    int win32_identifier;
    const char* pwg_media_name;
};

constexpr Paper papers[] = {
    {"A3", false, 842, 1190, 8, "iso_a3_297x420mm"},
    {"A4", true, 595, 842, 9, "iso_a4_210x297mm"},
    {"Legal", false, 612, 1008, 5, "na_legal_8.5x14in"},
    {"Letter", false, 612, 792, 1, "na_letter_8.5x11in"},
};

// Constant-evaluated, so the build checks it below; it gives 0 if no row is marked as default.
constexpr int default_index()
{
    for (int i = 0; i < static_cast<int>(std::size(papers)); i++) {
        if (papers[i].is_default)
            return i;
    }
    return 0;
}

// Breaks the build if the default row is no longer A4's, index 1, which the header promises.
static_assert(default_index() == 1);

const Paper& paper(int index)
{
    // An index of 4 and an index of -1 both give A4.
    if (index < 0 || index >= static_cast<int>(std::size(papers)))
        index = default_index();
    return papers[index];
}

constexpr int landscape = 1;

}  // namespace

int kv_printout_paper_get_count(void)
{
    return static_cast<int>(std::size(papers));
}

int kv_printout_paper_get_default(void)
{
    return default_index();
}

int kv_printout_paper_get_for_name(const char* name)
{
    if (name) {
        for (int i = 0; i < static_cast<int>(std::size(papers)); i++) {
            if (strcmp(papers[i].name, name) == 0)
                return i;
        }
    }
    return default_index();
}

const char* kv_printout_paper_get_name(int index)
{
    return paper(index).name;
}

int kv_printout_paper_get_width(int index, int orientation)
{
    const Paper& p = paper(index);
    // Landscape A4 gives width 842 and height 595.
    return orientation == landscape ? p.height : p.width;
}

int kv_printout_paper_get_height(int index, int orientation)
{
    const Paper& p = paper(index);
    return orientation == landscape ? p.width : p.height;
}

int kv_printout_paper_get_win32_identifier(int index)
{
    return paper(index).win32_identifier;
}

const char* kv_printout_paper_get_pwg_media_name(int index)
{
    return paper(index).pwg_media_name;
}

const char* kv_printout_paper_orientation_get_name(int orientation)
{
    return orientation == landscape ? "Landscape" : "Portrait";
}
