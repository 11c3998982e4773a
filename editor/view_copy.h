#pragma once

// The deep copies the view windows work on: an appearance holding its own
// copy of the view, and the framing sizes copied between views.

struct KvView;
struct KvViewAppearance;

// A clone of the appearance whose view is a clone of its view.
KvViewAppearance* view_copy_appearance_with_view(const KvViewAppearance* appearance);
// Destroys such a copy with its view; NULL is allowed.
void view_copy_destroy_appearance_with_view(KvViewAppearance* copy);
// The sides, frame and mount sizes.
void view_copy_framing(KvView* to, const KvView* from);
