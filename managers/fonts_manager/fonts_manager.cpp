/*
 * Configures the Fonts Manager program and names each font file for the components window by its
 * font's full name. The configured run hands run_main_window to the shared manager run. That opens
 * the components window on the "fonts" sub-folder, with text_callback giving each file's display
 * text.
 */
#include "fonts_manager/fonts_manager.h"

#include "components/components_gui.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>

namespace {

void run(int, char**)
{
    kv_components_manager_run(run_main_window);
}

}  // namespace

void fonts_manager_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.FontsManager";
    config->run = run;
}

void run_main_window(KvComponentsManager* manager)
{
    kv_components_gui_main_window_run(manager->window_stack, manager->workspace, "Kavelstrom Fonts Manager 3.2.3",
                                      "fonts", KV_FILE_TYPE_TRUETYPE, 0, text_callback, nullptr, nullptr, manager);
}

char* text_callback(const char* path, void*)
{
    // FreeType opens the file itself and would wait on a named pipe.
    if (kv::Fd(kv_fs_utils_open_regular_file_at(AT_FDCWD, path, O_RDONLY)).get() < 0)
        return nullptr;
    // Fontconfig takes the path in the file-system encoding; a path that cannot be converted gives
    // no text.
    kv::GStr os_path(kv_fs_utils_convert_utf8_to_osfsenc(path));
    if (!os_path)
        return nullptr;
    FcFontSet* faces = FcFontSetCreate();
    // A folder's entries would go here; scanning only files, it stays empty.
    FcStrSet* folders = FcStrSetCreate();
    FcFileScan(faces, folders, nullptr, nullptr, reinterpret_cast<const FcChar8*>(os_path.get()), FcTrue);
    char* text = nullptr;
    // Each face that has a full name replaces the text before it, so a file of several faces
    // reports the last one. g_utf8_make_valid repairs invalid UTF-8 in the name.
    for (int i = 0; i < faces->nfont; i++) {
        FcChar8* name = FcPatternFormat(faces->fonts[i], reinterpret_cast<const FcChar8*>("%{fullname}"));
        if (!name)
            continue;
        g_free(text);
        text = g_utf8_make_valid(reinterpret_cast<const char*>(name), -1);
        FcStrFree(name);
    }
    FcStrSetDestroy(folders);
    FcFontSetDestroy(faces);
    return text;
}
