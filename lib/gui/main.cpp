#include "gui/main.h"

#include <glib.h>

#include <locale.h>
#include <stdio.h>

namespace {

// The argument as UTF-8: text in the locale's encoding, else a file name in
// GLib's file-name encoding (UTF-8 unless the user says otherwise), so that
// UTF-8 paths still arrive under the C locale.
char* convert_argument(const char* argument)
{
    char* text = g_locale_to_utf8(argument, -1, nullptr, nullptr, nullptr);
    if (!text)
        text = g_filename_to_utf8(argument, -1, nullptr, nullptr, nullptr);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // The locale's encoding is only known once the locale is set.
    setlocale(LC_ALL, "");
    char** arguments = g_new0(char*, argc + 1);
    for (int i = 0; i < argc; i++) {
        arguments[i] = convert_argument(argv[i]);
        if (!arguments[i]) {
            fprintf(stderr, "Cannot parse command line argument %d.", i);
            g_strfreev(arguments);
            return 1;
        }
    }
    int status = kv_main(argc, arguments);
    g_strfreev(arguments);
    return status;
}

int kv_main(int argc, char** argv)
{
    return kv_internal_main(argc, argv, kv_init_application_configuration);
}
