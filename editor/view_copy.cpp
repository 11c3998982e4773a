/*
 * Makes and frees deep copies of a view appearance: the appearance is cloned and its view pointer
 * is replaced with a clone of the original's view. Destruction frees the view before the
 * appearance.
 */
#include "editor/view_copy.h"

#include "model/view.h"

KvViewAppearance* view_copy_appearance_with_view(const KvViewAppearance* appearance)
{
    KvViewAppearance* copy = kv_view_appearance_clone(appearance);
    copy->view = kv_view_clone(appearance->view);
    return copy;
}

void view_copy_destroy_appearance_with_view(KvViewAppearance* copy)
{
    if (!copy)
        return;
    kv_view_destroy(copy->view);
    kv_view_appearance_destroy(copy);
}

void view_copy_framing(KvView* to, const KvView* from)
{
    to->sides_size = from->sides_size;
    to->frame_size = from->frame_size;
    to->mount_size = from->mount_size;
}
