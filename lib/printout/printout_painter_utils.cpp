/*
 * Parses printout attribute values into numbers. Lengths are converted to points through a unit
 * table, enumerated words become their index in a fixed word list, and colour components and plain
 * numbers are range-checked. Attribute readers fetch the optional text first, store the fallback
 * when it is absent, and only then pass the text to the same parser used for raw strings, so both
 * paths report the same errors. Text content is built by walking an element's child nodes,
 * expanding entity references recursively, into a RunBuilder that merges adjacent texts and emits
 * a separate run for each page-number element; a finished content is later flattened to one string
 * for a given page.
 */
#include "printout/printout_painter_utils.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/util.h"
#include "foundation/xml.h"

#include <string.h>

#include <span>
#include <string>

namespace {

// One length unit: the suffix written after the number, and how many points one of it is worth.
struct Unit {
    const char* name;
    double points;
};

// Searched in order for an exact suffix match; the empty suffix means a bare number is already in
// points. A millimetre is 72/25.4 points and a centimetre ten times that, so "2.5cm" gives 2.5 ×
// 28.346 ≈ 70.87 points.
constexpr Unit units[] = {
    {"", 1.0},
    {"pt", 1.0},
    {"mm", 2.834645669291339},
    {"cm", 28.34645669291339},
    {"in", 72.0},
};

// An enumerated attribute: its values in the order of their numbers and
// the message for any other text.
struct Enumeration {
    std::span<const char* const> values;
    const char* invalid_format;
};

// Each word's index is the value stored, so this order must stay in step with the
// KV_PRINTOUT_ALIGNMENT_* numbers in the header; the other word lists must likewise match their
// enums.
constexpr const char* alignment_values[] = {"align left", "align right", "bottom left",
                                            "centered",   "float left",  "float right"};
constexpr const char* horizontal_trim_values[] = {"none", "both", "left", "right"};
constexpr const char* type_alignment_values[] = {"centered", "flush left", "flush right", "justified"};
// Indexes 0 to 8 run from narrowest to widest; inserting or reordering a word would shift every
// later number.
constexpr const char* stretch_values[] = {"ultra condensed", "extra condensed", "condensed",
                                          "semi condensed",  "normal",          "semi expanded",
                                          "expanded",        "extra expanded",  "ultra expanded"};
constexpr const char* style_values[] = {"normal", "oblique", "italic"};
constexpr const char* variant_values[] = {"normal", "small caps"};

constexpr Enumeration alignment = {alignment_values, "Invalid alignment: %s"};
constexpr Enumeration horizontal_trim = {horizontal_trim_values, "Invalid trim: %s"};
constexpr Enumeration type_alignment = {type_alignment_values, "Invalid type alignment: %s"};
constexpr Enumeration stretch = {stretch_values, "Invalid stretch value in font definition: %s"};
constexpr Enumeration style = {style_values, "Invalid style value in font definition: %s"};
constexpr Enumeration variant = {variant_values, "Invalid variant value in font definition: %s"};

// Linear search by exact, case-sensitive match; for example "float left" with the alignment list
// stores 4. On no match, including a NULL text, the value is left untouched and the enumeration's
// message is set with the text, or with an empty string for NULL.
int parse_enumeration(int* value, const char* text, const Enumeration& enumeration)
{
    for (size_t i = 0; i < enumeration.values.size(); ++i) {
        if (text && strcmp(text, enumeration.values[i]) == 0) {
            *value = static_cast<int>(i);
            return 1;
        }
    }
    kv_error_set_utf8_printf(enumeration.invalid_format, text ? text : "");
    return 0;
}

// Reads the optional attribute `name` into `text` (NULL when absent); a
// present one must not be empty.
int read_optional(kv::GStr& text, xmlNode* element, const char* name)
{
    char* raw = nullptr;
    int ok = kv_xml_get_nonempty_attribute_value_as_utf8(&raw, element, name);
    text.reset(raw);
    return ok;
}

// Shared body of every enumerated attribute reader. It fails if a present attribute is empty,
// stores the fallback if the attribute is absent, and otherwise parses the text, so an invalid
// word is reported rather than replaced by the fallback.
int parse_enumeration_from_attribute_with_fallback(int* value, xmlNode* element, const char* name,
                                                   int fallback, const Enumeration& enumeration)
{
    kv::GStr text;
    if (!read_optional(text, element, name))
        return 0;
    if (!text) {
        *value = fallback;
        return 1;
    }
    return parse_enumeration(value, text.get(), enumeration);
}

// On failure the range or unit error stays in the chain and a second message naming the attribute
// is appended, so the report shows both the problem and where it came from.
int parse_length_text(double* points, const char* text, const char* name, double min, double max)
{
    if (kv_printout_painter_utils_parse_to_points_in_range(points, text, min, max))
        return 1;
    kv_error_append_utf8_printf("Problem with length value in XML attribute: %s", name);
    return 0;
}

// A present attribute must not be empty, whatever reads it next.
int check_not_empty(xmlNode* element, const char* name)
{
    kv::GStr text;
    return read_optional(text, element, name);
}

// Builds the runs of a content: adjacent texts are gathered and become one
// run when a page number or the end comes, so that many small text nodes
// cost their length and not its square.
class RunBuilder {
public:
    // content must outlive the builder; runs are appended to its list in the order of the calls.
    explicit RunBuilder(KvPrintoutTextContent* content) : content_(content) {}

    void add_text(const char* text)
    {
        // Only gathers text; no run exists until finish or a page number flushes it.
        pending_ += text;
        // Kept apart from pending_ being empty so that an empty text node still produces a run of
        // its own, holding an empty string, when flushed.
        has_pending_ = true;
    }
    void add_page_number()
    {
        // Flushing first keeps pending text ahead of the number: "Page " followed by a page-number
        // element gives a text run and then a page-number run.
        finish();
        append(KV_PRINTOUT_TEXT_RUN_PAGE_NUMBER, nullptr);
    }
    void finish()
    {
        // The run gets its own copy of the gathered bytes; pending_ is then cleared and reused for
        // the next stretch.
        if (has_pending_)
            append(KV_PRINTOUT_TEXT_RUN_TEXT, g_strndup(pending_.data(), pending_.size()));
        pending_.clear();
        has_pending_ = false;
    }

private:
    void append(int kind, char* text)
    {
        // Zeroed so prev and next start as NULL before the list links the run.
        KvPrintoutTextRun* run = g_new0(KvPrintoutTextRun, 1);
        run->kind = kind;
        run->text = text;
        kv::dlist::append(content_->runs_tail, run);
    }

    KvPrintoutTextContent* content_;
    std::string pending_;
    bool has_pending_ = false;
};

// Used by the list's free routine on each run: it unlinks first so the neighbours are rejoined,
// then frees the text (NULL for a page-number run) and the node.
void destroy_text_run(KvPrintoutTextRun* run)
{
    kv::dlist::unlink(run);
    g_free(run->text);
    g_free(run);
}

// Entities defined through entities go no deeper than this.
constexpr int max_entity_depth = 40;

// Declared ahead because entity references and node lists call each other recursively.
int add_text_nodes(RunBuilder& runs, xmlDoc* document, xmlNode* first, int depth);

// Looks the entity up in the document. Once depth reaches max_entity_depth the lookup is skipped,
// so an over-deep chain fails with the same message as an unknown entity.
int add_entity_reference(RunBuilder& runs, xmlDoc* document, xmlNode* node, int depth)
{
    // Used only in messages; an unnamed node prints as an empty string.
    const char* name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    xmlEntity* entity = depth < max_entity_depth ? xmlGetDocEntity(document, node->name) : nullptr;
    if (!entity) {
        kv_error_set_utf8_printf("Error parsing entity ref: %s", name);
        return 0;
    }
    if (entity->children) {
        // An entity with parsed children is expanded by walking those children one level deeper
        // into the same builder, so its text merges with the surrounding text.
        if (add_text_nodes(runs, document, entity->children, depth + 1))
            return 1;
        kv_error_append_utf8_printf("Error parsing entity ref: %s", name);
        return 0;
    }
    // Predefined entities and unparsed ones carry their text only.
    if (entity->content)
        runs.add_text(reinterpret_cast<const char*>(entity->content));
    return 1;
}

// Walks the siblings from first onward. The first failure stops the walk and returns 0 with the
// error set, leaving any runs already added for the caller to discard.
int add_text_nodes(RunBuilder& runs, xmlDoc* document, xmlNode* first, int depth)
{
    for (xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (node->content)
                runs.add_text(reinterpret_cast<const char*>(node->content));
            break;
        case XML_ENTITY_REF_NODE:
            if (!add_entity_reference(runs, document, node, depth))
                return 0;
            break;
        case XML_ELEMENT_NODE:
            if (!kv_xml_node_has_name(node, "page-number")) {
                kv_error_set_utf8_printf("Unsupported element in text content: %s",
                                         reinterpret_cast<const char*>(node->name));
                return 0;
            }
            runs.add_page_number();
            break;
        // Comments, processing instructions and other node types are ignored and do not split the
        // current text run.
        default:
            break;
        }
    }
    return 1;
}

}  // namespace

// Splits the text into a number and the unit text after it, then scales by the matching table
// entry: "10mm" gives 10 × 2.8346 ≈ 28.35 points and "12" gives 12. An unknown unit such as "px"
// fails, naming the unit, and leaves points untouched.
int kv_printout_painter_utils_parse_to_points(double* points, const char* text)
{
    double value;
    const char* unit;
    if (!kv_util_parse_double_with_unit(&value, &unit, text))
        return 0;
    for (const Unit& u : units) {
        if (strcmp(unit, u.name) == 0) {
            *points = value * u.points;
            return 1;
        }
    }
    kv_error_set_utf8_printf("Invalid length unit: %s", unit);
    return 0;
}

int kv_printout_painter_utils_parse_to_points_in_range(double* points, const char* text, double min,
                                                        double max)
{
    double value;
    if (!kv_printout_painter_utils_parse_to_points(&value, text))
        return 0;
    // Written as a negated conjunction so that NaN, for which both comparisons are false, is
    // rejected as out of range. points is written only after both checks pass.
    if (!(value >= min && value <= max)) {
        kv_error_set("Length out of valid range.");
        return 0;
    }
    *points = value;
    return 1;
}

int kv_printout_painter_utils_parse_to_points_in_range_from_attribute_with_fallback(
    double* points, xmlNode* element, const char* name, double min, double max, double fallback)
{
    kv::GStr text;
    // Fails on a present but empty attribute. An absent one leaves text NULL, and the fallback is
    // then stored without being checked against min and max.
    if (!read_optional(text, element, name))
        return 0;
    if (!text) {
        *points = fallback;
        return 1;
    }
    return parse_length_text(points, text.get(), name, min, max);
}

int kv_printout_painter_utils_parse_to_points_in_range_from_required_attribute(double* points,
                                                                                xmlNode* element,
                                                                                const char* name,
                                                                                double min, double max)
{
    kv::GStr text(kv_xml_get_nonempty_required_attribute_value_as_utf8(element, name));
    // On a NULL text the && skips parsing and returns 0.
    return text && parse_length_text(points, text.get(), name, min, max);
}

// The plain-text parsers share their enumeration tables with the attribute readers, so both accept
// exactly the same words.
int kv_printout_painter_utils_parse_alignment(int* value, const char* text)
{
    return parse_enumeration(value, text, alignment);
}

int kv_printout_painter_utils_parse_alignment_from_attribute_with_fallback(int* value, xmlNode* element,
                                                                           const char* name,
                                                                           int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback, alignment);
}

int kv_printout_painter_utils_parse_horizontal_trim(int* value, const char* text)
{
    return parse_enumeration(value, text, horizontal_trim);
}

int kv_printout_painter_utils_parse_horizontal_trim_from_attribute_with_fallback(int* value,
                                                                                 xmlNode* element,
                                                                                 const char* name,
                                                                                 int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback,
                                                          horizontal_trim);
}

int kv_printout_painter_utils_parse_type_alignment(int* value, const char* text)
{
    return parse_enumeration(value, text, type_alignment);
}

int kv_printout_painter_utils_parse_type_alignment_from_attribute_with_fallback(int* value,
                                                                                xmlNode* element,
                                                                                const char* name,
                                                                                int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback,
                                                          type_alignment);
}

int kv_printout_painter_utils_parse_font_stretch_from_attribute_with_fallback(int* value,
                                                                              xmlNode* element,
                                                                              const char* name,
                                                                              int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback, stretch);
}

int kv_printout_painter_utils_parse_font_style_from_attribute_with_fallback(int* value, xmlNode* element,
                                                                            const char* name,
                                                                            int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback, style);
}

int kv_printout_painter_utils_parse_font_variant_from_attribute_with_fallback(int* value,
                                                                              xmlNode* element,
                                                                              const char* name,
                                                                              int fallback)
{
    return parse_enumeration_from_attribute_with_fallback(value, element, name, fallback, variant);
}

int kv_printout_painter_utils_parse_double_in_range_from_required_attribute(double* value,
                                                                            xmlNode* element,
                                                                            const char* name,
                                                                            double min, double max)
{
    // The emptiness check runs first, so a present but empty attribute is reported as empty; only
    // then does the XML layer read the number and check the range.
    return check_not_empty(element, name) &&
           kv_xml_get_required_attribute_value_as_double_in_range(value, element, name, min, max);
}

int kv_printout_painter_utils_parse_color_component_from_required_attribute(double* component,
                                                                            xmlNode* element,
                                                                            const char* name)
{
    // A colour component is a plain number with no unit, from 0 to 1 inclusive.
    return kv_printout_painter_utils_parse_double_in_range_from_required_attribute(component, element,
                                                                                   name, 0.0, 1.0);
}

int kv_printout_painter_utils_parse_color_component_from_attribute_with_fallback(double* component,
                                                                                 xmlNode* element,
                                                                                 const char* name,
                                                                                 double fallback)
{
    // Absence, parsing and the 0 to 1 range check are all left to the XML layer here; there is no
    // separate emptiness check.
    return kv_xml_get_attribute_value_as_double_in_range_with_fallback(component, element, name, 0.0,
                                                                       1.0, fallback);
}

// Returns a new content owned by the caller, or NULL with the error set. A NULL document falls
// back to the element's own document for entity lookup.
KvPrintoutTextContent* kv_printout_painter_utils_parse_text_content(xmlDoc* document, xmlNode* element)
{
    KvPrintoutTextContent* content = g_new0(KvPrintoutTextContent, 1);
    kv::dlist::init(content->runs_head, content->runs_tail);
    RunBuilder runs(content);
    if (!add_text_nodes(runs, document ? document : element->doc, element->children, 0)) {
        // On failure the partly built list is freed. Pending text in the builder is dropped,
        // because it never became a run.
        kv_printout_text_content_destroy(content);
        return nullptr;
    }
    // Flushes any trailing text; without this call, text after the last page number would be lost.
    runs.finish();
    return content;
}

void kv_printout_text_content_destroy(KvPrintoutTextContent* content)
{
    if (!content)
        return;
    // Each run goes through destroy_text_run before the content itself is freed.
    kv::dlist::free_list(content->runs_head, content->runs_tail, destroy_text_run);
    g_free(content);
}

// Joins the runs in order, writing the page number in decimal for each page-number run: "Page ", a
// page number and " of 3" with page 12 give "Page 12 of 3". The caller frees the result with
// g_free.
char* kv_printout_text_content_to_string(const KvPrintoutTextContent* content, int page_number)
{
    std::string text;
    KV_DLIST_FOR(run, content->runs_head)
    {
        if (run->kind == KV_PRINTOUT_TEXT_RUN_PAGE_NUMBER)
            text += std::to_string(page_number);
        else
            text += run->text;
    }
    return g_strdup(text.c_str());
}
