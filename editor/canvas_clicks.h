#pragma once

// What a click on the main canvas starts when no tool is set, and where a
// released button goes while something is edited.

struct EditorSession;
struct KvReport;
struct KvReportType;

// Whether the shown report is locked for the session, and the text that
// says how to unlock it (NULL in a read-only session).
struct ReportLock {
    int locked;
    const char* text;
};
ReportLock report_lock_for(const EditorSession* session, const KvReportType* report_type, const KvReport* report);

// The canvas's "mouse-down" and "mouse-up".
void canvas_mouse_down(EditorSession* session, double x, double y, double view_x, double view_y, int in_corner);
void canvas_mouse_up(EditorSession* session);
