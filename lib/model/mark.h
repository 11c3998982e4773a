#pragma once

// Marks (the identities that persist from report to report) and mark
// appearances (how one mark is drawn in one report).

#include "foundation/langstr.h"
#include "foundation/rectangle.h"
#include "foundation/remark_list.h"

#include <glib.h>

struct KvFigure;
struct KvRemarktag;
struct KvSymboltag;
struct KvTexttag;

struct KvMark {
    gint32 item_id;
    gint32 removal_id_placed;    // the ID label stands at the removal position
    double removal_x;
    double removal_y;
    KvLangstr* removal_comment;  // owned
    KvRectangle id_label_rectangle;  // hit rectangle
    KvMark* prev;
    KvMark* next;
};

struct KvMarkAppearance {
    KvMark* mark;       // referenced, not owned
    guint32 color;      // 0xRRGGBB
    gint32 id_placed;   // the ID label is shown at (x, y)
    double x;
    double y;
    KvLangstr* description;  // owned
    KvRemarktag* remarktags_head;
    KvRemarktag* remarktags_tail;
    KvFigure* figures_head;
    KvFigure* figures_tail;
    KvSymboltag* symboltags_head;
    KvSymboltag* symboltags_tail;
    KvTexttag* texttags_head;
    KvTexttag* texttags_tail;
    KvMarkAppearance* prev;
    KvMarkAppearance* next;
};

// Every field zero.
KvMark* kv_mark_new(void);
// Deep and unlinked; the hit rectangle starts zero.
KvMark* kv_mark_clone(const KvMark* mark);
void kv_mark_remove(KvMark* mark);
// Unlinks and frees; NULL is allowed.
void kv_mark_destroy(KvMark* mark);
int kv_mark_get_index(const KvMark* mark);

// Every other field zero, every list empty.
KvMarkAppearance* kv_mark_appearance_new(KvMark* mark);
// Deep and unlinked; the mark is shared.
KvMarkAppearance* kv_mark_appearance_clone(const KvMarkAppearance* appearance);
void kv_mark_appearance_remove(KvMarkAppearance* appearance);
// Unlinks and frees the appearance and its lists, never the mark.
void kv_mark_appearance_destroy(KvMarkAppearance* appearance);
int kv_mark_appearance_get_index(const KvMarkAppearance* appearance);
void kv_mark_appearance_add_remarktag(KvMarkAppearance* appearance, KvRemarktag* tag);
void kv_mark_appearance_add_figure(KvMarkAppearance* appearance, KvFigure* figure);
void kv_mark_appearance_add_symboltag(KvMarkAppearance* appearance, KvSymboltag* tag);
void kv_mark_appearance_add_texttag(KvMarkAppearance* appearance, KvTexttag* tag);
// 1 when some remark tag carries exactly that code.
int kv_mark_appearance_has_remark_code(const KvMarkAppearance* appearance, const char* code);
// 1 when the colour or description differ, or the drawing does.
int kv_mark_appearance_is_different(const KvMarkAppearance* a, const KvMarkAppearance* b);
// 1 when the ID label or any drawn item differs.
int kv_mark_appearance_drawing_is_different(const KvMarkAppearance* a, const KvMarkAppearance* b);

// When every one of `remarks` merges into `list`: merges them, adds a remark
// tag at (x, y) with their codes in order to the appearance and returns it.
// Otherwise returns NULL and changes nothing.
KvRemarktag* kv_remark_list_add_remarktag(KvRemarkList* list, KvMarkAppearance* appearance,
                                          const KvRemarkList* remarks, double x, double y);
