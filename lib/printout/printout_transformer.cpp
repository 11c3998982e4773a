#include "printout/printout_transformer.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/resources.h"
#include "foundation/xml.h"
#include "foundation/xslt.h"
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
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char stylesheet_name[] = "markup.xsl";
constexpr char credit_line[] = "Made with Kavelstrom - https://kavelstrom.org";
constexpr KvPrintoutViewImageDrawFunc draw_view_image = nullptr;

using RendererPtr = std::unique_ptr<KvPrintoutViewRenderer, decltype(&kv_printout_view_renderer_destroy)>;

// ---------------------------------------------------------------------------
// Display lists: the view appearances a report shows, and the mark
// appearances drawn for one of its views.

struct ViewItem {
    KvViewAppearance* appearance;
    bool earlier;  // from an earlier report that last showed the view
};

struct MarkItem {
    KvMarkAppearance* appearance;
    bool erased;  // the last appearance before the mark was erased
};

KvReport* previous_report(const KvReport* report)
{
    return report->prev && report->prev->prev ? report->prev : nullptr;
}

// The report's view appearances; with `include_earlier` then, from the
// newest earlier report back, those whose view no later report up to this
// one shows.
std::vector<ViewItem> populate_view_list(KvReport* report, bool include_earlier)
{
    std::vector<ViewItem> items;
    KV_DLIST_FOR(appearance, report->view_appearances_head)
        items.push_back({appearance, false});
    if (!include_earlier)
        return items;
    for (KvReport* earlier = previous_report(report); earlier; earlier = previous_report(earlier)) {
        KV_DLIST_FOR(appearance, earlier->view_appearances_head) {
            bool shown_later = false;
            for (KvReport* later = earlier->next; later && later->next && !shown_later; later = later->next) {
                shown_later = kv_report_get_view_appearance_for_view(later, appearance->view) != nullptr;
                if (later == report)
                    break;
            }
            if (!shown_later)
                items.push_back({appearance, true});
        }
    }
    return items;
}

// The view's mark appearances in report order, then in each appearance's
// order: those of the report (with `hide_unchanged` only the ones drawn
// differently from the previous report) and, with `show_erased`, the last
// appearances of marks that a later report no longer carries.
std::vector<MarkItem> populate_mark_list(const KvReportType* report_type, const KvView* view, KvReport* report,
                                         bool hide_all, bool show_erased, bool hide_unchanged)
{
    std::vector<MarkItem> items;
    if (hide_all)
        return items;
    KvReport* previous = previous_report(report);
    KvReport* first = report;
    if (show_erased)
        first = hide_unchanged ? (previous ? previous : report) : report_type->reports_head->next;
    for (KvReport* visited = first; visited && visited->next; visited = visited->next) {
        if (KvViewAppearance* appearance = kv_report_get_view_appearance_for_view(visited, view)) {
            KV_DLIST_FOR(mark_appearance, appearance->mark_appearances_head) {
                if (visited == report) {
                    const KvMarkAppearance* before =
                        hide_unchanged && previous
                            ? kv_report_get_mark_appearance_for_mark(previous, mark_appearance->mark)
                            : nullptr;
                    if (!before || kv_mark_appearance_is_different(before, mark_appearance))
                        items.push_back({mark_appearance, false});
                } else if (!kv_report_get_mark_appearance_for_mark(visited->next, mark_appearance->mark)) {
                    items.push_back({mark_appearance, true});
                }
            }
        }
        if (visited == report)
            break;
    }
    return items;
}

// By item ID; equal IDs keep their order.
void sort_marks_by_id(std::vector<MarkItem>& marks)
{
    std::stable_sort(marks.begin(), marks.end(), [](const MarkItem& a, const MarkItem& b) {
        return a.appearance->mark->item_id < b.appearance->mark->item_id;
    });
}

// ---------------------------------------------------------------------------
// The model document

bool uses_builtin_stylesheet(const KvPrintoutTransformerParams* params)
{
    return !params->layout || params->layout->type != KV_LAYOUT_TYPE_CUSTOM_MARKUP_TRANSFORM;
}

std::vector<KvCloseup*> closeups_by_id(const KvViewAppearance* appearance, std::vector<KvCloseup*> closeups = {})
{
    KV_DLIST_FOR(closeup, appearance->closeups_head)
        closeups.push_back(closeup);
    std::stable_sort(closeups.begin(), closeups.end(),
                     [](const KvCloseup* a, const KvCloseup* b) { return a->item_id < b->item_id; });
    return closeups;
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
    ModelWriter(const KvPrintoutTransformerParams* params, KvPrintoutViewRenderer* renderer)
        : p_(params), renderer_(renderer)
    {
    }

    xmlDoc* build();

private:
    const char* text(const KvLangstr* langstr) const { return kv_util_get_langstr_string(p_->settings, langstr); }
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
    kv::RemarkListPtr get_remarks_for_legend(const KvViewAppearance* current, int codeset_level, int mark_level);
    bool write_legend(xmlNode* parent, const KvViewAppearance* current, int codeset_level, int mark_level);
    bool write_item_id(xmlNode* parent, gint32 item_id);
    bool write_closeup(xmlNode* parent, const KvCloseup* closeup);
    bool write_mark(xmlNode* parent, const MarkItem& mark);
    bool write_marks_and_closeups(xmlNode* parent, const std::vector<MarkItem>& marks,
                                  const std::vector<KvCloseup*>& closeups, int show_comments);
    bool write_text_page_marks_and_closeups(xmlNode* root);
    bool write_view_page(xmlNode* root, size_t view_index, KvCloseup* closeup, bool without_closeups);
    bool write_view_pages(xmlNode* root);
    bool write_simple_data(xmlNode* root);

    const KvPrintoutTransformerParams* p_;
    KvPrintoutViewRenderer* renderer_;
    std::vector<ViewItem> views_;
    std::vector<std::vector<MarkItem>> marks_;  // the mark list of each view item
    kv::RemarkListPtr report_remarks_;
};

xmlDoc* ModelWriter::build()
{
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

    views_ = populate_view_list(p_->report, p_->show_erased_views);
    for (const ViewItem& item : views_) {
        marks_.push_back(populate_mark_list(p_->report_type, item.appearance->view, p_->report, p_->hide_all_marks,
                                            p_->show_erased_marks, p_->hide_unchanged_marks));
    }
    report_remarks_.reset(kv_object_file_get_remark_list_for_report(p_->object_file, p_->report_type, p_->report, 1));

    if (p_->show_legend_on_text_page &&
        !write_legend(root, nullptr, p_->text_page_legend_codeset_filter_level,
                      p_->text_page_legend_mark_filter_level))
        return nullptr;
    if (!write_text_page_marks_and_closeups(root) || !write_view_pages(root))
        return nullptr;
    if (uses_builtin_stylesheet(p_) && !write_simple_data(root))
        return nullptr;
    return document.release();
}

bool ModelWriter::write_text_sheet(xmlNode* root)
{
    xmlNode* sheet = kv_xml_add_child_element(root, "text-sheet");
    xmlNode* basic_data = sheet ? kv_xml_add_child_element(sheet, "basic-data") : nullptr;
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
            const char* value = present(text(field->value));
            if (!value)
                continue;
            xmlNode* field_element = kv_xml_add_child_element_with_latin1_text_content(row_element, "field", value);
            if (!field_element)
                return false;
            const bool checkbox = field->type == KV_TEXT_SHEET_FIELD_CHECKBOX;
            if (!kv_xml_set_attribute(field_element, "type", checkbox ? "checkbox" : "text") ||
                (checkbox && !kv_xml_set_attribute_to_boolean(field_element, "selected", field->selected)))
                return false;
        }
    }
    return true;
}

// The remarks used by the displayed marks (described from the report's
// remark list) and those of the included codesets, in natural order of
// their codes, each kept when its presence by marks reaches the mark level
// or its presence by codesets the codeset level (2 this view or the
// primary codeset, 1 any view or codeset, 0 neither). The first insertion
// of a code gives its description.
kv::RemarkListPtr ModelWriter::get_remarks_for_legend(const KvViewAppearance* current, int codeset_level,
                                                      int mark_level)
{
    kv::RemarkListPtr remarks(kv_remark_list_new());
    std::set<std::string> listed, any_mark, this_view, any_codeset, primary;
    auto insert = [&](const KvRemark* remark) {
        if (listed.insert(remark->code).second)
            kv_remark_list_add_remark_sorted(remarks.get(), kv_remark_clone(remark));
    };
    for (size_t i = 0; i < views_.size(); ++i) {
        for (const MarkItem& item : marks_[i]) {
            KV_DLIST_FOR(tag, item.appearance->remarktags_head) {
                KV_DLIST_FOR(code, tag->codes_head) {
                    const KvRemark* remark =
                        code->code ? kv_remark_list_get_remark_for_code(report_remarks_.get(), code->code) : nullptr;
                    if (!remark)
                        continue;
                    insert(remark);
                    any_mark.insert(remark->code);
                    if (views_[i].appearance == current)
                        this_view.insert(remark->code);
                }
            }
        }
    }
    bool first_codeset = true;
    KV_DLIST_FOR(codeset, p_->object_file->codesets_head) {
        KV_DLIST_FOR(remark, codeset->remarks->head) {
            if (!remark->code)
                continue;
            insert(remark);
            any_codeset.insert(remark->code);
            if (first_codeset)
                primary.insert(remark->code);
        }
        first_codeset = false;
    }
    for (KvRemark* remark = remarks->head->next; remark->next;) {
        KvRemark* next = remark->next;
        const int by_marks = this_view.count(remark->code) ? 2 : any_mark.count(remark->code) ? 1 : 0;
        const int by_codesets = primary.count(remark->code) ? 2 : any_codeset.count(remark->code) ? 1 : 0;
        if (by_marks < mark_level && by_codesets < codeset_level)
            kv_remark_destroy(remark);
        remark = next;
    }
    return remarks;
}

bool ModelWriter::write_legend(xmlNode* parent, const KvViewAppearance* current, int codeset_level, int mark_level)
{
    kv::RemarkListPtr remarks = get_remarks_for_legend(current, codeset_level, mark_level);
    if (kv::dlist::is_empty(remarks->head))
        return true;
    xmlNode* legend = kv_xml_add_child_element(parent, "legend");
    if (!legend)
        return false;
    KV_DLIST_FOR(remark, remarks->head) {
        xmlNode* element = kv_xml_add_child_element(legend, "remark");
        if (!element || !add_latin1(element, "code", remark->code) ||
            !add_latin1(element, "description", text(remark->description)))
            return false;
    }
    return true;
}

bool ModelWriter::write_item_id(xmlNode* parent, gint32 item_id)
{
    kv::GStr id(kv_object_file_get_item_id_string(p_->object_file, item_id));
    return kv_xml_add_child_element_with_ascii_text_content(parent, "id", id.get()) != nullptr;
}

bool ModelWriter::write_closeup(xmlNode* parent, const KvCloseup* closeup)
{
    xmlNode* element = kv_xml_add_child_element(parent, "closeup");
    return element && write_item_id(element, closeup->item_id) &&
           add_optional_latin1(element, "comment", text(closeup->comment));
}

bool ModelWriter::write_mark(xmlNode* parent, const MarkItem& mark)
{
    xmlNode* element = kv_xml_add_child_element(parent, "mark");
    return element && write_item_id(element, mark.appearance->mark->item_id) &&
           add_optional_latin1(element, "comment", text(mark.appearance->description)) &&
           (!mark.erased ||
            add_optional_latin1(element, "removal-comment", text(mark.appearance->mark->removal_comment)));
}

// Both lists in ascending order of item ID, a mark before a close-up of the
// same ID; nothing when both are empty.
bool ModelWriter::write_marks_and_closeups(xmlNode* parent, const std::vector<MarkItem>& marks,
                                           const std::vector<KvCloseup*>& closeups, int show_comments)
{
    if (marks.empty() && closeups.empty())
        return true;
    xmlNode* element = kv_xml_add_child_element(parent, "marks-and-closeups");
    if (!element || !kv_xml_set_attribute_to_boolean(element, "show-comments", show_comments))
        return false;
    size_t m = 0;
    size_t c = 0;
    while (m < marks.size() || c < closeups.size()) {
        const bool mark_first = c == closeups.size() ||
                                (m < marks.size() && marks[m].appearance->mark->item_id <= closeups[c]->item_id);
        if (!(mark_first ? write_mark(element, marks[m++]) : write_closeup(element, closeups[c++])))
            return false;
    }
    return true;
}

// The close-ups and marks of every listed view.
bool ModelWriter::write_text_page_marks_and_closeups(xmlNode* root)
{
    std::vector<KvCloseup*> closeups;
    std::vector<MarkItem> marks;
    for (size_t i = 0; i < views_.size(); ++i) {
        closeups = closeups_by_id(views_[i].appearance, std::move(closeups));
        marks.insert(marks.end(), marks_[i].begin(), marks_[i].end());
    }
    sort_marks_by_id(marks);
    return write_marks_and_closeups(root, marks, closeups, p_->show_comments_on_text_page);
}

bool ModelWriter::write_view_page(xmlNode* root, size_t view_index, KvCloseup* closeup, bool without_closeups)
{
    KvViewAppearance* appearance = views_[view_index].appearance;
    KvPrintoutViewRendererConfig* config =
        kv_printout_view_renderer_config_new(appearance, closeup, without_closeups);
    kv_printout_view_renderer_add_config(renderer_, config);

    xmlNode* page = kv_xml_add_child_element(root, "view-page");
    if (!page || !kv_xml_set_attribute_to_int(page, "view-image", kv_printout_view_renderer_config_get_index(config)))
        return false;
    xmlNode* view = kv_xml_add_child_element(page, "view");
    if (!view || (!appearance->omit_name && !add_latin1(view, "name", text(appearance->name))) ||
        !add_optional_latin1(view, "comment", text(appearance->comment)))
        return false;
    if (closeup && !write_closeup(page, closeup))
        return false;
    if (p_->show_legend_on_view_pages && !appearance->omit_legend &&
        !write_legend(page, appearance, p_->view_page_legend_codeset_filter_level,
                      p_->view_page_legend_mark_filter_level))
        return false;
    std::vector<MarkItem> marks = marks_[view_index];
    if (p_->show_erased_marks)
        sort_marks_by_id(marks);
    return write_marks_and_closeups(page, marks,
                                    without_closeups ? std::vector<KvCloseup*>() : closeups_by_id(appearance),
                                    p_->show_comments_on_view_pages);
}

// Per listed view: a copy without close-ups when the appearance asks for
// one, the view itself, then one page per close-up.
bool ModelWriter::write_view_pages(xmlNode* root)
{
    for (size_t i = 0; i < views_.size(); ++i) {
        KvViewAppearance* appearance = views_[i].appearance;
        if (appearance->extra_copy_without_closeups && !kv::dlist::is_empty(appearance->closeups_head) &&
            !p_->hide_closeups && !write_view_page(root, i, nullptr, true))
            return false;
        if (!write_view_page(root, i, nullptr, p_->hide_closeups))
            return false;
        KV_DLIST_FOR(closeup, appearance->closeups_head) {
            if (!write_view_page(root, i, closeup, true))
                return false;
        }
    }
    return true;
}

// Points in 0..480, or -1 when the text is absent or not such a length.
double logo_length(const char* text)
{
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
    return add_optional_latin1(data, "footer-text", text(layout->footer));
}

}  // namespace

xmlDoc* kv_printout_transformer_build_model(const KvPrintoutTransformerParams* params,
                                            KvPrintoutViewRenderer* renderer)
{
    return ModelWriter(params, renderer).build();
}

KvPrintoutTransformerResult* kv_printout_transformer_run(const KvPrintoutTransformerParams* params)
{
    const KvLayoutSummary* layout = params->layout;
    const bool builtin = uses_builtin_stylesheet(params);
    kv::ZipPtr archive;
    if (layout) {
        int is_signed = 0;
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

    RendererPtr renderer(kv_printout_view_renderer_new(params->object_file, params->report_type, params->report,
                                                       params->show_erased_marks, params->hide_unchanged_marks,
                                                       params->hide_all_marks, params->background_style),
                         kv_printout_view_renderer_destroy);
    kv::XmlDocPtr model(kv_printout_transformer_build_model(params, renderer.get()));
    if (!model)
        return nullptr;

    xmlDoc* stylesheet_document = nullptr;
    if (builtin) {
        stylesheet_document = kv_resources_load_xml_doc(stylesheet_name);
        if (!stylesheet_document)
            kv_error_append("Error when reading stylesheet.");
    } else {
        stylesheet_document = kv_xml_parse_zip_file(archive.get(), stylesheet_name);
        if (!stylesheet_document)
            kv_error_append("Error when reading layout stylesheet.");
    }
    if (!stylesheet_document)
        return nullptr;
    kv::XsltStylesheetPtr stylesheet(kv_xslt_parse_stylesheet_doc(stylesheet_document));
    if (!stylesheet)
        return nullptr;
    xmlDoc* commands = kv_xslt_apply_stylesheet(stylesheet.get(), model.get());
    if (!commands)
        return nullptr;
    return kv_printout_transformer_result_new(archive.release(), commands, renderer.release(), draw_view_image);
}
