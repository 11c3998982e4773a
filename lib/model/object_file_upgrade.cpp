/*
 * Sizes what copies of mark and view appearances will take, and carries the marks of old files
 * forward from report to report. The sizing helpers walk a record and the lists it owns, counting
 * each block as the allocator rounds it, and MarkCarrier adds those sizes up, once per expected
 * copy, in needed_ before anything is copied. The reader calls reports_follow once, then for each
 * report start_report, add_mark for each mark, and carry_marks_forward after the report's view
 * appearances. pending_ holds a report's new mark appearances between those last two calls.
 * take_basic_data_and_remarks moves the last report's basic data and remarks into the object file.
 */
#include "model/object_file_upgrade.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/langstr.h"
#include "foundation/pixelbuf.h"
#include "foundation/remark_list.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <string.h>

#include <algorithm>

namespace kv::objfile {
namespace {

// The memory a copy of a record takes: every block it owns as the C
// library's allocator hands it out, the requested size and 8 bytes of its
// own in steps of 16, at least 32.
guint64 allocation(gsize size)
{
    // Size plus 8, rounded up to 16, never below 32: 20 gives 43/16*16 = 32, 40 gives 63/16*16 =
    // 48, and 0 gives 16, which is raised to 32.
    return std::max<guint64>(32, (guint64{size} + 8 + 15) / 16 * 16);
}

guint64 text_bytes(const char* text)
{
    // A NULL text owns no block; otherwise the string with its NUL, so "abc" counts as
    // allocation(4) = 32.
    return text ? allocation(strlen(text) + 1) : 0;
}

guint64 langstr_bytes(const KvLangstr* langstr)
{
    guint64 bytes = 0;
    // Each node is one block plus its language and text strings.
    for (const KvLangstr* node = langstr; node; node = node->next)
        bytes += allocation(sizeof *node) + text_bytes(node->language) + text_bytes(node->text);
    return bytes;
}

// A list with its two sentinels; `owned` gives what an element owns.
template <class T, class Owned>
guint64 list_bytes(const T* head, Owned owned)
{
    // The head and tail sentinels are blocks of the element type too, so an empty list still
    // counts two allocations.
    guint64 bytes = 2 * allocation(sizeof(T));
    KV_DLIST_FOR(element, head)
        bytes += allocation(sizeof(T)) + owned(element);
    return bytes;
}

template <class T>
guint64 nothing_owned(const T*)
{
    // For elements that own no blocks, such as points and symbol tags.
    return 0;
}

// What the record owns; its own block is counted by its list.
guint64 owned_by_appearance(const KvMarkAppearance* appearance)
{
    // Nested lists (the codes of each remark tag, the points of each figure) are counted with
    // their own sentinels.
    return langstr_bytes(appearance->description) +
           list_bytes(appearance->remarktags_head,
                      [](const KvRemarktag* tag) {
                          return list_bytes(tag->codes_head,
                                            [](const KvRemarktagCode* code) { return text_bytes(code->code); });
                      }) +
           list_bytes(appearance->figures_head,
                      [](const KvFigure* figure) { return list_bytes(figure->points_head, nothing_owned<KvPoint>); }) +
           list_bytes(appearance->symboltags_head, nothing_owned<KvSymboltag>) +
           list_bytes(appearance->texttags_head, [](const KvTexttag* tag) { return text_bytes(tag->text); });
}

guint64 owned_by_view_appearance(const KvViewAppearance* appearance)
{
    // Each mark appearance is counted with everything it owns, through owned_by_appearance.
    return langstr_bytes(appearance->name) + langstr_bytes(appearance->comment) +
           list_bytes(appearance->mark_appearances_head, owned_by_appearance) +
           list_bytes(appearance->closeups_head,
                      [](const KvCloseup* closeup) { return langstr_bytes(closeup->comment); });
}

// The first appearance of each view in the report.
std::unordered_map<const KvView*, KvViewAppearance*> appearances_by_view(const KvReport* report)
{
    std::unordered_map<const KvView*, KvViewAppearance*> appearances;
    // emplace keeps the first entry for a view, so later appearances of the same view are ignored.
    KV_DLIST_FOR(appearance, report->view_appearances_head)
        appearances.emplace(appearance->view, appearance);
    return appearances;
}

}  // namespace

MarkCarrier::MarkCarrier(KvObjectFile* object_file, guint32 version) : object_file_(object_file), version_(version)
{
}

MarkCarrier::~MarkCarrier()
{
    // Appearances added since the last carry_marks_forward are still owned here.
    for (const Pending& pending : pending_)
        kv_mark_appearance_destroy(pending.appearance);
}

bool MarkCarrier::reports_follow(const KvReport* working, guint32 count)
{
    // Counts every report of the type, the working one included, so positions run from 0 to
    // reports_ - 1; a working report and 3 more give 4.
    reports_ = guint64{count} + (working ? 1 : 0);
    // From version 18 there is no working report, and with no later reports nothing will be
    // copied.
    if (!working || !count)
        return true;
    // Each report takes copies of the working report's appearances, which
    // name the views.
    return reserve(list_bytes(working->view_appearances_head, owned_by_view_appearance), count);
}

void MarkCarrier::start_report(KvReport* report)
{
    // The first report has no previous one and keeps its own remarks.
    if (const KvReport* previous = kv::dlist::previous(report))
        kv_remark_list_copy_remarks(report->remarks, previous->remarks);
}

bool MarkCarrier::add_mark(KvReport* report, KvView* view, KvMark* mark, KvMarkAppearance* appearance,
                           guint32 erased_in)
{
    // The caller has handed over the mark and its appearance, so every failure frees both.
    auto give_up = [&] {
        kv_mark_appearance_destroy(appearance);
        kv_mark_destroy(mark);
        return false;
    };
    if (version_ <= 14) {
        // Item IDs run up from the object file's last one; at G_MAXINT32 the next would not fit,
        // so the file counts as broken.
        if (object_file_->last_item_id == G_MAXINT32) {
            kv_error_set_file_io_reading_broken_file();
            return give_up();
        }
        mark->item_id = ++object_file_->last_item_id;
    }
    // A placed ID label's position becomes the removal position; an unplaced label has its
    // coordinates zeroed.
    if (appearance->id_placed) {
        mark->removal_id_placed = 1;
        mark->removal_x = appearance->x;
        mark->removal_y = appearance->y;
    } else {
        appearance->x = appearance->y = 0;
    }
    // Carried into every later report up to the one that erased it.
    const guint64 drawn = position_of(report);
    // With the mark drawn at 1 and reports_ 5: erased_in 3 gives end 3 and one copy (report 2);
    // erased_in 0 or 7 gives end 5 and three copies (reports 2, 3 and 4).
    const guint64 end = erased_in > drawn && erased_in < reports_ ? erased_in : reports_;
    const guint64 copies = end > drawn + 1 ? end - drawn - 1 : 0;
    // The appearance's own block plus what it owns, once for each copy.
    if (!reserve(allocation(sizeof *appearance) + owned_by_appearance(appearance), copies))
        return give_up();
    // Kept so that carry_marks_forward drops the mark from the report that erased it.
    erased_in_[mark] = erased_in;
    kv_view_add_mark(view, mark);
    pending_.push_back({view, appearance});
    return true;
}

bool MarkCarrier::carry_marks_forward(KvReport* report)
{
    const guint32 position = position_of(report);
    auto erased_here = [&](const KvMarkAppearance* appearance) {
        auto found = erased_in_.find(appearance->mark);
        return found != erased_in_.end() && found->second == position;
    };
    const KvReport* previous = kv::dlist::previous(report);
    // Up to version 17 a report starts as a full copy of the previous report's view appearances,
    // and erased marks are then destroyed in it. The walk starts after the head sentinel, stops at
    // the tail (whose next is NULL), and takes next before destroying.
    if (version_ <= 17) {
        if (previous)
            kv_report_copy_view_appearances(report, previous);
        KV_DLIST_FOR(view_appearance, report->view_appearances_head) {
            KvMarkAppearance* appearance = view_appearance->mark_appearances_head->next;
            while (appearance->next) {
                KvMarkAppearance* next = appearance->next;
                if (erased_here(appearance))
                    kv_mark_appearance_destroy(appearance);
                appearance = next;
            }
        }
    } else if (previous) {
        // From version 18 the report's own view appearances are read, and only the mark
        // appearances of the previous report's first appearance of the same view are cloned in; a
        // view the previous report lacks gets nothing.
        const auto before = appearances_by_view(previous);
        KV_DLIST_FOR(view_appearance, report->view_appearances_head) {
            auto found = before.find(view_appearance->view);
            if (found == before.end())
                continue;
            KV_DLIST_FOR(appearance, found->second->mark_appearances_head) {
                if (!erased_here(appearance))
                    kv_view_appearance_add_mark_appearance(view_appearance, kv_mark_appearance_clone(appearance));
            }
        }
    }
    const auto here = appearances_by_view(report);
    // Marks drawn in this report go after the carried ones.
    for (Pending& pending : pending_) {
        auto found = here.find(pending.view);
        if (found == here.end()) {
            kv_error_set_file_io_reading_broken_file();
            return false;
        }
        kv_view_appearance_add_mark_appearance(found->second, pending.appearance);
        // This entry no longer owns the appearance; its view appearance does.
        pending.appearance = nullptr;
    }
    pending_.clear();
    return true;
}

// The report's position in its type's list, counted on from the report
// asked before.
guint32 MarkCarrier::position_of(const KvReport* report)
{
    // Reports are usually asked for in list order, so a report that directly follows the last one
    // asked is numbered by one step instead of an index_of walk: after report 2, its successor is
    // 3.
    if (report != positioned_) {
        const bool follows = positioned_ && report->prev == positioned_;
        position_ = follows ? position_ + 1 : static_cast<guint32>(kv::dlist::index_of(report));
        positioned_ = report;
    }
    return position_;
}

// Adds `copies` copies of `bytes` each to what is needed; the out-of-memory
// mark once that passes the cap.
bool MarkCarrier::reserve(guint64 bytes, guint64 copies)
{
    const guint64 cap = kv_pixelbuf_get_memory_cap();
    // Dividing instead of multiplying keeps bytes * copies from overflowing, and the room left is
    // floored at zero. With cap 1000, needed_ 900 and 2 copies, anything over 50 bytes fails.
    if (copies && bytes > (cap - std::min(cap, needed_)) / copies) {
        kv_error_set_out_of_memory();
        return false;
    }
    needed_ += bytes * copies;
    return true;
}

void take_basic_data_and_remarks(KvObjectFile* object_file, KvReportType* type)
{
    // A type without reports leaves the object file's data as it is.
    KvReport* last = kv_report_type_get_latest_report(type);
    if (!last)
        return;
    KvTextSheetSegment* segment = last->text_sheet->basic_data_segment;
    kv_text_sheet_segment_copy_contents(object_file->basic_data_segment, segment);
    kv_remark_list_copy_remarks(object_file->remarks, last->remarks);
    // For an embryonic or ongoing type the report's own basic-data blocks and remarks are emptied,
    // so only the object file keeps them.
    if (type->embryonic || type->ongoing) {
        kv::dlist::clear(segment->blocks_head, kv_text_sheet_block_destroy);
        kv_remark_list_destroy_remarks(last->remarks);
    }
}

}  // namespace kv::objfile
