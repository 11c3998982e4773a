#pragma once

// The rules of the images and views manager without a display: which
// reports use an image, the image information text, when a view's framing
// may change, and the order in which OK applies the window's changes.

#include <functional>
#include <string>
#include <vector>

struct EditorSession;
struct KvImage;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvSettings;
struct KvViewAppearance;

// The report whose views the window edits and the edited appearances that
// stand for its own; report NULL when nothing is edited.
struct ImageGuiEdits {
    const KvReport* report;
    std::vector<const KvViewAppearance*> appearances;
};

// A view appearance of the report (or the edited ones standing for it)
// shows a view of the image.
bool image_gui_report_uses_image(const KvReport* report, const KvImage* image, const ImageGuiEdits& edits);
// Any report of any report type uses the image.
bool image_gui_is_image_in_use(const KvObjectFile* object_file, const KvImage* image, const ImageGuiEdits& edits);

// One run of the information text.
struct ImageGuiInfoPart {
    std::string text;  // UTF-8
    bool bold;
};
// The size, the weight and the reports that use the image, by report type.
std::vector<ImageGuiInfoPart> image_gui_get_image_info(const KvSettings* settings, const KvObjectFile* object_file,
                                                       const KvImage* image, const ImageGuiEdits& edits);

// A view row's framing may change: a view made in the window (no source),
// or one shown by fewer than two appearances of the type's reports and
// without marks, whose source appearance has no close-ups.
bool image_gui_is_framing_editable(const KvReportType* report_type, const KvViewAppearance* source);

// One row of the views list: the edited appearance (holding its own copy
// of the view) and the report's appearance it was copied from, or NULL.
struct ImageGuiViewRow {
    KvViewAppearance* edited;
    KvViewAppearance* source;
};

// What OK hands over to the object file.
struct ImageGuiChanges {
    std::vector<KvImage*> images;  // the picker's, in order
    // Views mode with editable views: the type, the report and the rows,
    // which the report takes over; report_type NULL otherwise.
    KvReportType* report_type;
    KvReport* report;
    std::vector<ImageGuiViewRow> rows;
    // Told the appearance that now stands for the one the canvas showed
    // (NULL when its row was erased), before the old appearances go.
    std::function<void(KvViewAppearance* replacement)> switch_canvas;
    KvViewAppearance* shown;  // the appearance the canvas shows, or NULL
};
// Applies the changes: the rows' views and appearances, the canvas switch,
// the views nothing shows any more, the unused remarks; then the image
// list, destroying the erased images last so that nothing refers to a
// freed image meanwhile. Marks the object file modified.
void image_gui_apply_changes(EditorSession* session, ImageGuiChanges* changes);
