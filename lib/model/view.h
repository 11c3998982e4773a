#pragma once

// Views (an image of the object file with its framing bands and marks,
// lasting across the reports of a report type) and view appearances (how a
// view looks in one report).

#include "foundation/langstr.h"

#include <glib.h>

struct KvImage;
struct KvMark;
struct KvMarkAppearance;
struct KvCloseup;

struct KvView {
    KvImage* image;      // referenced; the object file owns it
    gint32 sides_size;   // the three bands around the image, outermost first
    gint32 frame_size;
    gint32 mount_size;
    KvMark* marks_head;
    KvMark* marks_tail;
    KvView* prev;
    KvView* next;
};

struct KvViewAppearance {
    KvView* view;        // referenced, not owned
    KvLangstr* name;     // owned
    KvLangstr* comment;  // owned
    gint32 omit_name;
    gint32 omit_legend;
    gint32 extra_copy_without_closeups;
    KvMarkAppearance* mark_appearances_head;
    KvMarkAppearance* mark_appearances_tail;
    KvCloseup* closeups_head;
    KvCloseup* closeups_tail;
    KvViewAppearance* prev;
    KvViewAppearance* next;
};

// Every field zero, no marks.
KvView* kv_view_new(void);
// Deep and unlinked; the image is shared.
KvView* kv_view_clone(const KvView* view);
void kv_view_remove(KvView* view);
// Unlinks and frees the view and its marks, never the image.
void kv_view_destroy(KvView* view);
int kv_view_get_index(const KvView* view);
void kv_view_add_mark(KvView* view, KvMark* mark);
// The mark at a 0-based position; NULL past the end.
KvMark* kv_view_get_mark(KvView* view, int index);
// The image's size (0 x 0 without an image) plus twice the three bands,
// kept within 32 bits.
gint32 kv_view_get_width(const KvView* view);
gint32 kv_view_get_height(const KvView* view);

// Every other field zero, every list empty.
KvViewAppearance* kv_view_appearance_new(KvView* view);
// Deep and unlinked; the view and the marks are shared.
KvViewAppearance* kv_view_appearance_clone(const KvViewAppearance* appearance);
void kv_view_appearance_remove(KvViewAppearance* appearance);
// Unlinks and frees the appearance and its lists, never the view or marks.
void kv_view_appearance_destroy(KvViewAppearance* appearance);
int kv_view_appearance_get_index(const KvViewAppearance* appearance);
void kv_view_appearance_add_mark_appearance(KvViewAppearance* appearance, KvMarkAppearance* mark_appearance);
void kv_view_appearance_add_closeup(KvViewAppearance* appearance, KvCloseup* closeup);
// Replace the text by a clone of the given one; the caller keeps its own.
void kv_view_appearance_set_name(KvViewAppearance* appearance, const KvLangstr* name);
void kv_view_appearance_set_comment(KvViewAppearance* appearance, const KvLangstr* comment);
// The first mark appearance of the mark, or NULL.
KvMarkAppearance* kv_view_appearance_get_mark_appearance_for_mark(const KvViewAppearance* appearance,
                                                                  const KvMark* mark);
// The first close-up with that item ID, or NULL.
KvCloseup* kv_view_appearance_get_closeup(const KvViewAppearance* appearance, gint32 item_id);
// 1 when some remark tag of a mark appearance carries exactly that code.
int kv_view_appearance_has_remark_code(const KvViewAppearance* appearance, const char* code);
