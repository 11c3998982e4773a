/*
 * Manages page preview images kept in doubly linked lists, each image owning one reference to a
 * cairo surface. Cloning an image or a list adds references instead of copying pixels, and
 * destroying an image releases exactly the one reference it holds.
 */
#include "printout/printout_preview_image.h"

#include "foundation/dlist.h"

KvPrintoutPreviewImage* kv_printout_preview_image_new(cairo_surface_t* surface)
{
    KvPrintoutPreviewImage* image = g_new0(KvPrintoutPreviewImage, 1);
    image->surface = surface;
    return image;
}

KvPrintoutPreviewImage* kv_printout_preview_image_clone(const KvPrintoutPreviewImage* image)
{
    // cairo_surface_reference adds a reference, so the clone and the source each release their own
    // on destroy.
    return kv_printout_preview_image_new(cairo_surface_reference(image->surface));
}

void kv_printout_preview_image_remove(KvPrintoutPreviewImage* image)
{
    // The image stays allocated with its surface reference, so it still has to be destroyed
    // separately later.
    kv::dlist::unlink(image);
}

void kv_printout_preview_image_destroy(KvPrintoutPreviewImage* image)
{
    if (!image)
        return;
    kv::dlist::unlink(image);
    cairo_surface_destroy(image->surface);
    g_free(image);
}

KvPrintoutPreviewImageList* kv_printout_preview_image_list_new(void)
{
    KvPrintoutPreviewImageList* list = g_new0(KvPrintoutPreviewImageList, 1);
    kv::dlist::init(list->images_head, list->images_tail);
    return list;
}

KvPrintoutPreviewImageList* kv_printout_preview_image_list_clone(const KvPrintoutPreviewImageList* list)
{
    KvPrintoutPreviewImageList* clone = g_new0(KvPrintoutPreviewImageList, 1);
    // Each source image is cloned with kv_printout_preview_image_clone, and the clones are linked
    // in the same order.
    kv::dlist::init_with_clones(clone->images_head, clone->images_tail, list->images_head,
                                kv_printout_preview_image_clone);
    return clone;
}

void kv_printout_preview_image_list_destroy(KvPrintoutPreviewImageList* list)
{
    if (!list)
        return;
    kv::dlist::free_list(list->images_head, list->images_tail, kv_printout_preview_image_destroy);
    g_free(list);
}

void kv_printout_preview_image_list_add_image(KvPrintoutPreviewImageList* list, KvPrintoutPreviewImage* image)
{
    kv::dlist::append(list->images_tail, image);
}

int kv_printout_preview_image_list_get_count(const KvPrintoutPreviewImageList* list)
{
    return kv::dlist::count(list->images_head);
}

KvPrintoutPreviewImage* kv_printout_preview_image_list_get_image(KvPrintoutPreviewImageList* list, int n)
{
    // Walks from the head, so the cost of a lookup grows with n.
    return kv::dlist::get(list->images_head, n);
}
