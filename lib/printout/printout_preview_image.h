#pragma once

// Page previews: one RGB24 cairo image surface per page, one pixel per
// point on a white ground. Clones share the surfaces through cairo's
// reference counts.

#include <cairo.h>
#include <glib.h>

struct KvPrintoutPreviewImage {
    cairo_surface_t* surface;  // one reference owned
    KvPrintoutPreviewImage* prev;
    KvPrintoutPreviewImage* next;
};

struct KvPrintoutPreviewImageList {
    KvPrintoutPreviewImage* images_head;
    KvPrintoutPreviewImage* images_tail;
};

// Takes the caller's surface reference.
KvPrintoutPreviewImage* kv_printout_preview_image_new(cairo_surface_t* surface);
// Unlinked, sharing the surface.
KvPrintoutPreviewImage* kv_printout_preview_image_clone(const KvPrintoutPreviewImage* image);
// Unlinks only.
void kv_printout_preview_image_remove(KvPrintoutPreviewImage* image);
// Unlinks and releases the surface reference; NULL is allowed.
void kv_printout_preview_image_destroy(KvPrintoutPreviewImage* image);

KvPrintoutPreviewImageList* kv_printout_preview_image_list_new(void);
// A new list whose images share the surfaces of the source's.
KvPrintoutPreviewImageList* kv_printout_preview_image_list_clone(const KvPrintoutPreviewImageList* list);
// NULL is allowed.
void kv_printout_preview_image_list_destroy(KvPrintoutPreviewImageList* list);
// Appends.
void kv_printout_preview_image_list_add_image(KvPrintoutPreviewImageList* list, KvPrintoutPreviewImage* image);
int kv_printout_preview_image_list_get_count(const KvPrintoutPreviewImageList* list);
// The n-th image, or NULL past the end.
KvPrintoutPreviewImage* kv_printout_preview_image_list_get_image(KvPrintoutPreviewImageList* list, int n);
