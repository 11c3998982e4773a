#pragma once

// The rules of the template choosers, without a display: which part of a
// template each application mode picks, which nested chooser comes next,
// when a chooser shows its list, skips itself or finds nothing, and the
// texts its list shows.
//
// Application modes: 0 a whole template, 1 its basic-data blocks, 2 the
// segments of a report type, 3 a basic-data block, 4 a row of one, 5 a
// block of a report type's segment, 6 a row of one, 7 a segment of a
// report type, 8 a report type.

struct KvSettings;

enum {
    KV_TEMPLATE_MODE_WHOLE_TEMPLATE = 0,
    KV_TEMPLATE_MODE_BASIC_DATA = 1,
    KV_TEMPLATE_MODE_SEGMENTS = 2,
    KV_TEMPLATE_MODE_BASIC_DATA_BLOCK = 3,
    KV_TEMPLATE_MODE_BASIC_DATA_ROW = 4,
    KV_TEMPLATE_MODE_BLOCK = 5,
    KV_TEMPLATE_MODE_ROW = 6,
    KV_TEMPLATE_MODE_SEGMENT = 7,
    KV_TEMPLATE_MODE_REPORT_TYPE = 8,
};

// The nested choosers, from the outermost.
enum {
    KV_TEMPLATE_LEVEL_NONE = 0,
    KV_TEMPLATE_LEVEL_REPORT_TYPE = 1,  // lists a template's report types
    KV_TEMPLATE_LEVEL_SEGMENT = 2,      // a report type's segments
    KV_TEMPLATE_LEVEL_BLOCK = 3,        // a segment's blocks
    KV_TEMPLATE_LEVEL_ROW = 4,          // a block's rows
};

// What a chooser does with its list before it builds a window.
enum {
    KV_TEMPLATE_CHOOSER_NOTHING = 0,  // "No available content." and no result
    KV_TEMPLATE_CHOOSER_SKIP = 1,     // no window: the next chooser runs on the only entry
    KV_TEMPLATE_CHOOSER_SHOW = 2,
};

// The chooser that runs once the template is read: the report type chooser
// (modes 2, 5-8), the block chooser on the basic-data segment (3, 4), or
// none (0, 1 and unknown modes).
int kv_template_gui_get_first_level(int mode);
// The chooser that the pick at `level` leads to, or none when the pick is
// the result (report type in modes 2 and 8, segment in 7, block in 3 and
// 5, row always).
int kv_template_gui_get_next_level(int level, int mode);
// KV_TEMPLATE_CHOOSER_*: nothing for an empty list, skip for a single entry
// that is not yet the result, else show.
int kv_template_gui_get_chooser_action(int level, int mode, int count);

// The text of a listed report type, segment, block or row: its name or
// header in the preferred languages, as UTF-8; "Untitled segment" or
// "Untitled block" for one without header. New; the caller frees it.
char* kv_template_gui_get_list_text(const KvSettings* settings, int level, const void* item);
