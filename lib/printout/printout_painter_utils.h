#pragma once

// Readers shared by the painter's commands: lengths, the enumerated
// attributes, colour components and text content. Each returns 1 with the
// value stored, or 0 with the error chain set and the value left alone.
// Attributes that are present must not be empty ("Empty XML attribute: %s").

#include <glib.h>
#include <libxml/tree.h>

// Block alignments.
enum {
    KV_PRINTOUT_ALIGNMENT_ALIGN_LEFT = 0,
    KV_PRINTOUT_ALIGNMENT_ALIGN_RIGHT = 1,
    KV_PRINTOUT_ALIGNMENT_BOTTOM_LEFT = 2,
    KV_PRINTOUT_ALIGNMENT_CENTERED = 3,
    KV_PRINTOUT_ALIGNMENT_FLOAT_LEFT = 4,
    KV_PRINTOUT_ALIGNMENT_FLOAT_RIGHT = 5,
};

// Horizontal trims of a box.
enum {
    KV_PRINTOUT_HORIZONTAL_TRIM_NONE = 0,
    KV_PRINTOUT_HORIZONTAL_TRIM_BOTH = 1,
    KV_PRINTOUT_HORIZONTAL_TRIM_LEFT = 2,
    KV_PRINTOUT_HORIZONTAL_TRIM_RIGHT = 3,
};

// Type alignments of a paragraph.
enum {
    KV_PRINTOUT_TYPE_ALIGNMENT_CENTERED = 0,
    KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_LEFT = 1,
    KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_RIGHT = 2,
    KV_PRINTOUT_TYPE_ALIGNMENT_JUSTIFIED = 3,
};

// Lengths: a number directly followed by "pt", "mm", "cm", "in" or nothing
// (points). "Invalid length unit: %s" names what follows the number.
int kv_printout_painter_utils_parse_to_points(double* points, const char* text);
// "Length out of valid range." outside [min, max] (points).
int kv_printout_painter_utils_parse_to_points_in_range(double* points, const char* text, double min,
                                                        double max);
// Absent gives the fallback. A value that does not parse has "Problem with
// length value in XML attribute: %s" put in front.
int kv_printout_painter_utils_parse_to_points_in_range_from_attribute_with_fallback(
    double* points, xmlNode* element, const char* name, double min, double max, double fallback);
// Absent fails: "Missing XML attribute: %s".
int kv_printout_painter_utils_parse_to_points_in_range_from_required_attribute(double* points,
                                                                                xmlNode* element,
                                                                                const char* name,
                                                                                double min, double max);

// "align left" ... "float right": "Invalid alignment: %s".
int kv_printout_painter_utils_parse_alignment(int* alignment, const char* text);
int kv_printout_painter_utils_parse_alignment_from_attribute_with_fallback(int* alignment,
                                                                           xmlNode* element,
                                                                           const char* name,
                                                                           int fallback);
// "none", "both", "left", "right": "Invalid trim: %s".
int kv_printout_painter_utils_parse_horizontal_trim(int* trim, const char* text);
int kv_printout_painter_utils_parse_horizontal_trim_from_attribute_with_fallback(int* trim,
                                                                                 xmlNode* element,
                                                                                 const char* name,
                                                                                 int fallback);
// "centered", "flush left", "flush right", "justified":
// "Invalid type alignment: %s".
int kv_printout_painter_utils_parse_type_alignment(int* alignment, const char* text);
int kv_printout_painter_utils_parse_type_alignment_from_attribute_with_fallback(int* alignment,
                                                                                xmlNode* element,
                                                                                const char* name,
                                                                                int fallback);
// Font definition values as Pango numbers: stretch 0 ("ultra condensed") to
// 8 ("ultra expanded"), "Invalid stretch value in font definition: %s";
// style 0 "normal", 1 "oblique", 2 "italic", "Invalid style value in font
// definition: %s"; variant 0 "normal", 1 "small caps", "Invalid variant
// value in font definition: %s".
int kv_printout_painter_utils_parse_font_stretch_from_attribute_with_fallback(int* stretch,
                                                                              xmlNode* element,
                                                                              const char* name,
                                                                              int fallback);
int kv_printout_painter_utils_parse_font_style_from_attribute_with_fallback(int* style, xmlNode* element,
                                                                            const char* name,
                                                                            int fallback);
int kv_printout_painter_utils_parse_font_variant_from_attribute_with_fallback(int* variant,
                                                                              xmlNode* element,
                                                                              const char* name,
                                                                              int fallback);

// A plain number from 0 to 1.
int kv_printout_painter_utils_parse_color_component_from_required_attribute(double* component,
                                                                            xmlNode* element,
                                                                            const char* name);
int kv_printout_painter_utils_parse_color_component_from_attribute_with_fallback(double* component,
                                                                                 xmlNode* element,
                                                                                 const char* name,
                                                                                 double fallback);

// A plain number in [min, max]; absent fails with "Missing XML attribute: %s".
int kv_printout_painter_utils_parse_double_in_range_from_required_attribute(double* value,
                                                                            xmlNode* element,
                                                                            const char* name,
                                                                            double min, double max);

// Text content: runs of text and the places where the page number goes.
enum {
    KV_PRINTOUT_TEXT_RUN_TEXT = 0,
    KV_PRINTOUT_TEXT_RUN_PAGE_NUMBER = 1,
};

struct KvPrintoutTextRun {
    int kind;    // KV_PRINTOUT_TEXT_RUN_*
    char* text;  // UTF-8, owned; NULL for a page number
    KvPrintoutTextRun* prev;
    KvPrintoutTextRun* next;
};

struct KvPrintoutTextContent {
    KvPrintoutTextRun* runs_head;
    KvPrintoutTextRun* runs_tail;
};

// The element's content: text and CDATA as they are, entity references by
// their entity's content (read by the same rules; "Error parsing entity
// ref: %s" in front of a failure, or alone for an unknown entity), a
// "page-number" element as a page-number run; any other element fails with
// "Unsupported element in text content: %s"; other nodes are skipped.
// Neighbouring texts form one run.
KvPrintoutTextContent* kv_printout_painter_utils_parse_text_content(xmlDoc* document,
                                                                    xmlNode* element);
// NULL is allowed.
void kv_printout_text_content_destroy(KvPrintoutTextContent* content);
// A new UTF-8 text with every page-number run written as the decimal number.
char* kv_printout_text_content_to_string(const KvPrintoutTextContent* content, int page_number);
