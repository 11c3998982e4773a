// The built-in stylesheet "markup.xsl" of the resource archive: printout
// models written by hand go through it, and the command documents that come
// out are read back command by command, checked by the command parser and
// painted.

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/resources.h"
#include "foundation/xml.h"
#include "foundation/xslt.h"
#include "painter_test_helpers.h"
#include "printout_test_helpers.h"
#include "printout/printout_painter_commands.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvtest;

// ---- Models ----

std::string escape(const std::string& text)
{
    // g_markup_escape_text turns &, <, > and quotes into entities, so texts such as "Stain & dust"
    // keep the model well formed. GStr frees the glib copy after it has been turned into a
    // std::string.
    kv::GStr escaped(g_markup_escape_text(text.c_str(), -1));
    return escaped.get();
}

// The content goes in raw, and the attributes must start with a space: element("row", "x", "
// a=\"1\"") gives <row a="1">x</row>. Callers escape text themselves.
std::string element(const std::string& name, const std::string& content, const std::string& attributes = "")
{
    return "<" + name + attributes + ">" + content + "</" + name + ">";
}

std::string text_element(const std::string& name, const std::string& text)
{
    return element(name, escape(text));
}

// An absent value writes nothing at all. An empty string still writes an empty element, and the
// title and heading tests rely on that difference.
std::string optional_element(const char* name, const std::optional<std::string>& text)
{
    return text ? text_element(name, *text) : "";
}

std::string text_field(const std::string& text)
{
    return element("field", escape(text), " type=\"text\"");
}

// selected is written as the literal "true" or "false".
std::string checkbox_field(const std::string& text, bool selected)
{
    return element("field", escape(text),
                   std::string(" type=\"checkbox\" selected=\"") + (selected ? "true" : "false") + "\"");
}

// The header element is always written, even when empty; an empty header reads back as " =" in
// table_rows.
std::string row(const std::string& header, const std::string& fields = "")
{
    return element("row", text_element("header", header) + fields);
}

std::string block(const std::optional<std::string>& header, const std::string& rows = "")
{
    return element("block", optional_element("header", header) + rows);
}

std::string segment(const std::optional<std::string>& header, const std::string& blocks = "")
{
    return element("segment", optional_element("header", header) + blocks);
}

// One entry of a comments list, written as a closeup or mark element holding its id and, when
// present, comment and removal-comment.
struct Item {
    bool closeup = false;
    std::string id;
    std::optional<std::string> comment;
    std::optional<std::string> removal_comment;

    std::string xml() const
    {
        return element(closeup ? "closeup" : "mark", text_element("id", id) + optional_element("comment", comment) +
                                                         optional_element("removal-comment", removal_comment));
    }
};

Item mark(const std::string& id, std::optional<std::string> comment = {},
          std::optional<std::string> removal_comment = {})
{
    return {false, id, std::move(comment), std::move(removal_comment)};
}

// Close-ups never carry a removal comment.
Item closeup(const std::string& id, std::optional<std::string> comment = {})
{
    return {true, id, std::move(comment), {}};
}

struct Comments {
    bool show = true;
    std::vector<Item> items;

    // Items keep their order, and show-comments is written as "true" or "false".
    std::string xml() const
    {
        std::string content;
        for (const Item& item : items)
            content += item.xml();
        return element("marks-and-closeups", content,
                       std::string(" show-comments=\"") + (show ? "true" : "false") + "\"");
    }
};

using Legend = std::vector<std::pair<std::string, std::string>>;

// Each code and description pair becomes one remark element, in order; an empty legend still
// writes an empty legend element.
std::string legend_xml(const Legend& remarks)
{
    std::string content;
    for (const auto& [code, description] : remarks)
        content += element("remark", text_element("code", code) + text_element("description", description));
    return element("legend", content);
}

struct ViewPage {
    int view_image = 0;
    std::optional<std::string> name;
    std::optional<std::string> comment;
    std::optional<Item> closeup;
    std::optional<Legend> legend;
    std::optional<Comments> comments;

    // The view element is always written, even with neither name nor comment. Close-up, legend and
    // comments follow in that fixed order, and the view-image index becomes an attribute of the
    // page.
    std::string xml() const
    {
        std::string content = element("view", optional_element("name", name) + optional_element("comment", comment));
        if (closeup)
            content += closeup->xml();
        if (legend)
            content += legend_xml(*legend);
        if (comments)
            content += comments->xml();
        return element("view-page", content, " view-image=\"" + std::to_string(view_image) + "\"");
    }
};

ViewPage view_page(int view_image, std::optional<std::string> name = {}, std::optional<std::string> comment = {},
                   std::optional<Item> closeup = {}, std::optional<Legend> legend = {},
                   std::optional<Comments> comments = {})
{
    return {view_image, std::move(name), std::move(comment), std::move(closeup), std::move(legend),
            std::move(comments)};
}

struct Logo {
    std::string placement = "float right";
    // Keys are written verbatim as attribute names, without escaping, and values as attribute
    // values.
    std::map<std::string, std::string> sizes;  // attribute name -> points
    std::string file_name = "logo.svg";
    std::string source = "resources";
    std::string type = "image/svg+xml";
};

// By default the model has an English layout, no page numbers and an empty simple-data element
// with no logo.
struct Model {
    std::string language = "en-uk";
    bool page_numbers = false;
    std::optional<std::string> identifier;
    std::optional<std::string> report_type;
    std::string basic_data;  // blocks
    std::string segments;
    std::optional<Legend> legend;
    std::optional<Comments> comments;
    std::vector<ViewPage> pages;
    bool simple_data = true;
    std::optional<Logo> logo;
    std::optional<std::string> footer_text;

    // Children follow a fixed order: identifier, report-type, the text sheet (basic-data always,
    // then segments), legend, comments, each view page, then simple-data. simple-data holds the
    // logo before the footer text.
    std::string xml() const
    {
        std::string content = optional_element("identifier", identifier) + optional_element("report-type", report_type);
        content += element("text-sheet", element("basic-data", basic_data) + segments);
        if (legend)
            content += legend_xml(*legend);
        if (comments)
            content += comments->xml();
        for (const ViewPage& page : pages)
            content += page.xml();
        if (simple_data) {
            std::string simple;
            if (logo) {
                // Only the placement and file name are escaped; source, type and size values go in
                // as given.
                std::string attributes = " placement=\"" + escape(logo->placement) + "\"";
                for (const auto& [name, value] : logo->sizes)
                    attributes += " " + name + "=\"" + value + "\"";
                simple += element("logo",
                                  "<image-file file-name=\"" + escape(logo->file_name) + "\" source=\"" +
                                      logo->source + "\" type=\"" + logo->type + "\"/>",
                                  attributes);
            }
            simple += optional_element("footer-text", footer_text);
            content += element("simple-data", simple);
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
               element("model", content,
                       " layout-language=\"" + language + "\" show-page-numbers=\"" +
                           (page_numbers ? "true" : "false") + "\"");
    }
};

// ---- Command documents read back ----

// One element of the output: its name, attributes and own text (a
// "page-number" element reads as "{page}"), and its element children.
struct Node {
    std::string name;
    // A map makes comparisons ignore the order in which attributes were written.
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<Node> children;

    std::string attribute(const std::string& key) const
    {
        auto it = attributes.find(key);
        return it == attributes.end() ? "<none>" : it->second;
    }
    const Node& child(size_t i) const
    {
        // An index out of range returns this shared placeholder, so chains such as
        // r.child(0).child(0).text on a short node give an empty text and a failed comparison.
        static const Node none{"<none>", {}, {}, {}};
        return i < children.size() ? children[i] : none;
    }
};

// Copies an element recursively. Attribute values come from their child nodes, and a null value
// reads as "". Text nodes are concatenated into text; a page-number element adds "{page}" at its
// place, so "Page " followed by one reads "Page {page}". Any other node kind fails the test.
Node read_node(const xmlNode* node)
{
    Node result;
    result.name = reinterpret_cast<const char*>(node->name);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        kv::XmlCharPtr value(xmlNodeGetContent(a->children));
        result.attributes[reinterpret_cast<const char*>(a->name)] =
            value ? reinterpret_cast<const char*>(value.get()) : "";
    }
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            result.text += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ELEMENT_NODE) {
            if (xmlStrEqual(child->name, BAD_CAST "page-number"))
                result.text += "{page}";
            else
                result.children.push_back(read_node(child));
        } else {
            ADD_FAILURE() << "unexpected node of type " << child->type << " in " << result.name;
        }
    }
    return result;
}

// A short line per command: name, font and text.
std::string line(const Node& node)
{
    // For example, a paragraph with font "footer" and text "INV 7" reads "paragraph/footer: INV
    // 7"; a vertical-margin with neither reads just "vertical-margin".
    std::string text = node.name;
    if (node.attributes.count("font"))
        text += "/" + node.attribute("font");
    if (!node.text.empty())
        text += ": " + node.text;
    return text;
}

// Starts at index from; tests pass body.size() - 3 to look at only the last three commands.
std::vector<std::string> lines(const std::vector<Node>& nodes, size_t from = 0)
{
    std::vector<std::string> result;
    for (size_t i = from; i < nodes.size(); ++i)
        result.push_back(line(nodes[i]));
    return result;
}

// Every node named `name` at any depth, in document order.
void collect(const std::vector<Node>& nodes, const std::string& name, std::vector<const Node*>& found)
{
    // Depth first, with each node before its children. The pointers lead into nodes, so they stay
    // valid only while that vector lives unchanged.
    for (const Node& node : nodes) {
        if (node.name == name)
            found.push_back(&node);
        collect(node.children, name, found);
    }
}

std::vector<const Node*> find_all(const std::vector<Node>& nodes, const std::string& name)
{
    std::vector<const Node*> found;
    collect(nodes, name, found);
    return found;
}

// The texts of a table: per row, the header cell's text field, then the
// field cell's items ("text" or "[x] text" / "[ ] text" per checkbox, "|"
// between checkbox groups).
std::vector<std::string> table_rows(const Node& table)
{
    // Each row's first child is the header cell, whose first child holds the header text. The
    // second child is the field cell. Every item there that is not a text-field counts as a
    // checkbox group. For example, one row reads "State = | [x] Cracked [ ] Dirty See notes | [ ]
    // Stable a b".
    std::vector<std::string> rows;
    for (const Node& r : table.children) {
        std::string text = r.child(0).child(0).text + " =";
        for (const Node& item : r.child(1).children) {
            if (item.name == "text-field") {
                text += " " + item.text;
            } else {
                text += " |";
                for (const Node& box : item.children)
                    text += std::string(box.attribute("symbol-image") == "checkbox on" ? " [x] " : " [ ] ") + box.text;
            }
        }
        rows.push_back(text);
    }
    return rows;
}

// The commands the stylesheet always writes first.
constexpr size_t prologue_length = 12;

struct Output {
    std::string title;
    std::vector<Node> commands;
    std::string xml;  // the whole document

    // The commands after the prologue and the page furniture.
    std::vector<Node> body() const
    {
        // The prologue is 3 font loads, 2 image loads and 7 font definitions, 12 in all; one more
        // command, the page furniture, follows it. std::min makes a short output give an empty
        // body instead of an iterator past the end.
        return std::vector<Node>(commands.begin() + std::min(commands.size(), prologue_length + 1), commands.end());
    }
    // at() throws when there are fewer than 13 commands, so callers check the size first.
    const Node& furniture() const { return commands.at(prologue_length); }
};

// The parse failures of every command at any depth, as "name: error".
void parse_failures(const KvPrintoutPainterCommandList& list, std::vector<std::string>& failures)
{
    // Descends only into the four container kinds. A squeeze is walked through its draw list
    // before its reserve list. Failures come out in this walk order, and expected_failures must
    // list them in the same order.
    for (KvPrintoutPainterCommand* command : commands_of(list)) {
        if (command->error)
            failures.push_back(std::string(command->name) + ": " + command->error);
        switch (command->kind) {
        case KvPrintoutPainterCommandKind::box:
            parse_failures(command->box.children, failures);
            break;
        case KvPrintoutPainterCommandKind::keep_with_next:
            parse_failures(command->keep_with_next.children, failures);
            break;
        case KvPrintoutPainterCommandKind::on_every_page:
            parse_failures(command->on_every_page.children, failures);
            break;
        case KvPrintoutPainterCommandKind::squeeze:
            parse_failures(command->squeeze.draw, failures);
            parse_failures(command->squeeze.reserve_room_for, failures);
            break;
        default:
            break;
        }
    }
}

class MarkupXsl : public PdfFixture {
protected:
    // The stylesheet is loaded and parsed afresh for each test and released in TearDown before the
    // resources close. The XSLT library is cleaned up once, after the whole suite.
    void SetUp() override
    {
        PdfFixture::SetUp();
        ASSERT_TRUE(kv_resources_open()) << kv_error_get();
        xmlDoc* document = kv_resources_load_xml_doc("markup.xsl");
        ASSERT_NE(document, nullptr) << kv_error_get();
        stylesheet_.reset(kv_xslt_parse_stylesheet_doc(document));
        ASSERT_TRUE(stylesheet_) << kv_error_get();
    }
    void TearDown() override
    {
        stylesheet_.reset();
        kv_resources_clean_up();
        PdfFixture::TearDown();
    }
    static void TearDownTestSuite() { kv_xslt_clean_up(); }

    // The command document of `model`, read back. Every command must pass
    // the command parser, but for the failures listed in `expected_failures`.
    Output transform(const Model& model, const std::vector<std::string>& expected_failures = {})
    {
        const std::string text = model.xml();
        // XML_PARSE_NONET keeps the parser from reaching the network. If the model does not parse,
        // an empty Output comes back, with no commands and an empty body.
        kv::XmlDocPtr input(xmlReadMemory(text.data(), static_cast<int>(text.size()), "model.xml", nullptr,
                                          XML_PARSE_NONET));
        EXPECT_TRUE(input) << text;
        Output output;
        if (!input)
            return output;
        kv_error_clear();
        kv::XmlDocPtr result(kv_xslt_apply_stylesheet(stylesheet_.get(), input.get()));
        EXPECT_TRUE(result) << kv_error_get();
        if (!result)
            return output;

        // The root must be markup with no namespace declaration and exactly metadata and commands
        // as children. The commands element must have no text, meaning no white space between
        // commands, because read_node would concatenate it.
        const xmlNode* root = xmlDocGetRootElement(result.get());
        EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "markup");
        EXPECT_EQ(root->nsDef, nullptr) << "no namespace reaches the commands";
        Node markup = read_node(root);
        EXPECT_EQ(markup.children.size(), 2u);
        EXPECT_EQ(markup.child(0).name, "metadata");
        EXPECT_EQ(markup.child(1).name, "commands");
        EXPECT_EQ(markup.child(1).text, "") << "white space between commands";
        // The title is the text of the first child of metadata.
        output.title = markup.child(0).child(0).text;
        output.commands = markup.child(1).children;

        // The painter's own title reader must also succeed on the same document.
        kv::GStr title(kv_printout_painter_command_document_get_title(result.get()));
        EXPECT_TRUE(title) << kv_error_get();
        int size = 0;
        xmlChar* bytes = nullptr;
        // The whole document is kept as UTF-8 text, both for failure messages and for painting in
        // AReportPaintsToPdf.
        xmlDocDumpMemoryEnc(result.get(), &bytes, &size, "UTF-8");
        kv::XmlCharPtr dump(bytes);
        if (bytes)
            output.xml.assign(reinterpret_cast<const char*>(bytes), size);

        // Every command goes through the painter's parser. Failures anywhere in the tree must
        // match expected_failures exactly, which is empty by default.
        CommandListPtr commands(kv_printout_painter_command_document_parse_commands(result.get()));
        EXPECT_TRUE(commands) << kv_error_get();
        std::vector<std::string> failures;
        if (commands)
            parse_failures(*commands, failures);
        EXPECT_EQ(failures, expected_failures) << output.xml;
        return output;
    }

    kv::XsltStylesheetPtr stylesheet_;
};

// ---- Frame, fonts and page furniture ----

TEST_F(MarkupXsl, LoadsTheFontsAndSymbolsAndDefinesTheFonts)
{
    Output output = transform(Model{});
    std::vector<std::string> expected = {
        "load-font-file", "load-font-file", "load-font-file", "load-image-file", "load-image-file",
    };
    // Seven font definitions after the three font and two image loads make up the 12 commands of
    // the prologue.
    for (int i = 0; i < 7; ++i)
        expected.push_back("define-font");
    ASSERT_GE(output.commands.size(), prologue_length);
    EXPECT_EQ(lines(std::vector<Node>(output.commands.begin(), output.commands.begin() + prologue_length)), expected);

    // The same commands, attribute by attribute, as the painter tests use them.
    std::string prologue(standard_prologue);
    // Newlines are removed so that the reference has no text nodes. The length given to the parser
    // adds 7 for the 3 characters of "<c>" and the 4 of "</c>".
    std::erase(prologue, '\n');
    kv::XmlDocPtr reference(xmlReadMemory(("<c>" + prologue + "</c>").c_str(), static_cast<int>(prologue.size() + 7),
                                          "prologue.xml", nullptr, XML_PARSE_NONET));
    ASSERT_TRUE(reference);
    Node wanted = read_node(xmlDocGetRootElement(reference.get()));
    ASSERT_EQ(wanted.children.size(), prologue_length);
    for (size_t i = 0; i < prologue_length; ++i) {
        SCOPED_TRACE(i);
        // Only names and attributes are compared; the prologue commands carry no text to compare.
        EXPECT_EQ(output.commands[i].name, wanted.children[i].name);
        EXPECT_EQ(output.commands[i].attributes, wanted.children[i].attributes);
    }
}

TEST_F(MarkupXsl, TitleIsTheIdentifierElseTheReportTypeElseAFixedText)
{
    // Each case gives identifier, report type and expected title. An empty identifier falls
    // through to the report type, and when both are empty the fixed text is used.
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> report_type;
        const char* title;
    } const cases[] = {
        {"INV 1024", "Condition", "INV 1024"},
        {{}, "Condition", "Condition"},
        {{}, {}, "Kavelstrom report"},
        // An empty text would leave the PDF without a title.
        {"", "", "Kavelstrom report"},
        {"", "Loan", "Loan"},
    };
    for (const Case& c : cases) {
        Model model;
        model.identifier = c.identifier;
        model.report_type = c.report_type;
        SCOPED_TRACE(c.title);
        EXPECT_EQ(transform(model).title, c.title);
    }
}

TEST_F(MarkupXsl, FooterHoldsTheFooterTextTheIdentifierAndThePageNumber)
{
    struct Case {
        const char* name;
        std::optional<std::string> footer;
        std::optional<std::string> identifier;
        bool page_numbers;
        const char* language;
        std::vector<std::string> box;  // empty: no footer
    } const cases[] = {
        {"nothing", {}, {}, false, "en-uk", {}},
        {"footer text", "Printed with care", {}, false, "en-uk", {"paragraph/footer: Printed with care"}},
        {"identifier", {}, "INV 7", false, "en-uk", {"vertical-margin", "paragraph/footer: INV 7"}},
        {"page numbers", {}, {}, true, "en-uk", {"vertical-margin", "paragraph/footer: Page {page}"}},
        {"both", {}, "INV 7", true, "en-uk", {"vertical-margin", "paragraph/footer: INV 7    Page {page}"}},
        {"all, Swedish", "Tryckt", "INV 7", true, "sv",
         {"paragraph/footer: Tryckt", "vertical-margin", "paragraph/footer: INV 7    Sida {page}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.footer_text = c.footer;
        model.identifier = c.identifier;
        model.page_numbers = c.page_numbers;
        model.language = c.language;
        Output output = transform(model);
        ASSERT_GT(output.commands.size(), prologue_length);
        const Node& group = output.furniture();
        ASSERT_EQ(group.name, "on-every-page");
        // Without any footer content, the furniture is a single page-margins with 15mm at the
        // bottom.
        if (c.box.empty()) {
            ASSERT_EQ(lines(group.children), std::vector<std::string>{"page-margins"});
            EXPECT_EQ(group.child(0).attributes, (std::map<std::string, std::string>{
                                                     {"top", "15mm"}, {"left", "20mm"}, {"right", "20mm"}, {"bottom", "15mm"}}));
            continue;
        }
        // With a footer, the first page-margins uses 10mm at the bottom, the footer box follows,
        // and then a page-margins that sets only the bottom, to 10mm.
        ASSERT_EQ(lines(group.children), (std::vector<std::string>{"page-margins", "box", "page-margins"}));
        EXPECT_EQ(group.child(0).attributes, (std::map<std::string, std::string>{
                                                 {"top", "15mm"}, {"left", "20mm"}, {"right", "20mm"}, {"bottom", "10mm"}}));
        const Node& box = group.child(1);
        EXPECT_EQ(box.attributes,
                  (std::map<std::string, std::string>{{"alignment", "bottom left"}, {"trim-top-margin", "true"}}));
        EXPECT_EQ(lines(box.children), c.box);
        // Footer paragraphs are centred, and every other command in the box, the vertical margin,
        // is 1.5mm.
        for (const Node& command : box.children) {
            if (command.name == "paragraph")
                EXPECT_EQ(command.attribute("type-alignment"), "centered");
            else
                EXPECT_EQ(command.attribute("size"), "1.5mm");
        }
        EXPECT_EQ(group.child(2).attributes, (std::map<std::string, std::string>{{"bottom", "10mm"}}));
    }
}

// ---- Logo and title ----

TEST_F(MarkupXsl, LogoIsLoadedOnceAndPlacedOnTheTextPageAndEveryViewPage)
{
    // For each of the five placements, the logo is loaded once at the start of the body and placed
    // three times: on the text page and on each of the two view pages.
    for (const char* placement : {"align left", "align right", "centered", "float left", "float right"}) {
        SCOPED_TRACE(placement);
        Model model;
        model.logo = Logo{placement, {}, "logo.svg", "resources", "image/svg+xml"};
        model.pages = {view_page(0, "Front"), view_page(1, "Back")};
        Output output = transform(model);
        std::vector<Node> body = output.body();
        ASSERT_GE(body.size(), 2u);
        EXPECT_EQ(body[0].name, "load-image-file");
        EXPECT_EQ(body[0].attributes, (std::map<std::string, std::string>{{"id", "logo"},
                                                                             {"file-name", "logo.svg"},
                                                                             {"source", "resources"},
                                                                             {"type", "image/svg+xml"}}));
        std::vector<const Node*> images = find_all(body, "image");
        ASSERT_EQ(images.size(), 3u);
        // The text page's image must be the command right after the load, compared by address
        // within body.
        EXPECT_EQ(&body[1], images[0]) << "the text page's logo comes first";
        // Default sizes: a height of 24.578125 on the text page and 20.109375 on view pages. The
        // bottom and float margins are the same on both.
        const std::map<std::string, std::string> text_page = {{"image", "logo"},
                                                              {"alignment", placement},
                                                              {"bottom-margin", "24.363282pt"},
                                                              {"float-margin", "24.363282pt"},
                                                              {"height", "24.578125"}};
        EXPECT_EQ(images[0]->attributes, text_page);
        std::map<std::string, std::string> view_page = text_page;
        view_page["height"] = "20.109375";
        EXPECT_EQ(images[1]->attributes, view_page);
        EXPECT_EQ(images[2]->attributes, view_page);
        EXPECT_EQ(find_all(body, "load-image-file").size(), 1u);
        EXPECT_EQ(find_all(body, "error").size(), 0u);
    }
}

TEST_F(MarkupXsl, LogoSizesOfTheLayoutApplyPerPageKind)
{
    Model model;
    model.logo = Logo{"align right",
                      {{"width-on-text-page", "120"},
                       {"height-on-text-page", "40"},
                       {"width-on-view-page", "90"},
                       {"height-on-view-page", "30"}},
                      "brand.png",
                      "layout",
                      "image/png"};
    model.pages = {view_page(0, "Front")};
    std::vector<Node> body = transform(model).body();
    EXPECT_EQ(body.at(0).attribute("file-name"), "brand.png");
    EXPECT_EQ(body.at(0).attribute("source"), "layout");
    EXPECT_EQ(body.at(0).attribute("type"), "image/png");
    std::vector<const Node*> images = find_all(body, "image");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->attribute("width"), "120");
    EXPECT_EQ(images[0]->attribute("height"), "40");
    EXPECT_EQ(images[1]->attribute("width"), "90");
    EXPECT_EQ(images[1]->attribute("height"), "30");

    // Only a height: no width, so the image keeps its aspect ratio.
    model.logo->sizes = {{"height-on-text-page", "40"}};
    body = transform(model).body();
    images = find_all(body, "image");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->attribute("width"), "<none>");
    EXPECT_EQ(images[0]->attribute("height"), "40");
    EXPECT_EQ(images[1]->attribute("width"), "<none>");
    EXPECT_EQ(images[1]->attribute("height"), "20.109375");
}

TEST_F(MarkupXsl, IllegalLogoPlacementIsALayoutError)
{
    Model model;
    model.logo = Logo{"diagonal", {}, "logo.svg", "resources", "image/svg+xml"};
    // The image itself then fails to parse; the painter reports the first
    // failure, the error command.
    std::vector<Node> body = transform(model, {"image: Invalid alignment: diagonal"}).body();
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(lines(body, 0)[0], "error: Illegal logo placement: diagonal");
    EXPECT_EQ(body[1].name, "load-image-file");
    EXPECT_EQ(body[2].name, "image");
}

TEST_F(MarkupXsl, WithoutALogoNothingIsLoadedOrPlaced)
{
    Model model;
    model.pages = {view_page(0, "Front")};
    // The model is tried both with an empty simple-data element and with none at all.
    Output with_simple_data = transform(model);
    model.simple_data = false;
    Output without = transform(model);
    for (const Output* output : {&with_simple_data, &without}) {
        EXPECT_EQ(find_all(output->body(), "image").size(), 0u);
        EXPECT_EQ(find_all(output->body(), "load-image-file").size(), 0u);
    }
}

TEST_F(MarkupXsl, TitleShowsTheIdentifierOverTheReportType)
{
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> report_type;
        std::vector<std::string> commands;
    } const cases[] = {
        {"INV 1024", "Condition",
         {"paragraph/document header: INV 1024", "blank-line-margin/regular text", "paragraph/regular text: Condition"}},
        {"INV 1024", {}, {"paragraph/document header: INV 1024"}},
        {{}, "Condition", {"paragraph/document header: Condition"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.empty() ? "none" : c.commands[0]);
        Model model;
        model.identifier = c.identifier;
        model.report_type = c.report_type;
        EXPECT_EQ(lines(transform(model).body()), c.commands);
    }
}

// ---- Text sheet ----

TEST_F(MarkupXsl, TextSheetBlocksBecomeTablesWithCheckboxRuns)
{
    Model model;
    // The second basic-data block has no header. The model covers a checkbox run broken by text
    // fields, a block with no rows, a headerless segment whose row has an empty header, and a
    // segment with no blocks.
    model.basic_data = block("Object", row("Title", text_field("Vase")) + row("Maker")) +
                       block({}, row("Date", text_field("1901")));
    model.segments =
        segment("Condition",
                block("Surface", row("State", checkbox_field("Cracked", true) + checkbox_field("Dirty", false) +
                                                  text_field("See notes") + checkbox_field("Stable", false) +
                                                  text_field("a") + text_field("b"))) +
                    block("Only a header")) +
        segment({}, block({}, row("", checkbox_field("Yes", true)))) + segment("Empty segment");
    std::vector<Node> body = transform(model).body();
    // Each segment, including the basic data, opens with two blank lines and clear-floats. A block
    // with a header is a keep-with-next followed by its table; a headerless block is its table
    // alone. Each block ends with clear-keep-with-nexts, and later blocks in a segment get a blank
    // line first. Segments other than the basic data close with one more clear-keep-with-nexts.
    const std::vector<std::string> expected = {
        // basic data
        "blank-line-margin/regular text", "blank-line-margin/regular text", "clear-floats",
        "keep-with-next", "table", "clear-keep-with-nexts",
        "blank-line-margin/regular text", "table", "clear-keep-with-nexts",
        // "Condition"
        "blank-line-margin/regular text", "blank-line-margin/regular text", "clear-floats",
        "keep-with-next",
        "keep-with-next", "table", "clear-keep-with-nexts",
        "blank-line-margin/regular text", "keep-with-next", "clear-keep-with-nexts",
        "clear-keep-with-nexts",
        // the segment without a header
        "blank-line-margin/regular text", "blank-line-margin/regular text", "clear-floats",
        "table", "clear-keep-with-nexts",
        "clear-keep-with-nexts",
        // "Empty segment"
        "blank-line-margin/regular text", "blank-line-margin/regular text", "clear-floats",
        "keep-with-next",
        "clear-keep-with-nexts",
    };
    ASSERT_EQ(lines(body), expected);

    // Headings: block headers with a margin before their rows, segment
    // headers with a blank line before their blocks.
    EXPECT_EQ(lines(body[3].children), (std::vector<std::string>{"paragraph/block header: Object", "vertical-margin"}));
    // Indices count within the expected list above: 3 is the Object heading, 12 the Condition
    // heading, 17 the row-less block and 29 the empty segment.
    EXPECT_EQ(body[3].child(1).attribute("size"), "2.5mm");
    EXPECT_EQ(lines(body[12].children),
              (std::vector<std::string>{"paragraph/large header: Condition", "blank-line-margin/regular text"}));
    EXPECT_EQ(lines(body[17].children), std::vector<std::string>{"paragraph/block header: Only a header"});
    EXPECT_EQ(lines(body[29].children), std::vector<std::string>{"paragraph/large header: Empty segment"});

    // Tables: row headers, then text fields and one group per checkbox run.
    EXPECT_EQ(table_rows(body[4]), (std::vector<std::string>{"Title = Vase", "Maker ="}));
    EXPECT_EQ(table_rows(body[7]), std::vector<std::string>{"Date = 1901"});
    // A text field ends a checkbox run, so "Stable" after "See notes" starts a second group.
    EXPECT_EQ(table_rows(body[14]),
              std::vector<std::string>{"State = | [x] Cracked [ ] Dirty See notes | [ ] Stable a b"});
    EXPECT_EQ(table_rows(body[23]), std::vector<std::string>{" = | [x] Yes"});

    const Node& table = body[14];
    EXPECT_EQ(table.attributes, (std::map<std::string, std::string>{{"line-width", "0.2mm"}}));
    const Node& header_cell = table.child(0).child(0);
    const Node& field_cell = table.child(0).child(1);
    const std::map<std::string, std::string> paddings = {
        {"top-padding", "2.5mm"}, {"left-padding", "2.5mm"}, {"right-padding", "2.5mm"}, {"bottom-padding", "2.5mm"}};
    EXPECT_EQ(header_cell.attributes, paddings);
    EXPECT_EQ(line(header_cell.child(0)), "text-field/row header: State");
    // The field cell has the same four 2.5mm paddings as the header cell, plus a 2.5mm field
    // margin.
    std::map<std::string, std::string> field_attributes = paddings;
    field_attributes["field-margin"] = "2.5mm";
    EXPECT_EQ(field_cell.attributes, field_attributes);
    EXPECT_EQ(lines(field_cell.children),
              (std::vector<std::string>{"checkbox-group/regular text", "text-field/regular text: See notes",
                                        "checkbox-group/regular text", "text-field/regular text: a",
                                        "text-field/regular text: b"}));
    // Each checkbox symbol is 9 by 9.
    EXPECT_EQ(field_cell.child(0).attributes,
              (std::map<std::string, std::string>{
                  {"font", "regular text"}, {"symbol-width", "9"}, {"symbol-height", "9"}}));
}

// ---- Legend and comments on the text page ----

TEST_F(MarkupXsl, LegendListsCodesAndDescriptions)
{
    Model model;
    // "&" is escaped in the model and comes back as plain text after libxml parses the output.
    model.legend = Legend{{"A", "Crack"}, {"B2", "Stain & dust"}};
    std::vector<Node> body = transform(model).body();
    ASSERT_EQ(lines(body), (std::vector<std::string>{"blank-line-margin/regular text", "blank-line-margin/regular text",
                                                     "clear-floats", "keep-with-next", "multi-column-list/regular text"}));
    EXPECT_EQ(lines(body[3].children),
              (std::vector<std::string>{"paragraph/large header: Remark codes", "blank-line-margin/regular text"}));
    EXPECT_EQ(lines(body[4].children),
              (std::vector<std::string>{"list-item: A. Crack", "list-item: B2. Stain & dust"}));
}

TEST_F(MarkupXsl, TextPageCommentsHeadingNamesTheKindsThatHaveComments)
{
    struct Case {
        const char* name;
        std::vector<Item> items;
        const char* english;
        const char* swedish;
        std::vector<std::string> rows;
    } const cases[] = {
        {"both",
         {mark("1", "Crack at the rim"), closeup("2", "Detail"), mark("3"), mark("4", {}, "Repaired")},
         "Comments on marks and close-ups",
         "Kommentarer till markeringar och närbilder",
         {"1 = Crack at the rim", "2 = Detail", "4 = Repaired"}},
        {"close-ups", {mark("1"), closeup("2", "Detail")}, "Comments on close-ups", "Kommentarer till närbilder",
         {"2 = Detail"}},
        {"marks",
         {closeup("1"), mark("M2", "Old", "Gone")},
         "Comments on marks",
         "Kommentarer till markeringar",
         {"M2 = Old Gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* language : {"en-uk", "sv"}) {
            Model model;
            model.language = language;
            model.comments = Comments{true, c.items};
            std::vector<Node> body = transform(model).body();
            ASSERT_EQ(lines(body), (std::vector<std::string>{"blank-line-margin/regular text",
                                                             "blank-line-margin/regular text", "clear-floats",
                                                             "keep-with-next", "table"}));
            std::string heading = std::string("paragraph/large header: ") +
                                  (std::string(language) == "sv" ? c.swedish : c.english);
            EXPECT_EQ(lines(body[3].children),
                      (std::vector<std::string>{heading, "blank-line-margin/regular text"}));
            EXPECT_EQ(table_rows(body[4]), c.rows);
            // rfind with position 0 is a starts-with check: comment ids use the regular text font,
            // not the row header font.
            EXPECT_EQ(line(body[4].child(0).child(0).child(0)).rfind("text-field/regular text: ", 0), 0u);
        }
    }
}

TEST_F(MarkupXsl, TextPageCommentsNeedShowCommentsAndAComment)
{
    Model model;
    // Hidden comments give an empty body, and so do shown comments when no item has one.
    model.comments = Comments{false, {mark("1", "Crack")}};
    EXPECT_TRUE(transform(model).body().empty());
    model.comments = Comments{true, {mark("1"), closeup("2")}};
    EXPECT_TRUE(transform(model).body().empty());
}

// ---- View pages ----

TEST_F(MarkupXsl, ViewPageDrawsTheViewWithRoomForItsComments)
{
    Model model;
    // The page has view image 3, a comment, a one-remark legend and three items, of which mark 5
    // has no comment.
    model.pages = {view_page(3, "Front", "Seen from the door", {}, Legend{{"A", "Crack"}},
                            Comments{true, {mark("1", "Crack", "Mended"), closeup("2", "Rim"), mark("5")}})};
    std::vector<Node> body = transform(model).body();
    const std::vector<std::string> expected = {
        "page-break",
        "paragraph/view header: Front",
        "blank-line-margin/regular text",
        "paragraph/regular text: Seen from the door",
        "blank-line-margin/regular text",
        "blank-line-margin/regular text",
        "clear-floats",
        "multi-column-list/regular text",
        "blank-line-margin/regular text",
        "blank-line-margin/regular text",
        "squeeze",
        "blank-line-margin/regular text",
        "blank-line-margin/regular text",
        "keep-with-next",
        "table",
    };
    ASSERT_EQ(lines(body), expected);
    EXPECT_EQ(lines(body[7].children), std::vector<std::string>{"list-item: A. Crack"});

    // The view image is drawn inside the squeeze, whose reserve holds the room the comments block
    // below it needs.
    const Node& squeeze = body[10];
    ASSERT_EQ(lines(squeeze.children), (std::vector<std::string>{"draw", "reserve-room-for"}));
    EXPECT_EQ(lines(squeeze.child(0).children), std::vector<std::string>{"view-image"});
    EXPECT_EQ(squeeze.child(0).child(0).attribute("view-image"), "3");
    // The reserve: the comments block cut to its first row, without its comment.
    const Node& reserve = squeeze.child(1);
    ASSERT_EQ(lines(reserve.children),
              (std::vector<std::string>{"blank-line-margin/regular text", "blank-line-margin/regular text",
                                        "keep-with-next", "table"}));
    // The reserve table keeps only the first row's id. Its field cell is empty but has the same
    // field margin, so the room reserved is at least a heading and one row.
    EXPECT_EQ(table_rows(reserve.child(3)), std::vector<std::string>{"1 ="});
    EXPECT_TRUE(reserve.child(3).child(0).child(1).children.empty());
    EXPECT_EQ(reserve.child(3).child(0).child(1).attribute("field-margin"), "2.5mm");

    const std::vector<std::string> heading = {"paragraph/regular text: * Comments on marks and close-ups:",
                                              "vertical-margin"};
    EXPECT_EQ(lines(reserve.child(2).children), heading);
    EXPECT_EQ(lines(body[13].children), heading);
    EXPECT_EQ(body[13].child(1).attribute("size"), "2.5mm");
    // Mark 5 has no comment and is missing from the full table, while its removal comment joins
    // mark 1's comment.
    EXPECT_EQ(table_rows(body[14]), (std::vector<std::string>{"1 = Crack Mended", "2 = Rim"}));
}

TEST_F(MarkupXsl, ViewPageHeadings)
{
    // An empty name is treated like a missing one. On a close-up page the heading names the view
    // and the close-up, and the close-up's comment replaces the view's.
    struct Case {
        const char* name;
        ViewPage page;
        std::vector<std::string> heading;
    } const cases[] = {
        {"named", view_page(0, "Front"), {"paragraph/view header: Front"}},
        {"comment only", view_page(0, {}, "From above"), {"paragraph/regular text: From above"}},
        {"empty name", view_page(0, "", "From above"), {"paragraph/regular text: From above"}},
        {"nothing", view_page(0), {}},
        {"close-up", view_page(4, "Front", "View comment", closeup("C7", "The foot")),
         {"paragraph/view header: Front: Close-up C7", "blank-line-margin/regular text",
          "paragraph/regular text: The foot"}},
        {"close-up of an unnamed view", view_page(4, {}, {}, closeup("12")), {"paragraph/view header: Close-up 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.pages = {c.page};
        std::vector<std::string> expected = {"page-break"};
        expected.insert(expected.end(), c.heading.begin(), c.heading.end());
        expected.insert(expected.end(), {"blank-line-margin/regular text", "blank-line-margin/regular text",
                                         "clear-floats", "squeeze"});
        std::vector<Node> body = transform(model).body();
        EXPECT_EQ(lines(body), expected);
        ASSERT_FALSE(body.empty());
        // With no comments on the page, the reserve part of the squeeze is empty.
        EXPECT_TRUE(body.back().child(1).children.empty()) << "nothing to reserve room for";
    }
}

// A mark with only a removal comment still counts as a commented mark.
TEST_F(MarkupXsl, ViewPageWithoutShowCommentsPointsToTheTextPage)
{
    struct Case {
        std::vector<Item> items;
        const char* english;
        const char* swedish;
    } const cases[] = {
        {{mark("1", "Crack"), closeup("2", "Rim")}, "* See text page for comments on marks and close-ups.",
         "* Se textsida för kommentarer till markeringar och närbilder."},
        {{mark("1"), closeup("2", "Rim")}, "* See text page for comments on close-ups.",
         "* Se textsida för kommentarer till närbilder."},
        {{mark("1", {}, "Removed")}, "* See text page for comments on marks.",
         "* Se textsida för kommentarer till markeringar."},
    };
    for (const Case& c : cases) {
        for (const char* language : {"en-uk", "sv"}) {
            const bool swedish = std::string(language) == "sv";
            SCOPED_TRACE(swedish ? c.swedish : c.english);
            Model model;
            model.language = language;
            model.pages = {view_page(0, "Front", {}, {}, {}, Comments{false, c.items})};
            std::vector<Node> body = transform(model).body();
            const std::vector<std::string> block = {"blank-line-margin/regular text", "blank-line-margin/regular text",
                                                    std::string("paragraph/regular text: ") +
                                                        (swedish ? c.swedish : c.english)};
            ASSERT_GE(body.size(), 3u);
            // The pointer to the text page ends the body and also fills the squeeze's reserve, so
            // room is kept for it below the image.
            EXPECT_EQ(lines(body, body.size() - 3), block);
            const std::vector<const Node*> squeezes = find_all(body, "squeeze");
            ASSERT_EQ(squeezes.size(), 1u);
            EXPECT_EQ(lines(squeezes[0]->child(1).children), block);
        }
    }
}

TEST_F(MarkupXsl, ViewPageWithoutCommentsHasNoCommentsBlock)
{
    Model model;
    model.pages = {view_page(0, "Front", {}, {}, {}, Comments{true, {mark("1"), closeup("2")}})};
    std::vector<Node> body = transform(model).body();
    ASSERT_FALSE(body.empty());
    // Items without comments leave no block after the squeeze and an empty reserve.
    EXPECT_EQ(body.back().name, "squeeze");
    EXPECT_TRUE(body.back().child(1).children.empty());
}

TEST_F(MarkupXsl, SwedishLayoutTextsAndAnUnknownLanguageGivesNone)
{
    Model model;
    model.language = "sv";
    model.legend = Legend{{"A", "Spricka"}};
    model.comments = Comments{true, {mark("1", "Spricka i kanten")}};
    model.pages = {view_page(0, "Framsida", {}, closeup("2"))};
    std::vector<Node> body = transform(model).body();
    std::vector<std::string> texts;
    for (const Node* paragraph : find_all(body, "paragraph"))
        texts.push_back(paragraph->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Anmärkningskoder", "Kommentarer till markeringar",
                                               "Framsida: Närbild 2"}));

    model.language = "de";
    texts.clear();
    body = transform(model).body();
    for (const Node* paragraph : find_all(body, "paragraph"))
        texts.push_back(paragraph->text);
    // With an unknown language the layout texts are empty: the two headings are blank, and the
    // close-up heading keeps only its punctuation, spaces and id.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "Framsida:  2"}));
}

// ---- Painting ----

// A report of every kind of content, painted to PDF, its pages rasterised.
TEST_F(MarkupXsl, AReportPaintsToPdf)
{
    Model model;
    model.identifier = "INV 1024";
    model.report_type = "Condition";
    model.page_numbers = true;
    model.footer_text = "Printed with Kavelstrom";
    model.logo = Logo{"float right", {}, "logo.svg", "resources", "image/svg+xml"};
    model.basic_data = block("Object", row("Title", text_field("Blue vase")) + row("Maker", text_field("Unknown")));
    model.segments = segment(
        "Condition", block("Surface", row("State", checkbox_field("Cracked", true) + checkbox_field("Dirty", false) +
                                                       text_field("Hairline crack along the rim.") +
                                                       checkbox_field("Stable", true))));
    model.legend = Legend{{"A", "Crack"}, {"B", "Stain"}};
    model.comments = Comments{true, {mark("1", "Crack at the rim", "Mended in 2020"), closeup("2", "Foot detail")}};
    model.pages = {
        view_page(0, "Front", "Seen from the door", {}, Legend{{"A", "Crack"}},
                 Comments{true, {mark("1", "Crack at the rim", "Mended in 2020"), closeup("2", "Foot detail")}}),
        view_page(1, "Front", {}, closeup("2", "Foot detail"), {}, Comments{false, {mark("1", "Crack at the rim")}}),
    };
    Output output = transform(model);
    // Two view images, one per view page. The test renderer logs the configuration index of each
    // view image it drew, in order.
    ASSERT_EQ(pdf(output.xml, {.view_images = 2}), "");
    EXPECT_EQ(test_renderer_log().config_indices, (std::vector<int>{0, 1}));

    std::map<std::string, std::string> info = pdf_info(path_);
    EXPECT_EQ(info["Title"], "INV 1024");
    EXPECT_EQ(info["Pages"], "3");
    const std::string text = pdf_text(path_);
    for (const char* expected : {"INV 1024", "Condition", "Blue vase", "Cracked", "Dirty", "Remark codes", "A. Crack",
                                 "Comments on marks and close-ups", "Mended in 2020", "Front", "Seen from the door",
                                 "* Comments on marks and close-ups:", "Front: Close-up 2",
                                 "* See text page for comments on marks.", "Printed with Kavelstrom",
                                 "INV 1024 Page 3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    // Every page carries the footer near its bottom edge, below the body.
    std::vector<PdfWord> words = pdf_words(path_);
    int footers = 0;
    for (const PdfWord& word : words) {
        if (word.text == "Printed") {
            ++footers;
            // 30mm is about 85.04 points, so each footer word must start below 842 - 85.04 =
            // 756.96 points from the top of an A4 page.
            EXPECT_GT(word.y_min, 842.0 - 30 * 2.834645669291339);
        }
    }
    EXPECT_EQ(footers, 3);
    // The view image of a view page sits between its heading and its comments.
    const PdfWord heading = find_word(words, "door");
    const PdfWord comments = find_word(words, "*");
    EXPECT_EQ(heading.page, 2);
    EXPECT_EQ(comments.page, 2);
    // More than 200 points between the end of the view comment and the comments heading on page 2
    // leaves room for the drawn view image.
    EXPECT_GT(comments.y_min - heading.y_max, 200.0) << "room for the view image";

    // The pages rasterise.
    const std::string prefix = dir_.file("page");
    // pdftoppm writes one PNG per page at 50 dpi, named with the prefix, a dash and the page
    // number; all three pages must be there.
    run_program({"pdftoppm", "-png", "-r", "50", path_, prefix});
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(file_exists(prefix + "-" + std::to_string(page) + ".png")) << page;
}

}  // namespace
