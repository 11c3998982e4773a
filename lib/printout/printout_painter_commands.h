#pragma once

// The painter's command document read into records: the title, and a tree
// of commands in document order whose attributes are parsed, checked and
// given their defaults. Drawing them is the painter's work.
//
// Every node of a command list becomes one command record, also a node
// that fails: its `error` then holds the message the painter reports when
// it comes to run that command (so errors surface in document order, after
// the earlier commands have run). A failing command keeps what was read
// before the failing item, in the order of its attributes and children; in
// particular the font, colour and image ids read so far, which the painter
// resolves first so that the first failure in attribute order decides the
// message, as if the command had been read and run in one go.
//
// Font, colour and image ids are kept as they stand; an id that names
// nothing fails when the command runs. An absent colour id is opaque black.

#include "foundation/formats.h"
#include "printout/printout_painter_table.h"
#include "printout/printout_painter_utils.h"

#include <glib.h>
#include <libxml/tree.h>
#include <pango/pango.h>

enum class KvPrintoutPainterCommandKind {
    unknown,  // any other node: "Unknown command."
    blank_line_margin,
    box,
    clear_floats,
    clear_keep_with_nexts,
    define_color,
    define_font,
    error,
    image,
    keep_with_next,
    load_font_file,
    load_image_file,
    multi_column_list,
    on_every_page,
    page_break,
    page_margins,
    paragraph,
    squeeze,
    table,
    vertical_margin,
    view_image,
};

enum class KvPrintoutFontSource { bundled, workspace };
enum class KvPrintoutImageSource { layout, resources };

struct KvPrintoutPainterCommand;

struct KvPrintoutPainterCommandList {
    KvPrintoutPainterCommand* head;
    KvPrintoutPainterCommand* tail;
};

// Lengths are in points.

struct KvPrintoutPainterBlankLineMarginCommand {
    char* font_id;
};

struct KvPrintoutPainterBoxCommand {
    int trim_top_margin;
    int horizontal_trim;  // KV_PRINTOUT_HORIZONTAL_TRIM_*
    int alignment;        // KV_PRINTOUT_ALIGNMENT_*
    double float_margin;
    double bottom_margin;
    KvPrintoutPainterCommandList children;
};

struct KvPrintoutPainterDefineColorCommand {
    char* id;
    double red;
    double green;
    double blue;
    double alpha;
};

struct KvPrintoutPainterDefineFontCommand {
    char* id;
    char* family;
    double size;
    PangoStretch stretch;
    PangoStyle style;
    PangoVariant variant;
    int weight;
};

struct KvPrintoutPainterErrorCommand {
    KvPrintoutTextContent* text;
};

struct KvPrintoutPainterImageCommand {
    char* image_id;
    double width;   // -1: from the image
    double height;  // -1: from the image
    int alignment;
    double float_margin;
    double bottom_margin;
};

struct KvPrintoutPainterKeepWithNextCommand {
    int trim_top_margin;
    KvPrintoutPainterCommandList children;
};

struct KvPrintoutPainterLoadFontFileCommand {
    KvPrintoutFontSource source;
    char* file_name;  // for "workspace", a bare file name
};

struct KvPrintoutPainterLoadImageFileCommand {
    char* id;
    KvPrintoutImageSource source;
    char* file_name;  // member name in the layout or resource archive
    KvFileType type;
};

struct KvPrintoutPainterMultiColumnListCommand {
    char* font_id;
    char* color_id;
    char** items;  // NULL-terminated UTF-8 texts of the "list-item" children
};

struct KvPrintoutPainterOnEveryPageCommand {
    KvPrintoutPainterCommandList children;
};

struct KvPrintoutPainterPageMarginsCommand {
    double top;
    double left;
    double right;
    double bottom;
};

struct KvPrintoutPainterParagraphCommand {
    char* font_id;
    int type_alignment;  // KV_PRINTOUT_TYPE_ALIGNMENT_*
    char* color_id;
    KvPrintoutTextContent* text;
};

// A missing "draw" or "reserve-room-for" part is an empty list.
struct KvPrintoutPainterSqueezeCommand {
    int trim_top_margin;
    KvPrintoutPainterCommandList draw;
    KvPrintoutPainterCommandList reserve_room_for;
};

// A failing table keeps the rows read so far; the row being read may lack
// its cells.
struct KvPrintoutPainterTableCommand {
    KvPrintoutPainterTable* table;
};

struct KvPrintoutPainterVerticalMarginCommand {
    double size;
};

struct KvPrintoutPainterViewImageCommand {
    char* view_image;  // the view-image number as written
};

struct KvPrintoutPainterCommand {
    KvPrintoutPainterCommandKind kind;
    char* name;   // the node's name, for "Layout error for command: %s"
    char* error;  // the parse failure, or NULL
    union {
        KvPrintoutPainterBlankLineMarginCommand blank_line_margin;
        KvPrintoutPainterBoxCommand box;
        KvPrintoutPainterDefineColorCommand define_color;
        KvPrintoutPainterDefineFontCommand define_font;
        KvPrintoutPainterErrorCommand error_text;
        KvPrintoutPainterImageCommand image;
        KvPrintoutPainterKeepWithNextCommand keep_with_next;
        KvPrintoutPainterLoadFontFileCommand load_font_file;
        KvPrintoutPainterLoadImageFileCommand load_image_file;
        KvPrintoutPainterMultiColumnListCommand multi_column_list;
        KvPrintoutPainterOnEveryPageCommand on_every_page;
        KvPrintoutPainterPageMarginsCommand page_margins;
        KvPrintoutPainterParagraphCommand paragraph;
        KvPrintoutPainterSqueezeCommand squeeze;
        KvPrintoutPainterTableCommand table;
        KvPrintoutPainterVerticalMarginCommand vertical_margin;
        KvPrintoutPainterViewImageCommand view_image;
    };
    KvPrintoutPainterCommand* prev;
    KvPrintoutPainterCommand* next;
};

// One node read as a command; never NULL. The error chain is left clear.
KvPrintoutPainterCommand* kv_printout_painter_command_parse(xmlDoc* document, xmlNode* node);
// Unlinks and frees the command and everything below it; NULL is allowed.
void kv_printout_painter_command_destroy(KvPrintoutPainterCommand* command);
// 1 for a command that parsed; else the error chain is set to its failure
// and 0 is returned.
int kv_printout_painter_command_check(const KvPrintoutPainterCommand* command);

// Every child node of `element`, in order, read as a command.
KvPrintoutPainterCommandList* kv_printout_painter_command_list_parse(xmlDoc* document,
                                                                     xmlNode* element);
// NULL is allowed.
void kv_printout_painter_command_list_destroy(KvPrintoutPainterCommandList* list);

// The document frame: a root of any name holding exactly one "metadata" (with
// exactly one "title") and exactly one "commands".
// The title's text with white space compacted; it must not be empty.
char* kv_printout_painter_command_document_get_title(xmlDoc* document);
// The commands; fails only when the root or "commands" is missing or
// "commands" is not unique.
KvPrintoutPainterCommandList* kv_printout_painter_command_document_parse_commands(xmlDoc* document);
