#pragma once

// The window that manages the photographs of the object file and, for the
// report on show, the views made from them. Every change is made on copies
// and takes effect together on OK; Cancel leaves the object file as it was.

struct EditorSession;
typedef struct _ViewCanvas ViewCanvas;

// "Manage images": adds and erases images. 1 after OK, else 0.
int image_gui_manage_images(EditorSession* session);
// The same for the report type and report the canvas shows, with its views
// ("Manage views" when the report is its type's working report). 1 after OK,
// else 0; the caller then tells the canvas that the view size changed.
int image_gui_manage_views(EditorSession* session, ViewCanvas* canvas);
