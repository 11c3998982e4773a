#pragma once

// Command records from XML snippets, with guards that free them.

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/xml_test_helpers.h"
#include "printout/printout_painter_commands.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

struct CommandDeleter {
    void operator()(KvPrintoutPainterCommand* p) const { kv_printout_painter_command_destroy(p); }
};
struct CommandListDeleter {
    void operator()(KvPrintoutPainterCommandList* p) const { kv_printout_painter_command_list_destroy(p); }
};
struct TextContentDeleter {
    void operator()(KvPrintoutTextContent* p) const { kv_printout_text_content_destroy(p); }
};
using CommandPtr = std::unique_ptr<KvPrintoutPainterCommand, CommandDeleter>;
using CommandListPtr = std::unique_ptr<KvPrintoutPainterCommandList, CommandListDeleter>;
using TextContentPtr = std::unique_ptr<KvPrintoutTextContent, TextContentDeleter>;

// Parses without substituting entities, so entity references stay nodes.
inline xmlDoc* parse_keeping_entities(std::string_view text)
{
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "input.xml", nullptr,
                         XML_PARSE_NONET);
}

class CommandFixture : public XmlFixture {
protected:
    // The root element of `xml` read as one command.
    CommandPtr command(std::string_view xml)
    {
        xmlDoc* document = parse(xml);
        if (!document)
            return nullptr;
        return CommandPtr(kv_printout_painter_command_parse(document, xmlDocGetRootElement(document)));
    }

    // The failure of the one command `xml`; "" when it parsed.
    std::string command_error(std::string_view xml)
    {
        CommandPtr parsed = command(xml);
        if (!parsed)
            return "<not parsed>";
        return parsed->error ? parsed->error : "";
    }
};

// The commands of a list, in order.
inline std::vector<KvPrintoutPainterCommand*> commands_of(const KvPrintoutPainterCommandList& list)
{
    std::vector<KvPrintoutPainterCommand*> result;
    KV_DLIST_FOR(command, list.head)
    {
        result.push_back(command);
    }
    return result;
}

}  // namespace kvtest
