#pragma once

// An Editor session over an object file made in memory, and views of a
// given size, for the view painter's tests.

#include "editor/editor_session.h"

#include "foundation/image.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace kvtest {

// The session's workspace holds only its settings.
class PainterSession {
public:
    PainterSession()
    {
        workspace_->settings = kv_settings_new("");
        session.workspace = workspace_;
        session.object_file = kv_object_file_new();
        kv_object_file_set_id(session.object_file, "OBJ-1");
        report_type = kv_report_type_new(nullptr);
        kv_object_file_add_report_type(session.object_file, report_type);
    }
    ~PainterSession()
    {
        kv_object_file_destroy(session.object_file);
        kv_settings_destroy(workspace_->settings);
        g_free(workspace_);
    }
    PainterSession(const PainterSession&) = delete;
    PainterSession& operator=(const PainterSession&) = delete;

    KvSettings* settings() const { return workspace_->settings; }

    // A view of the report type over an image of `width` x `height` (given,
    // or an empty stand-in that only has a size), with its sides band.
    KvView* add_view(gint32 width, gint32 height, gint32 sides, KvImage* image = nullptr)
    {
        if (!image)
            image = kv_image_new(kv_platform_create_temp_file(), 0, width, height);
        kv_object_file_add_image(session.object_file, image);
        KvView* view = kv_view_new();
        view->image = image;
        view->sides_size = sides;
        kv_report_type_add_view(report_type, view);
        return view;
    }

    // A new report of the type with an appearance of the view.
    KvViewAppearance* add_report_showing(KvView* view)
    {
        KvReport* report = kv_report_new();
        kv_report_type_add_report(report_type, report);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        kv_report_add_view_appearance(report, appearance);
        return appearance;
    }

    EditorSession session = {};
    KvReportType* report_type;

private:
    KvWorkspace* workspace_ = g_new0(KvWorkspace, 1);
};

}  // namespace kvtest
