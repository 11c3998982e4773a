#pragma once

// The tags of a mark appearance: remark tags (a list of remark codes),
// symbol tags and text tags, each at a position in view pixels.

#include "foundation/rectangle.h"

#include <glib.h>

struct KvRemarktagCode {
    char* code;  // Latin-1, owned
    KvRemarktagCode* prev;
    KvRemarktagCode* next;
};

struct KvRemarktag {
    double x;
    double y;
    KvRemarktagCode* codes_head;
    KvRemarktagCode* codes_tail;
    KvRectangle rectangle;  // hit rectangle
    KvRemarktag* prev;
    KvRemarktag* next;
};

struct KvSymboltag {
    gint32 symbol;
    double x;
    double y;
    KvRectangle rectangle;  // hit rectangle
    KvSymboltag* prev;
    KvSymboltag* next;
};

struct KvTexttag {
    char* text;  // Latin-1, owned
    double x;
    double y;
    KvRectangle rectangle;  // hit rectangle
    KvTexttag* prev;
    KvTexttag* next;
};

// The family of each tag: new (every field zero), clone (deep, unlinked,
// hit rectangle zero), remove (unlink), destroy (unlink and free; NULL
// allowed), get_index, is_different (1 when they differ in what is stored).
KvRemarktagCode* kv_remarktag_code_new(void);
KvRemarktagCode* kv_remarktag_code_clone(const KvRemarktagCode* code);
void kv_remarktag_code_remove(KvRemarktagCode* code);
void kv_remarktag_code_destroy(KvRemarktagCode* code);
int kv_remarktag_code_get_index(const KvRemarktagCode* code);
int kv_remarktag_code_is_different(const KvRemarktagCode* a, const KvRemarktagCode* b);

KvRemarktag* kv_remarktag_new(void);
KvRemarktag* kv_remarktag_clone(const KvRemarktag* tag);
void kv_remarktag_remove(KvRemarktag* tag);
void kv_remarktag_destroy(KvRemarktag* tag);
int kv_remarktag_get_index(const KvRemarktag* tag);
int kv_remarktag_is_different(const KvRemarktag* a, const KvRemarktag* b);
void kv_remarktag_add_code(KvRemarktag* tag, KvRemarktagCode* code);
// 1 when one of the tag's codes equals `code` byte for byte.
int kv_remarktag_has_remark_code(const KvRemarktag* tag, const char* code);

KvSymboltag* kv_symboltag_new(gint32 symbol, double x, double y);
KvSymboltag* kv_symboltag_clone(const KvSymboltag* tag);
void kv_symboltag_remove(KvSymboltag* tag);
void kv_symboltag_destroy(KvSymboltag* tag);
int kv_symboltag_get_index(const KvSymboltag* tag);
int kv_symboltag_is_different(const KvSymboltag* a, const KvSymboltag* b);

KvTexttag* kv_texttag_new(void);
KvTexttag* kv_texttag_clone(const KvTexttag* tag);
void kv_texttag_remove(KvTexttag* tag);
void kv_texttag_destroy(KvTexttag* tag);
int kv_texttag_get_index(const KvTexttag* tag);
int kv_texttag_is_different(const KvTexttag* a, const KvTexttag* b);
