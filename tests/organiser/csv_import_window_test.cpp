/*
 * Tests CSV import against a real workspace fixture: the check with the workspace's templates, the
 * import window driven through GTK, object file creation, and the main window's import button.
 * SetUpGtk writes one valid template and one broken template file, loads the template list, and
 * makes a csv folder that holds the CSV and JPEG files. Window tests queue their inspections and
 * clicks with call_when_idle before calling csv_import_window_run, so they act on the window while
 * it runs. Results are then read back from the written object files and from the messages the
 * fixture records.
 */
#include "organiser/csv_import.h"
#include "organiser/csv_import_window.h"

#include "foundation/csv.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "model/object_file.h"
#include "model/object_file_bytes.h"
#include "model/object_file_io.h"
#include "model/template_builders.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "organiser/organiser_main_window.h"
#include "organiser_workspace_fixture.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::file_exists;
using kvtest::read_file;

using ObjectFilePtr = std::unique_ptr<KvObjectFile, decltype(&kv_object_file_destroy)>;

class CsvImportTest : public kvtest::OrganiserWorkspaceTest {
protected:
    void SetUpGtk() override
    {
        OrganiserWorkspaceTest::SetUpGtk();
        // basic data rows "Name" and "Material", each with one text field
        kv::TemplatePtr templ(kvtest::template_of(kvtest::english("T"), {},
                                                  {kvtest::report_type_of(kvtest::english("Cond"), {})}));
        // The basic data block has two rows. Name holds a checkbox and then a text field, and
        // Material holds only a text field, so an "en: Name" column has to land in the Name row's
        // text field and not in the checkbox.
        kv_text_sheet_segment_add_block(
            templ->basic_data_segment,
            kvtest::block_of(nullptr, {kvtest::row_of("Name", {kvtest::checkbox("c", 0), kvtest::text_field()}),
                                       kvtest::row_of("Material", {kvtest::text_field()})}));
        ASSERT_EQ(kv_template_io_write_to_file(templ.get(), template_path().c_str()), 1) << kv_error_get();
        // This file holds only an opening tag, so it does not load; it is the "broken" template in
        // the checks below.
        kvtest::write_file(std::string(workspace->templates_folder_path) + "/broken.template", "<template>");
        // The list is loaded after both files are written, so it sees t.template and
        // broken.template.
        templates.reset(kv_template_list_load(workspace));
        // JPEG names in the CSV are looked up in this folder, because check_lines passes it as the
        // CSV's folder.
        csv_folder = file("csv");
        std::filesystem::create_directory(csv_folder);
    }
    void TearDownGtk() override
    {
        templates.reset();
        OrganiserWorkspaceTest::TearDownGtk();
    }

    std::string template_path() const { return std::string(workspace->templates_folder_path) + "/t.template"; }

    // Uses the same '*'/'-' flattening as csv_import_test and copies the whole check to out so its
    // flags can be tested. Each call makes a fresh cache, so no template loaded by one call is
    // reused by the next.
    std::vector<std::string> check_lines(const char* csv, const char* chosen, CsvImportCheck* out = nullptr)
    {
        std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)> table(kv_csv_parse_string(csv),
                                                                          kv_csv_table_destroy);
        EXPECT_TRUE(table);
        kv_csv_validate(table.get());
        CsvTemplateCache cache;
        const CsvImportCheck check =
            csv_import_check(table.get(), csv_folder.c_str(), workspace, templates.get(), chosen, cache);
        std::vector<std::string> lines;
        for (const CsvImportMessage& m : check.messages)
            lines.push_back((m.heading ? "*" : "-") + m.text);
        if (out)
            *out = check;
        return lines;
    }

    // Always writes import.csv, so each call replaces the previous CSV.
    std::string write_csv(const char* text)
    {
        const std::string path = csv_folder + "/import.csv";
        kvtest::write_file(path, text);
        return path;
    }

    // The English text of the first text field of the basic-data row.
    std::string text_of(const char* id, const char* row_label)
    {
        ObjectFilePtr object_file(kv_object_file_io_read(workspace_path(id).c_str()), kv_object_file_destroy);
        EXPECT_TRUE(object_file) << kv_error_get();
        if (!object_file)
            return "<none>";
        KvTextSheetRow* row = csv_import_find_row(object_file->basic_data_segment, "en", row_label);
        if (!row)
            return "<no row>";
        KV_DLIST_FOR(field, row->fields_head) {
            if (field->type == KV_TEXT_SHEET_FIELD_TEXT)
                return kvtest::or_null(kv_langstr_get_string(field->value, "en", 0));
        }
        return "<no field>";
    }

    int image_count(const char* id)
    {
        ObjectFilePtr object_file(kv_object_file_io_read(workspace_path(id).c_str()), kv_object_file_destroy);
        // Returns -1 when the object file can't be read, so a missing file is never mistaken for
        // one with no images.
        return object_file ? kv::dlist::count(object_file->images_head) : -1;
    }

    GtkWidget* window() { return GTK_WIDGET(top()->window); }
    // Expects exactly one matching widget and returns nullptr when there is none.
    GtkWidget* only(const std::function<bool(GtkWidget*)>& test)
    {
        std::vector<GtkWidget*> found = kvtest::find_all(window(), test);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found[0];
    }
    std::string error_text()
    {
        // The window's single text view holds the problem list. The whole buffer is returned
        // without hidden characters.
        GtkTextBuffer* buffer =
            gtk_text_view_get_buffer(GTK_TEXT_VIEW(only([](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); })));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        return kvtest::take(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    }
    // gtk_widget_is_visible is true only when the button and all of its parents are shown.
    bool visible(const char* button_label)
    {
        return gtk_widget_is_visible(kvtest::button_labelled(window(), button_label));
    }

    kv::TemplateListPtr templates;
    std::string csv_folder;
};

TEST_F(CsvImportTest, TemplateColumnChecksTheRowsOfEachTemplate)
{
    CsvImportCheck check;
    // t.template has only the rows Name and Material. "en: Nope" is not among them, and "sv: Name"
    // names a language the row lacks, so both are listed.
    EXPECT_EQ(check_lines("Object ID,Template,en: Name,en: Nope,sv: Name\n1,t.template,x,y,z\n", nullptr),
              (std::vector<std::string>{"*Row(s) not in t.template:", "-en: Nope", "-sv: Name"}));
    // The broken file and the absent file fall under one heading, in record order.
    EXPECT_EQ(check_lines("Object ID,Template\n1,t.template\n2,broken.template\n3,none.template\n", nullptr),
              (std::vector<std::string>{"*Missing/broken template file(s) in workspace:", "-broken.template",
                                        "-none.template"}));
    // with the column the template chosen in the window is not used
    EXPECT_TRUE(
        check_lines("Object ID,Template,en: Material\n1, t.template ,x\n", "/no/such.template", &check).empty());
    // The field " t.template " is trimmed and accepted. The window's template is ignored, so its
    // nonexistent path causes no error.
    EXPECT_TRUE(check.can_create);
    EXPECT_FALSE(check.show_template_box);
    EXPECT_EQ(check.record_count, 1);
}

TEST_F(CsvImportTest, ChosenTemplateChecksItsRows)
{
    const char* csv = "Object ID,en: Name\n1,x\n2,y\n3,z\n";
    CsvImportCheck check;
    // With neither a chosen template nor a template column there are no messages, yet nothing can
    // be created until a template is picked in the box.
    EXPECT_TRUE(check_lines(csv, nullptr, &check).empty());
    EXPECT_TRUE(check.show_template_box);
    EXPECT_FALSE(check.can_create);
    EXPECT_TRUE(check_lines(csv, template_path().c_str(), &check).empty());
    EXPECT_TRUE(check.can_create);
    EXPECT_EQ(check.record_count, 3);
    const std::string broken = std::string(workspace->templates_folder_path) + "/broken.template";
    // A chosen template that fails to load gives one heading, and the box stays shown so another
    // template can be picked.
    EXPECT_EQ(check_lines(csv, broken.c_str(), &check), std::vector<std::string>{"*Error loading template file."});
    EXPECT_TRUE(check.show_template_box);
    EXPECT_EQ(check_lines("Object ID,en: Nope\n1,x\n", template_path().c_str()),
              (std::vector<std::string>{"*Row(s) not in selected template:", "-en: Nope"}));
}

TEST_F(CsvImportTest, ExistingObjectFileBlocksTheImport)
{
    // The existing file's ID is stored with a Latin-1 byte while the CSV spells the same ID in
    // UTF-8. The check still matches the two and lists the ID in UTF-8.
    kvtest::write_object_file(workspace_path("\xe5-2"), "\xe5-2");
    CsvImportCheck check;
    EXPECT_EQ(check_lines("Object ID\n1\n\xc3\xa5-2\n", template_path().c_str(), &check),
              (std::vector<std::string>{"*Object file(s) already exist in workspace:", "-\xc3\xa5-2"}));
    EXPECT_FALSE(check.can_create);
}

TEST_F(CsvImportTest, WindowCreatesThreeObjectFiles)
{
    // Two JPEGs of different sizes, both named in A-1's JPEG field.
    kvtest::write_file(csv_folder + "/p.jpg", kvtest::small_jpeg(6, 4));
    kvtest::write_file(csv_folder + "/q.jpg", kvtest::small_jpeg(3, 5));
    const std::string path = write_csv(
        "Object ID,en: Name,JPEG,en: Material\nA-1,Vase,\"p.jpg, q.jpg\",Clay\nA-2,  Big \t bowl  ,,\nA-3,,,\n");
    std::string label;
    bool create_before = true;
    bool create_after = false;
    // Before a template is picked, the create button keeps its count-free label and is hidden.
    // Choosing combo entry 0 shows it with the record count, which is 3 here.
    kvtest::call_when_idle([&] {
        create_before = visible("Create object files");
        gtk_combo_box_set_active(GTK_COMBO_BOX(only([](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); })), 0);
        create_after = visible("Create 3 object files");
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window(), "Create 3 object files")));
    });
    // Returns 1 once the create button has run.
    EXPECT_EQ(csv_import_window_run(stack, workspace, path.c_str()), 1);
    EXPECT_FALSE(create_before);
    EXPECT_TRUE(create_after);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(text_of("A-1", "Name"), "Vase");
    EXPECT_EQ(text_of("A-1", "Material"), "Clay");
    EXPECT_EQ(image_count("A-1"), 2);
    // The field "  Big \t bowl  " loses its outer blanks and its tab becomes a blank: "Big",
    // blank, blank from the tab, blank, "bowl" gives "Big   bowl".
    EXPECT_EQ(text_of("A-2", "Name"), "Big   bowl");
    EXPECT_EQ(image_count("A-2"), 0);
    // An empty Name field leaves the text field unset, so text_of returns the "<NULL>" marker.
    EXPECT_EQ(text_of("A-3", "Name"), "<NULL>");
    // Exactly three object files are written and nothing else.
    EXPECT_EQ(kvtest::folder_entries(workspace->documents_folder_path),
              (std::vector<std::string>{"A-1.kavelstrom", "A-2.kavelstrom", "A-3.kavelstrom"}));
}

TEST_F(CsvImportTest, WindowRefusesToOverwriteAFourthFile)
{
    const std::string existing = kvtest::write_object_file(workspace_path("A-4"), "A-4");
    const std::string path =
        write_csv("Object ID,Template\nA-1,t.template\nA-2,t.template\nA-3,t.template\nA-4,t.template\n");
    std::string text;
    bool heading_bold = false;
    bool gap_tiny = false;
    bool combo_box_shown = true;
    bool create_shown = true;
    // With a problem listed, the window is inspected and then closed through Close.
    kvtest::call_when_idle([&] {
        text = error_text();
        GtkTextBuffer* buffer =
            gtk_text_view_get_buffer(GTK_TEXT_VIEW(only([](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); })));
        GtkTextTagTable* tags = gtk_text_buffer_get_tag_table(buffer);
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, 0);
        // The heading's first character carries the "bold" tag.
        heading_bold = gtk_text_iter_has_tag(&at, gtk_text_tag_table_lookup(tags, "bold"));
        // Offsets count characters. The text ends ":\n\nA-4", so length minus 4 is the second
        // newline: the blank line between heading and item, which carries the "tiny" tag.
        gtk_text_buffer_get_iter_at_offset(buffer, &at, static_cast<int>(g_utf8_strlen(text.c_str(), -1)) - 4);
        gap_tiny = gtk_text_iter_has_tag(&at, gtk_text_tag_table_lookup(tags, "tiny"));
        // While problems are shown, the template combo box and the create button are both hidden.
        combo_box_shown = gtk_widget_is_visible(only([](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); }));
        create_shown = visible("Create object files");
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window(), "Close")));
    });
    // Closing without creating returns 0.
    EXPECT_EQ(csv_import_window_run(stack, workspace, path.c_str()), 0);
    EXPECT_EQ(text, "Object file(s) already exist in workspace:\n\nA-4");
    EXPECT_TRUE(heading_bold);
    EXPECT_TRUE(gap_tiny);
    EXPECT_FALSE(combo_box_shown);
    EXPECT_FALSE(create_shown);
    // A-4 keeps its bytes and no other file appears.
    EXPECT_EQ(read_file(workspace_path("A-4")), existing);
    EXPECT_EQ(kvtest::folder_entries(workspace->documents_folder_path), std::vector<std::string>{"A-4.kavelstrom"});
}

TEST_F(CsvImportTest, FileThatAppearsBeforeCreationIsNotOverwritten)
{
    std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)> table(
        kv_csv_parse_string("Object ID,JPEG\nA-1,\nA-2,\nA-3,missing.jpg\n"), kv_csv_table_destroy);
    const std::string existing = kvtest::write_object_file(workspace_path("A-2"), "A-2");
    kvtest::write_file(csv_folder + "/missing.jpg", "no JPEG");
    CsvTemplateCache cache;
    // Creation is called directly, without a check. A-2 appearing after the check, and a non-JPEG
    // file named missing.jpg, are met only here. Of the three records, A-1 and A-3 are created,
    // giving 2, and A-2 is skipped with a message.
    EXPECT_EQ(csv_import_create_object_files(stack, workspace, table.get(), csv_folder.c_str(), templates.get(),
                                             template_path().c_str(), cache),
              2);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "A file for A-2 already exists.");
    // rfind with position 0 tests for a prefix. The rest of the message is the image loader's
    // error detail.
    EXPECT_EQ(messages.messages[1].text.rfind("Invalid JPEG file for A-3:\n\n" + csv_folder + "/missing.jpg\n\n", 0),
              0u)
        << messages.messages[1].text;
    EXPECT_EQ(read_file(workspace_path("A-2")), existing);
    // A-3 is still created, but with no images after its JPEG fails.
    EXPECT_EQ(image_count("A-1"), 0);
    EXPECT_EQ(image_count("A-3"), 0);
    EXPECT_EQ(kvtest::folder_entries(workspace->documents_folder_path),
              (std::vector<std::string>{"A-1.kavelstrom", "A-2.kavelstrom", "A-3.kavelstrom"}));
}

TEST_F(CsvImportTest, UnreadableCsvFileIsTold)
{
    const std::string path = csv_folder + "/none.csv";
    // A CSV path that doesn't exist returns 0 with a single message whose text begins with the
    // path.
    EXPECT_EQ(csv_import_window_run(stack, workspace, path.c_str()), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text.rfind("Couldn't read the CSV file:\n\n" + path + "\n\n", 0), 0u)
        << messages.messages[0].text;
}

// Without a writer, reading a named pipe would wait for ever.
TEST_F(CsvImportTest, NamedPipesAreRefusedAtOnce)
{
    // The expected chain ends with the EINVAL message, which shows that the pipe is refused when
    // opened rather than waited on.
    const std::string refused = kvtest::errno_message("Cannot open file.", EINVAL);
    const std::string csv = csv_folder + "/pipe.csv";
    // The FIFO has no writer, so an attempt to read it would block.
    ASSERT_EQ(mkfifo(csv.c_str(), 0600), 0);
    EXPECT_EQ(csv_import_window_run(stack, workspace, csv.c_str()), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Couldn't read the CSV file:\n\n" + csv +
                                             "\n\nCannot read file.\n\nOpening input file failed.\n\n" + refused);

    const std::string jpeg = csv_folder + "/pipe.jpg";
    ASSERT_EQ(mkfifo(jpeg.c_str(), 0600), 0);
    std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)> table(
        kv_csv_parse_string("Object ID,JPEG\nA-1,pipe.jpg\n"), kv_csv_table_destroy);
    CsvTemplateCache cache;
    // A JPEG that is a pipe fails just as the CSV did, but the object file is still created
    // without images, giving 1.
    EXPECT_EQ(csv_import_create_object_files(stack, workspace, table.get(), csv_folder.c_str(), templates.get(),
                                             template_path().c_str(), cache),
              1);
    // Index 1, because the refused CSV above already recorded message 0.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text,
              "Error loading JPEG file for A-1:\n\n" + jpeg + "\n\nOpening input file failed.\n\n" + refused);
    EXPECT_EQ(image_count("A-1"), 0);
}

}  // namespace

namespace {

TEST_F(CsvImportTest, ImportButtonAsksForTheCsvFile)
{
    const std::string path = write_csv("Object ID,Template\nA-1,t.template\n");
    kvtest::FileDialogSeam files;
    OrganiserMainWindow main = {};
    // A cancelled open dialog creates nothing; the test expects exactly one dialog, of the open
    // kind, titled "Open CSV file".
    files.cancel();
    import_csv_callback(&main);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_OPEN);
    EXPECT_EQ(files.dialogs[0].title, "Open CSV file");
    EXPECT_TRUE(kvtest::folder_entries(workspace->documents_folder_path).empty());

    // This time the dialog returns the CSV. Its Template column lets the create button work
    // without choosing a template, so the idle click is all the window needs.
    files.answer(path);
    kvtest::call_when_idle(
        [&] { gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window(), "Create 1 object file"))); });
    import_csv_callback(&main);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(kvtest::folder_entries(workspace->documents_folder_path), std::vector<std::string>{"A-1.kavelstrom"});
}

}  // namespace
