#pragma once

// The upgrade of object files of versions 20 and older to the current
// model, where it is more than a different layout of the same fields.
//
// Up to version 18 each report stores only the marks it drew, each with the
// position of the report that erased it (the working report of versions 17
// and older being position 0). The reader hands every mark over as it reads
// it; once a report's view appearances are read, the marks of the report
// before are carried forward into it. Each carried mark is a copy per
// report, so what carrying will need is added up as the marks arrive and
// refused, before anything is copied, when it passes the memory cap of the
// pixel buffers.
//
// Only the object-file reader includes this header.

#include <glib.h>

#include <unordered_map>
#include <vector>

struct KvMark;
struct KvMarkAppearance;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvView;

namespace kv::objfile {

// The marks of one report type of a file of version 18 or older. Failures
// return false with the error chain set.
class MarkCarrier {
public:
    // `object_file` is the file being read, `version` its format version.
    MarkCarrier(KvObjectFile* object_file, guint32 version);
    MarkCarrier(const MarkCarrier&) = delete;
    MarkCarrier& operator=(const MarkCarrier&) = delete;
    ~MarkCarrier();

    // Before the reports are read: `count` of them follow the working report
    // (before version 18; NULL from version 18), each of which will take
    // copies of the view appearances before it. Out of memory when those
    // copies need more than the cap.
    bool reports_follow(const KvReport* working, guint32 count);
    // A report about to be read starts with the remarks of the report
    // before it.
    void start_report(KvReport* report);
    // A mark record of the report, read into a new mark of `view` and its
    // appearance, which are taken (and freed on failure). Before version 15
    // the mark gets the next item ID (a broken file when they run out); a
    // placed ID label is where the mark was removed. Out of memory when the
    // copies that carrying all marks so far forward will make need more than
    // the cap.
    bool add_mark(KvReport* report, KvView* view, KvMark* mark, KvMarkAppearance* appearance, guint32 erased_in);
    // After the report's view appearances: the marks of the report before it
    // are carried forward unless this report erased them, and the marks it
    // drew join the appearance of their view (a broken file when the report
    // has none).
    bool carry_marks_forward(KvReport* report);

private:
    // A mark appearance drawn in the report being read, owned here until it
    // joins the report's appearance of its view.
    struct Pending {
        KvView* view;
        KvMarkAppearance* appearance;
    };

    guint32 position_of(const KvReport* report);
    bool reserve(guint64 bytes, guint64 copies);

    KvObjectFile* object_file_;
    guint32 version_;
    std::vector<Pending> pending_;
    std::unordered_map<const KvMark*, guint32> erased_in_;  // report positions
    const KvReport* positioned_ = nullptr;
    guint32 position_ = 0;
    guint64 reports_ = 0;  // in the type once all are read
    guint64 needed_ = 0;   // bytes the copies will take
};

// Before version 21, after the one report type: the last report's basic
// data and remarks are the object file's. A working or ongoing report hands
// them over; a locked one keeps its own copies.
void take_basic_data_and_remarks(KvObjectFile* object_file, KvReportType* type);

}  // namespace kv::objfile
