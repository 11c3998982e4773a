/*
 * Turns a report into printout drawing commands in two stages. ModelWriter first builds an XML
 * model document from the report's text sheet, the listed views with their marks and close-ups,
 * the legends and, for the built-in stylesheet, logo and footer data. While writing each view page
 * it registers a drawing configuration with the renderer and records that configuration's index in
 * the page. An XSLT stylesheet, taken from the resources or from a signed layout package, is then
 * applied to the model, and the resulting command document is returned together with the renderer
 * and the layout archive.
 */
#include "printout/printout_transformer.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "foundation/xml.h"
#include "foundation/xslt.h"
#include "foundation/zip.h"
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
#include "printout/printout_painter_utils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The same file name is looked up in the resources for the built-in stylesheet and inside the
// layout archive for a custom one.
constexpr char stylesheet_name[] = "markup.xsl";
// Footer text written only when no layout is given.
constexpr char credit_line[] = "Made with Kavelstrom - https://kavelstrom.org";

using RendererPtr = std::unique_ptr<KvPrintoutViewRenderer, decltype(&kv_printout_view_renderer_destroy)>;
using MarkListPtr = std::unique_ptr<KvMarkDisplayList, decltype(&kv_mark_display_list_destroy)>;
using ViewListPtr = std::unique_ptr<KvViewDisplayList, decltype(&kv_view_display_list_destroy)>;

MarkListPtr new_mark_list()
{
    return MarkListPtr(kv_mark_display_list_new(), kv_mark_display_list_destroy);
}

// ---------------------------------------------------------------------------
// The model document

bool uses_builtin_stylesheet(const KvPrintoutTransformerParams* params)
{
    // With no layout, or with any layout type other than a custom markup transform, the built-in
    // stylesheet is used and simple data is written into the model.
    return !params->layout || params->layout->type != KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM;
}

void append_closeups(std::vector<KvCloseup*>& closeups, const KvViewAppearance* appearance)
{
    KV_DLIST_FOR(closeup, appearance->closeups_head)
        closeups.push_back(closeup);
}

void sort_closeups_by_id(std::vector<KvCloseup*>& closeups)
{
    // Stable, so close-ups with equal item IDs keep the order in which the views and their lists
    // supplied them.
    std::stable_sort(closeups.begin(), closeups.end(),
                     [](const KvCloseup* a, const KvCloseup* b) { return a->item_id < b->item_id; });
}

// A text, or NULL when it is absent or empty.
const char* present(const char* text)
{
    return text && *text ? text : nullptr;
}

// Every failing step leaves the XML layer's message and makes the build
// return NULL.
class ModelWriter {
public:
    // Both pointers are borrowed; the renderer receives one configuration for each view page
    // written.
    ModelWriter(const KvPrintoutTransformerParams* params, KvPrintoutViewRenderer* renderer)
        : p_(params), renderer_(renderer)
    {
    }

    xmlDoc* build();

private:
    const char* text(const KvLangstr* langstr) const { return kv_util_get_langstr_string(p_->settings, langstr); }
    // Fails only when the XML layer could not add the element.
    static bool add_latin1(xmlNode* parent, const char* name, const char* text)
    {
        return kv_xml_add_child_element_with_latin1_text_content(parent, name, text) != nullptr;
    }
    // Written only when the text is there.
    static bool add_optional_latin1(xmlNode* parent, const char* name, const char* text)
    {
        return !present(text) || add_latin1(parent, name, text);
    }

    bool write_text_sheet(xmlNode* root);
    bool write_blocks(xmlNode* parent, const KvTextSheetSegment* segment);
    bool write_block(xmlNode* parent, const KvTextSheetBlock* block);
    void collect_legend_remarks();
    std::vector<const KvRemark*> get_remarks_for_legend(const KvViewAppearance* current, int codeset_level,
                                                        int mark_level);
    bool write_legend(xmlNode* parent, const KvViewAppearance* current, int codeset_level, int mark_level);
    bool write_item_id(xmlNode* parent, gint32 item_id);
    bool write_closeup(xmlNode* parent, const KvCloseup* closeup);
    bool write_mark(xmlNode* parent, const KvMarkDisplayListItem* mark);
    bool write_marks_and_closeups(xmlNode* parent, const KvMarkDisplayList* marks,
                                  const std::vector<KvCloseup*>& closeups, int show_comments);
    bool write_text_page_marks_and_closeups(xmlNode* root);
    bool write_view_page(xmlNode* root, KvViewAppearance* appearance, const KvMarkDisplayList* marks,
                         KvCloseup* closeup, bool without_closeups);
    bool write_view_pages(xmlNode* root);
    bool write_simple_data(xmlNode* root);

    const KvPrintoutTransformerParams* p_;
    KvPrintoutViewRenderer* renderer_;
    // Filled once by build; every member below that is indexed by view follows this list's order.
    ViewListPtr views_{kv_view_display_list_new(), kv_view_display_list_destroy};
    std::vector<MarkListPtr> marks_;  // the mark list of each listed view, in list order
    // Remarks of the report; collect_legend_remarks describes mark remarks from this list.
    kv::RemarkListPtr report_remarks_;
    // Legend candidates, gathered on first use.
    kv::RemarkListPtr legend_remarks_;
    // Codes of remarks used by any view's marks, by any codeset, and by the first codeset only;
    // get_remarks_for_legend ranks candidates with them.
    std::set<std::string> any_mark_, any_codeset_, primary_;
    std::map<const KvViewAppearance*, std::set<std::string>> view_marks_;  // codes used by each view's marks
};

// Writes the model in a fixed order: root attributes, optional identifier and report type, and the
// text sheet; then, once views, marks and report remarks are loaded, the text-page legend, the
// mark list, the view pages and finally the simple data. The legend and pages read views_, marks_
// and report_remarks_, so those must be filled before them.
xmlDoc* ModelWriter::build()
{
    // Owned by the guard until the end, so every early return frees the partial document.
    kv::XmlDocPtr document(kv_xml_new_doc());
    if (!document)
        return nullptr;
    kv::GStr language(kv_printing_utils_get_preferred_layout_langtag(p_->settings, p_->layout));
    xmlNode* root = kv_xml_add_root_element(document.get(), "model");
    if (!root || !kv_xml_set_attribute_with_ascii_content(root, "layout-language", language.get()) ||
        !kv_xml_set_attribute_to_boolean(root, "show-page-numbers", p_->show_page_numbers))
        return nullptr;
    if (p_->identifier && !kv_xml_add_child_element_with_utf8_text_content(root, "identifier", p_->identifier))
        return nullptr;
    if (p_->show_report_type && !add_latin1(root, "report-type", text(p_->report_type->name)))
        return nullptr;
    if (!write_text_sheet(root))
        return nullptr;

    // marks_ then gets one populated list per listed view, in the same order.
    kv_view_display_list_populate(views_.get(), p_->report, p_->show_erased_views);
    KV_DLIST_FOR(item, views_->items_head) {
        marks_.push_back(new_mark_list());
        kv_mark_display_list_populate(marks_.back().get(), p_->report_type, item->view_appearance->view, p_->report,
                                      p_->hide_all_marks, p_->show_erased_marks, p_->hide_unchanged_marks, 0);
    }
    // Fetched before any legend is written, because legends look up mark remarks in this list.
    report_remarks_.reset(kv_object_file_get_remark_list_for_report(p_->object_file, p_->report_type, p_->report, 1));

    // The text-page legend has no current view, so presence by marks can reach only level 1.
    if (p_->show_legend_on_text_page &&
        !write_legend(root, nullptr, p_->text_page_legend_codeset_filter_level,
                      p_->text_page_legend_mark_filter_level))
        return nullptr;
    if (!write_text_page_marks_and_closeups(root) || !write_view_pages(root))
        return nullptr;
    if (uses_builtin_stylesheet(p_) && !write_simple_data(root))
        return nullptr;
    // Ownership of the finished document passes to the caller.
    return document.release();
}

bool ModelWriter::write_text_sheet(xmlNode* root)
{
    xmlNode* sheet = kv_xml_add_child_element(root, "text-sheet");
    xmlNode* basic_data = sheet ? kv_xml_add_child_element(sheet, "basic-data") : nullptr;
    // The basic-data block comes first, taken from the object file for this report and report
    // type, ahead of the report's own segments.
    if (!basic_data ||
        !write_blocks(basic_data,
                      kv_object_file_get_basic_data_segment_for_report(p_->object_file, p_->report_type, p_->report)))
        return false;
    KV_DLIST_FOR(segment, p_->report->text_sheet->segments_head) {
        xmlNode* element = kv_xml_add_child_element(sheet, "segment");
        if (!element || !add_optional_latin1(element, "header", text(segment->header)) ||
            !write_blocks(element, segment))
            return false;
    }
    return true;
}

bool ModelWriter::write_blocks(xmlNode* parent, const KvTextSheetSegment* segment)
{
    KV_DLIST_FOR(block, segment->blocks_head) {
        if (!write_block(parent, block))
            return false;
    }
    return true;
}

bool ModelWriter::write_block(xmlNode* parent, const KvTextSheetBlock* block)
{
    const char* header = present(text(block->header));
    // A block with no header text and no rows is left out entirely.
    if (!header && kv::dlist::is_empty(block->rows_head))
        return true;
    xmlNode* element = kv_xml_add_child_element(parent, "block");
    if (!element || !add_optional_latin1(element, "header", header))
        return false;
    KV_DLIST_FOR(row, block->rows_head) {
        xmlNode* row_element = kv_xml_add_child_element(element, "row");
        if (!row_element || !add_latin1(row_element, "header", text(row->header)))
            return false;
        KV_DLIST_FOR(field, row->fields_head) {
            // Fields whose text is absent or empty are skipped, checkboxes included.
            const char* value = present(text(field->value));
            if (!value)
                continue;
            xmlNode* field_element = kv_xml_add_child_element_with_latin1_text_content(row_element, "field", value);
            if (!field_element)
                return false;
            const bool checkbox = field->type == KV_TEXT_SHEET_FIELD_CHECKBOX;
            // Checkbox fields also record whether they are selected; text fields carry only their
            // type.
            if (!kv_xml_set_attribute(field_element, "type", checkbox ? "checkbox" : "text") ||
                (checkbox && !kv_xml_set_attribute_to_boolean(field_element, "selected", field->selected)))
                return false;
        }
    }
    return true;
}

// The legend's candidates, gathered once for every legend: the remarks used
// by the displayed marks (described from the report's remark list) and
// those of the included codesets, in natural order of their codes; the
// first insertion of a code gives its description.
void ModelWriter::collect_legend_remarks()
{
    legend_remarks_.reset(kv_remark_list_new());
    std::set<std::string> listed;
    auto insert = [&](const KvRemark* remark) {
        // set::insert reports true only for a new code, so a repeated code keeps the description
        // of its first remark and is listed only once.
        if (listed.insert(remark->code).second)
            kv_remark_list_add_remark_sorted(legend_remarks_.get(), kv_remark_clone(remark));
    };
    size_t view_index = 0;
    KV_DLIST_FOR(view_item, views_->items_head) {
        // Creates this view's code set even when its marks use no remark, so every listed view has
        // an entry.
        std::set<std::string>& this_view = view_marks_[view_item->view_appearance];
        // marks_ is parallel to views_, so the running index picks this view's mark list.
        KV_DLIST_FOR(item, marks_[view_index++]->items_head) {
            KV_DLIST_FOR(tag, item->mark_appearance->remarktags_head) {
                KV_DLIST_FOR(code, tag->codes_head) {
                    const KvRemark* remark =
                        code->code ? kv_remark_list_get_remark_for_code(report_remarks_.get(), code->code) : nullptr;
                    // Codes without a matching report remark are skipped and count toward no
                    // level.
                    if (!remark)
                        continue;
                    insert(remark);
                    any_mark_.insert(remark->code);
                    this_view.insert(remark->code);
                }
            }
        }
    }
    // Only the first codeset in the object file counts as primary, which gives level 2 by
    // codesets.
    bool first_codeset = true;
    KV_DLIST_FOR(codeset, p_->object_file->codesets_head) {
        KV_DLIST_FOR(remark, codeset->remarks->head) {
            if (!remark->code)
                continue;
            insert(remark);
            any_codeset_.insert(remark->code);
            if (first_codeset)
                primary_.insert(remark->code);
        }
        first_codeset = false;
    }
}

// The candidates whose presence by marks reaches the mark level or whose
// presence by codesets reaches the codeset level (2 this view or the
// primary codeset, 1 any view or codeset, 0 neither).
std::vector<const KvRemark*> ModelWriter::get_remarks_for_legend(const KvViewAppearance* current, int codeset_level,
                                                                 int mark_level)
{
    // Gathered on the first legend and reused by all later ones.
    if (!legend_remarks_)
        collect_legend_remarks();
    const auto view = current ? view_marks_.find(current) : view_marks_.end();
    const std::set<std::string>* this_view = view != view_marks_.end() ? &view->second : nullptr;
    std::vector<const KvRemark*> remarks;
    KV_DLIST_FOR(remark, legend_remarks_->head) {
        // Example: a code used by another view's marks and present only in the second codeset has
        // by_marks 1 and by_codesets 1; with mark level 2 and codeset level 1 it is included
        // through the codesets. A level of 0 admits every candidate, and a level above 2 admits
        // none through that route.
        const int by_marks = this_view && this_view->count(remark->code) ? 2 : any_mark_.count(remark->code) ? 1 : 0;
        const int by_codesets = primary_.count(remark->code) ? 2 : any_codeset_.count(remark->code) ? 1 : 0;
        if (by_marks >= mark_level || by_codesets >= codeset_level)
            remarks.push_back(remark);
    }
    return remarks;
}

bool ModelWriter::write_legend(xmlNode* parent, const KvViewAppearance* current, int codeset_level, int mark_level)
{
    const std::vector<const KvRemark*> remarks = get_remarks_for_legend(current, codeset_level, mark_level);
    // No legend element is written when no remark qualifies.
    if (remarks.empty())
        return true;
    xmlNode* legend = kv_xml_add_child_element(parent, "legend");
    if (!legend)
        return false;
    for (const KvRemark* remark : remarks) {
        xmlNode* element = kv_xml_add_child_element(legend, "remark");
        if (!element || !add_latin1(element, "code", remark->code) ||
            !add_latin1(element, "description", text(remark->description)))
            return false;
    }
    return true;
}

bool ModelWriter::write_item_id(xmlNode* parent, gint32 item_id)
{
    // The object file formats the numeric item ID as the text that is written.
    kv::GStr id(kv_object_file_get_item_id_string(p_->object_file, item_id));
    return kv_xml_add_child_element_with_ascii_text_content(parent, "id", id.get()) != nullptr;
}

bool ModelWriter::write_closeup(xmlNode* parent, const KvCloseup* closeup)
{
    xmlNode* element = kv_xml_add_child_element(parent, "closeup");
    return element && write_item_id(element, closeup->item_id) &&
           add_optional_latin1(element, "comment", text(closeup->comment));
}

bool ModelWriter::write_mark(xmlNode* parent, const KvMarkDisplayListItem* mark)
{
    const KvMarkAppearance* appearance = mark->mark_appearance;
    xmlNode* element = kv_xml_add_child_element(parent, "mark");
    // The removal comment is written only for erased marks, and only when it is present.
    return element && write_item_id(element, appearance->mark->item_id) &&
           add_optional_latin1(element, "comment", text(appearance->description)) &&
           (!mark->erased || add_optional_latin1(element, "removal-comment", text(appearance->mark->removal_comment)));
}

// Both lists in ascending order of item ID, a mark before a close-up of the
// same ID; nothing when both are empty.
bool ModelWriter::write_marks_and_closeups(xmlNode* parent, const KvMarkDisplayList* marks,
                                           const std::vector<KvCloseup*>& closeups, int show_comments)
{
    // With both lists empty, no marks-and-closeups element is written.
    if (kv::dlist::is_empty(marks->items_head) && closeups.empty())
        return true;
    xmlNode* element = kv_xml_add_child_element(parent, "marks-and-closeups");
    if (!element || !kv_xml_set_attribute_to_boolean(element, "show-comments", show_comments))
        return false;
    // Walks the real marks only: the walk starts after items_head, and a node without next ends
    // the marks.
    const KvMarkDisplayListItem* mark = marks->items_head->next;
    size_t c = 0;
    // A two-way merge: marks 3, 7 and close-ups 5, 7 give mark 3, close-up 5, mark 7, close-up 7,
    // because a mark wins a tie.
    while (mark->next || c < closeups.size()) {
        // Once the close-ups run out, only marks remain; while both remain, the mark goes first
        // when its ID is not greater than the next close-up's.
        const bool mark_first = c == closeups.size() ||
                                (mark->next && mark->mark_appearance->mark->item_id <= closeups[c]->item_id);
        if (mark_first) {
            if (!write_mark(element, mark))
                return false;
            mark = mark->next;
        } else if (!write_closeup(element, closeups[c++])) {
            return false;
        }
    }
    return true;
}

// The close-ups and marks of every listed view.
bool ModelWriter::write_text_page_marks_and_closeups(xmlNode* root)
{
    std::vector<KvCloseup*> closeups;
    // A new list of copies, so the sort below does not reorder the per-view lists that the view
    // pages use.
    MarkListPtr marks = new_mark_list();
    size_t view_index = 0;
    KV_DLIST_FOR(item, views_->items_head) {
        append_closeups(closeups, item->view_appearance);
        KV_DLIST_FOR(mark, marks_[view_index++]->items_head) {
            KvMarkDisplayListItem* copy = kv_mark_display_list_item_new(mark->mark_appearance);
            // The copy keeps the erased and dimmed state of the original display item.
            copy->erased = mark->erased;
            copy->dimmed = mark->dimmed;
            kv_mark_display_list_add_item(marks.get(), copy);
        }
    }
    sort_closeups_by_id(closeups);
    // Both lists are sorted by item ID, as the merge in write_marks_and_closeups requires.
    kv_mark_display_list_sort_by_id(marks.get());
    return write_marks_and_closeups(root, marks.get(), closeups, p_->show_comments_on_text_page);
}

bool ModelWriter::write_view_page(xmlNode* root, KvViewAppearance* appearance, const KvMarkDisplayList* marks,
                                  KvCloseup* closeup, bool without_closeups)
{
    // The configuration is registered before the page is written, so the view-image attribute
    // holds its index and the drawn image can be matched to this page.
    KvPrintoutViewRendererConfig* config =
        kv_printout_view_renderer_config_new(appearance, closeup, without_closeups);
    kv_printout_view_renderer_add_config(renderer_, config);

    xmlNode* page = kv_xml_add_child_element(root, "view-page");
    if (!page || !kv_xml_set_attribute_to_int(page, "view-image", kv_printout_view_renderer_config_get_index(config)))
        return false;
    xmlNode* view = kv_xml_add_child_element(page, "view");
    // The name is left out when the appearance asks for that; the comment is written only when
    // present.
    if (!view || (!appearance->omit_name && !add_latin1(view, "name", text(appearance->name))) ||
        !add_optional_latin1(view, "comment", text(appearance->comment)))
        return false;
    // A close-up page also describes its close-up.
    if (closeup && !write_closeup(page, closeup))
        return false;
    if (p_->show_legend_on_view_pages && !appearance->omit_legend &&
        !write_legend(page, appearance, p_->view_page_legend_codeset_filter_level,
                      p_->view_page_legend_mark_filter_level))
        return false;
    std::vector<KvCloseup*> closeups;
    // Pages drawn without close-ups list none.
    if (!without_closeups) {
        append_closeups(closeups, appearance);
        sort_closeups_by_id(closeups);
    }
    return write_marks_and_closeups(page, marks, closeups, p_->show_comments_on_view_pages);
}

// Per listed view: a copy without close-ups when the appearance asks for
// one, the view itself, then one page per close-up.
bool ModelWriter::write_view_pages(xmlNode* root)
{
    size_t view_index = 0;
    KV_DLIST_FOR(item, views_->items_head) {
        KvViewAppearance* appearance = item->view_appearance;
        KvMarkDisplayList* marks = marks_[view_index++].get();
        // Marks from several reports read best by ID; otherwise the
        // report's own order stands.
        if (p_->show_erased_marks)
            kv_mark_display_list_sort_by_id(marks);
        // The extra copy is written only when the view actually has close-ups and they are not
        // hidden.
        if (appearance->extra_copy_without_closeups && !kv::dlist::is_empty(appearance->closeups_head) &&
            !p_->hide_closeups && !write_view_page(root, appearance, marks, nullptr, true))
            return false;
        // The main page leaves close-ups out when they are hidden.
        if (!write_view_page(root, appearance, marks, nullptr, p_->hide_closeups))
            return false;
        // Each close-up gets its own page, drawn for that close-up with the close-up list omitted.
        KV_DLIST_FOR(closeup, appearance->closeups_head) {
            if (!write_view_page(root, appearance, marks, closeup, true))
                return false;
        }
    }
    return true;
}

// Points in 0..480, or -1 when the text is absent or not such a length.
double logo_length(const char* text)
{
    // Example: "2in" gives 144. "7in" would be 504, beyond 480, so it yields -1, as does a text
    // with a bad unit, and the caller then writes no attribute.
    double points = -1;
    if (text && !kv_printout_painter_utils_parse_to_points_in_range(&points, text, 0, 480))
        points = -1;
    return points;
}

bool ModelWriter::write_simple_data(xmlNode* root)
{
    xmlNode* data = kv_xml_add_child_element(root, "simple-data");
    if (!data)
        return false;
    const KvLayoutSummary* layout = p_->layout;
    // Without a layout the model gets a built-in logo from the resources, floated right, and the
    // credit line as footer.
    if (!layout) {
        xmlNode* logo = kv_xml_add_child_element(data, "logo");
        if (!logo || !kv_xml_set_attribute(logo, "placement", "float right"))
            return false;
        xmlNode* image = kv_xml_add_child_element(logo, "image-file");
        return image && kv_xml_set_attribute(image, "file-name", "logo.svg") &&
               kv_xml_set_attribute(image, "source", "resources") &&
               kv_xml_set_attribute(image, "type", kv_file_type_get_media_type(KV_FILE_TYPE_SVG)) &&
               kv_xml_add_child_element_with_ascii_text_content(data, "footer-text", credit_line);
    }
    if (layout->logo_image_file_name) {
        xmlNode* logo = kv_xml_add_child_element(data, "logo");
        if (!logo ||
            !kv_xml_set_attribute(logo, "placement", kv_layout_logo_placement_get_identifier(layout->logo_placement)))
            return false;
        const double width = logo_length(layout->logo_width);
        const double height = logo_length(layout->logo_height);
        // One width serves both page kinds; a negative value means no width attribute is written.
        if (width >= 0 && (!kv_xml_set_attribute_to_double(logo, "width-on-text-page", width) ||
                           !kv_xml_set_attribute_to_double(logo, "width-on-view-page", width)))
            return false;
        if (height >= 0 && (!kv_xml_set_attribute_to_double(logo, "height-on-text-page", height) ||
                            !kv_xml_set_attribute_to_double(logo, "height-on-view-page", height)))
            return false;
        xmlNode* image = kv_xml_add_child_element(logo, "image-file");
        if (!image || !kv_xml_set_attribute(image, "file-name", layout->logo_image_file_name) ||
            !kv_xml_set_attribute(image, "source", "layout") ||
            !kv_xml_set_attribute(image, "type", kv_file_type_get_media_type(layout->logo_image_file_type)))
            return false;
    }
    // The footer text comes from the layout and is written only when present.
    return add_optional_latin1(data, "footer-text", text(layout->footer));
}

}  // namespace

xmlDoc* kv_printout_transformer_build_model(const KvPrintoutTransformerParams* params,
                                            KvPrintoutViewRenderer* renderer)
{
    // Builds with a temporary writer; the renderer collects one configuration per view page.
    return ModelWriter(params, renderer).build();
}

KvPrintoutTransformerResult* kv_printout_transformer_run(const KvPrintoutTransformerParams* params)
{
    const KvLayoutSummary* layout = params->layout;
    const bool builtin = uses_builtin_stylesheet(params);
    kv::ZipPtr archive;
    if (layout) {
        int is_signed = 0;
        // A layout's package is opened even when the built-in stylesheet is used, and failing to
        // read it is an error in either case.
        archive.reset(kv_layout_open_zip_archive_for_reading(layout->path, &is_signed));
        if (!archive) {
            kv_error_append("Error when reading layout file.");
            return nullptr;
        }
        // A custom transform is code from outside: only a package that
        // verifies as signed now may bring one.
        if (!builtin && !is_signed) {
            kv_error_set("Error when reading layout file.");
            return nullptr;
        }
    }

    // Created before the model, because building the model adds the view page configurations to
    // it.
    RendererPtr renderer(kv_printout_view_renderer_new(params->object_file, params->report_type, params->report,
                                                       params->show_erased_marks, params->hide_unchanged_marks,
                                                       params->hide_all_marks, params->background_style),
                         kv_printout_view_renderer_destroy);
    kv::XmlDocPtr model(kv_printout_transformer_build_model(params, renderer.get()));
    // A NULL model leaves the writer's error in place.
    if (!model)
        return nullptr;

    xmlDoc* stylesheet_document = nullptr;
    if (builtin) {
        stylesheet_document = kv_resources_load_xml_doc(stylesheet_name);
        if (!stylesheet_document)
            kv_error_append("Error when reading stylesheet.");
    } else {
        // A custom stylesheet is read from the same package whose signature was checked above.
        stylesheet_document = kv_xml_parse_zip_file(archive.get(), stylesheet_name);
        if (!stylesheet_document)
            kv_error_append("Error when reading layout stylesheet.");
    }
    if (!stylesheet_document)
        return nullptr;
    kv::XsltStylesheetPtr stylesheet(kv_xslt_parse_stylesheet_doc(stylesheet_document));
    if (!stylesheet)
        return nullptr;
    // The model is the XSLT input; the output document holds the commands.
    xmlDoc* commands = kv_xslt_apply_stylesheet(stylesheet.get(), model.get());
    if (!commands)
        return nullptr;
    // The guards let go of the archive (NULL without a layout) and the renderer, so the result
    // holds them together with the commands and the callback used to draw each view configuration.
    return kv_printout_transformer_result_new(archive.release(), commands, renderer.release(),
                                              kv_printout_view_renderer_draw_config);
}
