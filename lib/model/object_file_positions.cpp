/*
 * Keeps the lengths the Skipper checks positions against, and counts the views that a report's
 * mark records draw on but its view appearances have not shown yet.
 */
#include "model/object_file_positions.h"

namespace kv::objfile {

void Lengths::listed(const KvView*, guint32 count)
{
    views_ = count;
    // The mark counts begin again for each report type's views.
    marks_.clear();
}

void Lengths::referred(const KvView*, guint32 position)
{
    view_ = position;
    if (position >= seen_.size())
        return;
    Seen& view = seen_[position];
    // Comparing with the report number counts each view at most once per report, however often it
    // is referred to.
    if (drawing_ && view.drawn_in != report_) {
        view.drawn_in = report_;
        ++unshown_;
    } else if (!drawing_ && view.drawn_in == report_ && view.shown_in != report_) {
        view.shown_in = report_;
        --unshown_;
    }
}

void Lengths::start_drawing()
{
    ++report_;
    seen_.resize(views_);
    unshown_ = 0;
    drawing_ = true;
}

}  // namespace kv::objfile
