/*
 * Builds the ISO-8859-1 text of the printout description by hand: a Writer appends tab-indented
 * elements to one string. write() first emits the root attributes, the object id, the report type
 * and, when asked, the text sheet. It then fills one mark display list per view entry, and only
 * after that calls collect_remarks, which reads those lists to build the shared legend and the
 * code sets that write_legend uses to grade each remark. Each view entry then becomes one or two
 * view elements whose image ids encode the entry and whether close-ups are drawn.
 */
#include "printout/legacy_printout_generator.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "foundation/xml.h"
#include "gfx/gfx_display_list.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/layout.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "printout/printing_utils.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using MarkListPtr = std::unique_ptr<KvMarkDisplayList, decltype(&kv_mark_display_list_destroy)>;

// Hand-written ISO-8859-1 XML.
class Writer {
public:
    // Borrows params, so they must outlive the Writer; every member below reads through this
    // pointer.
    explicit Writer(const KvLegacyPrintoutGeneratorParams* params) : p_(params) {}

    std::string write();

private:
    // Resolves a language string through the settings. The result may be NULL, which element
    // writes as empty and which callers test before writing optional elements.
    const char* text(const KvLangstr* langstr) const
    {
        return kv_util_get_langstr_string(p_->settings, langstr);
    }
    // open and close each write one tag on its own line, one tab per level, and callers must pair
    // them by hand at the same indent.
    void open(int indent, const char* name)
    {
        out_.append(indent, '\t').append("<").append(name).append(">\n");
    }
    void close(int indent, const char* name)
    {
        out_.append(indent, '\t').append("</").append(name).append(">\n");
    }
    // An element with the Latin-1 text escaped; NULL is written empty.
    void element(int indent, const char* name, const char* value, const std::string& attributes = {})
    {
        kv::GStr escaped(kv_xml_latin1_to_xml(value ? value : ""));
        // attributes is appended as it is, so it must already start with a space and hold escaped
        // values, as attribute() returns them.
        out_.append(indent, '\t').append("<").append(name).append(attributes).append(">");
        out_.append(escaped.get()).append("</").append(name).append(">\n");
    }
    // Builds the attribute text with a leading space for element to append; value goes to the
    // escaper unchanged, without the NULL substitution element does.
    static std::string attribute(const char* name, const char* value)
    {
        kv::GStr escaped(kv_xml_latin1_to_xml(value));
        return std::string(" ") + name + "=\"" + escaped.get() + "\"";
    }

    void write_blocks(int indent, const KvTextSheetSegment* segment);
    void write_text_sheet();
    void collect_remarks();
    void write_legend(int indent, const KvViewAppearance* appearance, size_t entry);
    void write_view(size_t entry, bool without_closeups);

    const KvLegacyPrintoutGeneratorParams* p_;
    std::string out_;
    // Owned lists whose index matches views and closeups; write() fills them before
    // collect_remarks and write_view read them.
    std::vector<MarkListPtr> marks_;  // of each views entry
    // The report's remark list, used to look up the description of a code.
    kv::RemarkListPtr report_remarks_;
    kv::RemarkListPtr legend_;  // every remark of any source, in natural code order
    std::vector<std::set<std::string>> entry_codes_;  // codes of the displayed marks of each entry
    // Codes of marks on any printed view, of any mark of the report type's reports up to this one,
    // of the first codeset and of all codesets; write_legend turns membership into levels.
    std::set<std::string> printed_codes_, report_type_codes_, first_codeset_codes_, codeset_codes_;
};

// Consecutive checkbox fields share one fields element, opened at the first checkbox of a run and
// closed by the next other field or at row end. Each non-empty text field gets a fields element of
// its own, and empty or NULL ones are skipped. Example: checkbox, checkbox, text "x", checkbox
// gives fields with two checkboxes, fields with textfield x, then fields with one checkbox.
void Writer::write_blocks(int indent, const KvTextSheetSegment* segment)
{
    KV_DLIST_FOR(block, segment->blocks_head) {
        open(indent, "block");
        element(indent + 1, "header", text(block->header));
        KV_DLIST_FOR(row, block->rows_head) {
            open(indent + 1, "row");
            element(indent + 2, "header", text(row->header));
            bool in_checkboxes = false;
            KV_DLIST_FOR(field, row->fields_head) {
                const bool checkbox = field->type == KV_TEXT_SHEET_FIELD_CHECKBOX;
                if (in_checkboxes && !checkbox) {
                    close(indent + 2, "fields");
                    in_checkboxes = false;
                }
                if (checkbox) {
                    if (!in_checkboxes)
                        open(indent + 2, "fields");
                    in_checkboxes = true;
                    element(indent + 3, "checkbox", text(field->value),
                            attribute("selected", field->selected ? "true" : "false"));
                    continue;
                }
                const char* value = text(field->value);
                if (!value || !*value)
                    continue;
                open(indent + 2, "fields");
                element(indent + 3, "textfield", value);
                close(indent + 2, "fields");
            }
            // Closes a checkbox run that reaches the end of the row.
            if (in_checkboxes)
                close(indent + 2, "fields");
            close(indent + 1, "row");
        }
        close(indent, "block");
    }
}

// The details element holds the basic-data blocks the object file gives for this report, and each
// segment of the report's text sheet follows with its header.
void Writer::write_text_sheet()
{
    open(1, "text-sheet");
    open(2, "details");
    write_blocks(3, kv_object_file_get_basic_data_segment_for_report(p_->object_file, p_->report_type, p_->report));
    close(2, "details");
    KV_DLIST_FOR(segment, p_->report->text_sheet->segments_head) {
        open(2, "segment");
        element(3, "header", text(segment->header));
        write_blocks(3, segment);
        close(2, "segment");
    }
    close(1, "text-sheet");
}

// Calls f with each non-NULL code of every remark tag of the appearance, in list order; a repeated
// code is passed each time.
template <typename F>
void each_code(const KvMarkAppearance* appearance, F f)
{
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        KV_DLIST_FOR(code, tag->codes_head) {
            if (code->code)
                f(code->code);
        }
    }
}

// The legend's remarks: the codes of the displayed marks, of every mark of
// the report type up to this report and of the included codesets.
// Descriptions come from the report's remarks when a mark uses the code,
// else from the first codeset that holds it.
void Writer::collect_remarks()
{
    report_remarks_.reset(
        kv_object_file_get_remark_list_for_report(p_->object_file, p_->report_type, p_->report, 1));
    legend_.reset(kv_remark_list_new());
    // listed keeps each code to one legend entry, and the first insert of a code decides its
    // description, so codes from marks are described from the report before codesets are reached.
    std::set<std::string> listed;
    auto insert = [&](const char* code, const KvRemark* described) {
        if (!listed.insert(code).second)
            return;
        // A described remark is cloned so the legend owns its copy; an undescribed code gets a new
        // remark holding only a copy of the code.
        KvRemark* remark = described ? kv_remark_clone(described) : kv_remark_new();
        if (!described)
            remark->code = g_strdup(code);
        kv_remark_list_add_remark_sorted(legend_.get(), remark);
    };
    auto from_marks = [&](const char* code) {
        insert(code, kv_remark_list_get_remark_for_code(report_remarks_.get(), code));
    };
    // Indexes entry_codes_ by entry, so it relies on write() having sized it to marks_.
    for (size_t entry = 0; entry < marks_.size(); entry++) {
        KV_DLIST_FOR(item, marks_[entry]->items_head) {
            each_code(item->mark_appearance, [&](const char* code) {
                from_marks(code);
                entry_codes_[entry].insert(code);
                printed_codes_.insert(code);
            });
        }
    }
    // Walks the report type's reports in order and stops after the current one, so later reports
    // add no codes; if the report is not in the list, every report is walked.
    KV_DLIST_FOR(report, p_->report_type->reports_head) {
        KV_DLIST_FOR(view, report->view_appearances_head) {
            KV_DLIST_FOR(appearance, view->mark_appearances_head) {
                each_code(appearance, [&](const char* code) {
                    from_marks(code);
                    report_type_codes_.insert(code);
                });
            }
        }
        if (report == p_->report)
            break;
    }
    // first is true only during the first codeset in the list, whose codes get codeset level 2.
    bool first = true;
    KV_DLIST_FOR(codeset, p_->object_file->codesets_head) {
        KV_DLIST_FOR(remark, codeset->remarks->head) {
            if (!remark->code)
                continue;
            // For a codeset's code the report's own description still wins when the report has
            // one.
            const KvRemark* used = kv_remark_list_get_remark_for_code(report_remarks_.get(), remark->code);
            insert(remark->code, used ? used : remark);
            codeset_codes_.insert(remark->code);
            if (first)
                first_codeset_codes_.insert(remark->code);
        }
        first = false;
    }
}

// Presence is 3 when a mark on this view shows the code, 2 when a mark on another printed view
// does, 1 when only a mark of the report type up to this report does, else 0. Codeset level is 2
// for the first codeset, 1 for a later one, else 0. Example: a code shown only on entry 1 and held
// by the second codeset is written for entry 0 with presence 2 and codeset level 1.
void Writer::write_legend(int indent, const KvViewAppearance* appearance, size_t entry)
{
    (void)appearance;
    open(indent, "legend");
    KV_DLIST_FOR(remark, legend_->head) {
        const std::string code = remark->code;
        const int presence = entry_codes_[entry].count(code) ? 3
                             : printed_codes_.count(code)     ? 2
                             : report_type_codes_.count(code) ? 1
                                                              : 0;
        const int codeset = first_codeset_codes_.count(code) ? 2 : codeset_codes_.count(code) ? 1 : 0;
        out_.append(indent + 1, '\t')
            .append("<remark presence-level=\"")
            .append(std::to_string(presence))
            .append("\" codeset-level=\"")
            .append(std::to_string(codeset))
            .append("\">\n");
        element(indent + 2, "code", remark->code);
        element(indent + 2, "description", text(remark->description));
        close(indent + 1, "remark");
    }
    close(indent, "legend");
}

// With a close-up, its id, comment and size replace the view's. The image id is 2 × entry for the
// copy without close-ups and 2 × entry + 1 otherwise, which the image request handler splits back.
// Example: entry 2 gives ids 4 and 5.
void Writer::write_view(size_t entry, bool without_closeups)
{
    KvViewAppearance* appearance = p_->views[entry];
    const KvCloseup* closeup = p_->closeups ? p_->closeups[entry] : nullptr;
    open(1, "view");
    if (!appearance->omit_name)
        element(2, "view-name", text(appearance->name));
    if (closeup)
        element(2, "closeup-id", std::to_string(closeup->item_id).c_str());
    const char* description = text(closeup ? closeup->comment : appearance->comment);
    if (description && *description)
        element(2, "description", description);
    if (!appearance->omit_legend)
        write_legend(2, appearance, entry);
    open(2, "view-image");
    const int id = static_cast<int>(2 * entry + (without_closeups ? 0 : 1));
    element(3, "view-image-id", std::to_string(id).c_str());
    const int width = closeup ? closeup->width : kv_view_get_width(appearance->view);
    const int height = closeup ? closeup->height : kv_view_get_height(appearance->view);
    element(3, "view-image-width", std::to_string(width).c_str());
    element(3, "view-image-height", std::to_string(height).c_str());
    close(2, "view-image");
    open(2, "mark-details");
    KV_DLIST_FOR(item, marks_[entry]->items_head) {
        const KvMarkAppearance* mark = item->mark_appearance;
        // A mark is listed only when its id is placed; for an erased item the mark's removal id
        // flag decides, otherwise the appearance's id flag does.
        if (!(item->erased ? mark->mark->removal_id_placed : mark->id_placed))
            continue;
        open(3, "mark");
        kv::GStr id(kv_object_file_get_item_id_string(p_->object_file, mark->mark->item_id));
        element(4, "id", id.get());
        const char* mark_description = text(mark->description);
        if (mark_description && *mark_description)
            element(4, "description", mark_description);
        // A removal comment is only looked up for erased items.
        const char* removal = item->erased ? text(mark->mark->removal_comment) : nullptr;
        if (removal && *removal)
            element(4, "removal-comment", removal);
        close(3, "mark");
    }
    close(2, "mark-details");
    close(1, "view");
}

std::string Writer::write()
{
    // The encoding declaration matches the Latin-1 escaping that element and attribute do.
    out_ = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<printout";
    kv::GStr language(kv_legacy_printout_language(p_->settings, p_->legacy_layout));
    if (language)
        out_ += attribute("language", language.get());
    if (p_->paper_id)
        out_ += attribute("paper-id", p_->paper_id);
    out_ += ">\n";
    element(1, "object-id", p_->object_file->id);
    element(1, "report-type", text(p_->report_type->name));
    if (p_->include_text_sheet)
        write_text_sheet();

    // Runs up to the NULL terminator of views; a NULL views array gives no entries.
    for (size_t entry = 0; p_->views && p_->views[entry]; entry++) {
        marks_.emplace_back(kv_mark_display_list_new(), kv_mark_display_list_destroy);
        // Populated with the same arguments the view image renderer passes, so the listed marks
        // come from the same selection as the drawn ones.
        kv_mark_display_list_populate(marks_.back().get(), p_->report_type, p_->views[entry]->view, p_->report,
                                      p_->hide_all_marks, p_->show_erased_marks, p_->hide_unchanged_marks, 0);
        // The list is sorted by id only when erased marks are shown; otherwise the populated order
        // stands.
        if (p_->show_erased_marks)
            kv_mark_display_list_sort_by_id(marks_.back().get());
    }
    // entry_codes_ must match marks_ in size before collect_remarks indexes it.
    entry_codes_.resize(marks_.size());
    collect_remarks();
    for (size_t entry = 0; entry < marks_.size(); entry++) {
        const KvViewAppearance* appearance = p_->views[entry];
        const bool whole_view = !p_->closeups || !p_->closeups[entry];
        // The extra copy without close-ups comes first and only for a whole view that has
        // close-ups when close-ups are not hidden; it gets the even image id.
        if (appearance->extra_copy_without_closeups && whole_view &&
            !kv::dlist::is_empty(appearance->closeups_head) && !p_->hide_closeups)
            write_view(entry, true);
        write_view(entry, false);
    }
    out_ += "</printout>\n";
    return out_;
}

}  // namespace

// Collects the layout's language tags in list order for the picker; a NULL layout or an empty list
// gives NULL. write() holds the returned string in a GStr.
char* kv_legacy_printout_language(const KvSettings* settings, const KvLegacyLayoutSummary* layout)
{
    std::vector<const char*> tags;
    for (const KvLegacyLayoutLanguage* language = layout ? layout->languages : nullptr; language;
         language = language->next)
        tags.push_back(language->tag);
    if (tags.empty())
        return nullptr;
    return kv_printing_utils_pick_langtag(settings, tags.data(), static_cast<int>(tags.size()));
}

std::string kv_legacy_printout_contents(const KvLegacyPrintoutGeneratorParams* params)
{
    // Each call builds a new Writer, so the whole document is produced again from params.
    return Writer(params).write();
}
