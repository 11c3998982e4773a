// Legacy layouts' command files run by the command-file library. The first
// byte picks what the rest is: a whole layout archive, or the "start.xml"
// of an archive the harness makes beside a small stylesheet and input, so
// that mutations reach the commands behind the compression.

#include "fuzz_support.h"

#include "pelmar/pelmar.h"

#include <stdio.h>

namespace {

enum Mode : unsigned { whole_file, start_xml, mode_count };

std::string layout_path;
std::string result_path;

const char stylesheet[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><pelmar><copy-to-file from=\"layout:in.xml\" to=\"result:c\"/></pelmar>"
    "</xsl:template></xsl:stylesheet>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    layout_path = kvfuzz::path("layout.zip");
    result_path = kvfuzz::path("result.odt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    const kvfuzz::Moded input = kvfuzz::split_mode(data, size, mode_count);
    if (input.mode == whole_file)
        kvfuzz::write_file(layout_path, input.payload);
    else
        kvfuzz::write_file(layout_path, kvfuzz::make_zip({{"start.xml", std::string(input.payload), true},
                                                          {"t.xsl", stylesheet, true},
                                                          {"in.xml", "<in v=\"x\"/>", true}}));
    remove(result_path.c_str());
    PelmarSession* session = pelmar_session_init();
    PelmarEndpoint* layout = pelmar_zip_source_create(layout_path.c_str());
    PelmarEndpoint* result = pelmar_zip_destination_create(result_path.c_str());
    if (session && layout && result && pelmar_session_add_source(session, layout, "layout") &&
        pelmar_session_add_destination(session, result, "result"))
        pelmar_run(session, "layout:start.xml");
    if (result)
        pelmar_destination_finish(result);
    if (layout)
        pelmar_source_finish(layout);
    pelmar_session_finish(session);
    pelmar_clear_error();
    return 0;
}
