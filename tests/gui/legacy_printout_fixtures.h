#pragma once

// What the tests of the legacy printing windows share: a small legacy
// layout of our own and a stand-in office suite.

#include "foundation/zip_test_helpers.h"
#include "support/test_support.h"

#include <sys/stat.h>

#include <string>

namespace kvtest {

// A legacy layout (zip) whose start file copies "printout.xml" into the
// document; one language, "en-uk", and one paper, "a4".
inline std::string small_legacy_layout()
{
    return make_zip({{"layout.xml",
                      "<?xml version=\"1.0\"?>\n<layout standard=\"Kavelstrom Layout Standard 1.3\">"
                      "<language tag=\"en-uk\"/><name lang=\"en\">Old style</name>"
                      "<paper id=\"a4\"><paper-name lang=\"en\">A4</paper-name></paper>"
                      "<start-commands from=\"start.xml\"/></layout>"},
                     {"start.xml", "<pelmar><copy-to-file from=\"contents:printout.xml\" "
                                   "to=\"result:content.xml\"/></pelmar>"}});
}

// An executable script at `path` that takes the office suite's arguments
// and writes "%PDF" as the converted file into the --outdir folder.
inline void write_stand_in_office(const std::string& path)
{
    write_file(path, "#!/bin/sh\nout=; doc=\n"
                     "while [ $# -gt 0 ]; do case \"$1\" in --outdir) out=$2; shift;; --convert-to) shift;;"
                     " *) doc=$1;; esac; shift; done\n"
                     "[ -n \"$out\" ] && printf '%%PDF' > \"$out/$(basename \"$doc\" .odt).pdf\"\nexit 0\n");
    chmod(path.c_str(), 0755);
}

}  // namespace kvtest
