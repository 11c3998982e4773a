// Painter command documents: the frame (title and the commands element)
// and every command below it, each checked as the painter checks it when
// it comes to run it.

#include "fuzz_support.h"

#include "foundation/dlist.h"
#include "foundation/xml.h"
#include "printout/printout_painter_commands.h"

namespace {

// The one file each input is written to; every run overwrites it.
std::string file_path;

// Declared ahead because check() and check_list() call each other for nested commands.
void check_list(const KvPrintoutPainterCommandList& list);

// Runs the painter's own check on the command, then recurses into each child list of the container
// kinds named below. A squeeze has two lists, draw and reserve-room-for; other kinds have none.
void check(const KvPrintoutPainterCommand* command)
{
    kv_printout_painter_command_check(command);
    switch (command->kind) {
    case KvPrintoutPainterCommandKind::box:
        check_list(command->box.children);
        break;
    case KvPrintoutPainterCommandKind::keep_with_next:
        check_list(command->keep_with_next.children);
        break;
    case KvPrintoutPainterCommandKind::on_every_page:
        check_list(command->on_every_page.children);
        break;
    case KvPrintoutPainterCommandKind::squeeze:
        check_list(command->squeeze.draw);
        check_list(command->squeeze.reserve_room_for);
        break;
    default:
        break;
    }
}

void check_list(const KvPrintoutPainterCommandList& list)
{
    KV_DLIST_FOR(command, list.head) check(command);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("commands.xml");
    return 0;
}

// The input goes through a file because the document is parsed from a path. The title is fetched
// and freed before the commands are parsed and checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    kv::XmlDocPtr document(kv_xml_parse_file(file_path.c_str()));
    if (!document)
        return 0;
    g_free(kv_printout_painter_command_document_get_title(document.get()));
    KvPrintoutPainterCommandList* commands = kv_printout_painter_command_document_parse_commands(document.get());
    if (commands)
        check_list(*commands);
    kv_printout_painter_command_list_destroy(commands);
    return 0;
}
