// The text-sheet editor on a display: what its drawing records, which menu
// a click opens, the row highlight while a row's menu runs and the
// vertical scrolling.

#include "templates_manager/text_sheet_editor.h"

#include "gui/langstr_window_script.h"
#include "model/template.h"
#include "support/dialog_seams.h"
#include "templates_manager_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::add_block;
using kvtest::add_row;
using kvtest::new_segment;

// A template whose report type "RT" has segment "S" with block "B" of rows
// "R1" and "R2", and whose basic data has block "D" with row "DR"; an
// editor in a scrolled window of a 400 x 300 window.
class TextSheetEditorTest : public kvtest::TemplatesManagerTest {
protected:
    // Builds the model before any editor exists, so a test can still add to it before show_editor
    // draws it.
    void SetUpGtk() override
    {
        TemplatesManagerTest::SetUpGtk();
        report_type = kv_template_report_type_new(nullptr);
        report_type->name = kvtest::fi("RT");
        kv_template_add_report_type(templ.get(), report_type);
        segment = add_segment(report_type, "S");
        block = add_block(segment, "B");
        // Kept in sheet order, so rows[0] is drawn above rows[1] and rows[1] is the lowest element
        // of the report type's sheet.
        rows = {add_row(block, "R1"), add_row(block, "R2")};
        // Gives the basic-data sheet a block with one row, which the basic-data test clicks.
        add_row(add_block(templ->basic_data_segment, "D"), "DR");
    }

    static KvTextSheetSegment* add_segment(KvTemplateReportType* type, const char* header)
    {
        // The unique owner is released because the report type holds the segment once it is added.
        KvTextSheetSegment* s = new_segment(header).release();
        kv_template_report_type_add_segment(type, s);
        return s;
    }

    // Shows the editor (report type or basic data) and waits for its first
    // drawing, which writes `drawn` (or NULL).
    GtkWidget* show_editor(KvTemplateReportType* type, const KvRectangle* drawn)
    {
        window = new_window();
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
        scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        // With no horizontal scrolling the editor is as wide as the window. The vertical bar is
        // always present.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        // A null type selects the basic-data editor. Both kinds take the same startup and
        // template.
        editor = type ? text_sheet_editor_new_for_report_type(&startup, templ.get(), type)
                      : text_sheet_editor_new_for_basic_data(&startup, templ.get());
        gtk_container_add(GTK_CONTAINER(scrolled), editor);
        gtk_container_add(GTK_CONTAINER(window), scrolled);
        gtk_widget_show_all(window);
        // The unary plus turns the captureless lambda into a plain function pointer that
        // G_CALLBACK can cast. It returns FALSE so the draw still reaches other handlers.
        auto count_draw = +[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return FALSE;
        };
        // The count only grows as the main loop runs and the editor draws, so the test waits for
        // the first draw rather than assuming it.
        g_signal_connect_after(editor, "draw", G_CALLBACK(count_draw), &draws);
        EXPECT_TRUE(kvtest::wait_until([this] { return draws > 0; }));
        // Callers pass the lowest element's rectangle, so a positive width shows the whole sheet
        // was laid out, not just begun.
        if (drawn) {
            EXPECT_GT(drawn->width, 0);
        }
        return editor;
    }

    static GdkEvent* button_event(GtkWidget* widget, int x, int y, guint button)
    {
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        // The event holds its own reference to the window because gdk_event_free drops one.
        event->button.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->button.send_event = TRUE;
        event->button.button = button;
        event->button.x = x;
        event->button.y = y;
        event->button.time = GDK_CURRENT_TIME;
        // A pointer device from the display's seat is set so that a menu popped up from this event
        // has a device to grab with.
        gdk_event_set_device(event,
                             gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk_window))));
        return event;
    }

    // A click as the user makes it: the menu it opens finds its event.
    void click(int x, int y)
    {
        GdkEvent* event = button_event(editor, x, y, 1);
        // gtk_main_do_event delivers it as the main loop would, making it the current event while
        // the editor's handler runs.
        gtk_main_do_event(event);
        gdk_event_free(event);
    }

    // Whether the editor handled a press of the button.
    bool handled(int x, int y, guint button)
    {
        GdkEvent* event = button_event(editor, x, y, button);
        // Called directly, gtk_widget_event returns TRUE only if a handler stopped the event,
        // which tells whether the editor took the press.
        const bool result = gtk_widget_event(editor, event);
        gdk_event_free(event);
        return result;
    }

    // Whether the editor, drawn afresh, paints most of the rectangle in the
    // highlight grey (a few pixels of text edges may have that grey too).
    bool highlighted(const KvRectangle& r) { return grey_pixels(r) > r.width * r.height / 2; }

    // Draws the editor afresh into an image surface of its allocated size and counts the
    // highlight-grey pixels inside r, clipped to the surface. For a 200 x 20 row, highlighted then
    // needs more than 2000 of them.
    int grey_pixels(const KvRectangle& r)
    {
        const int width = gtk_widget_get_allocated_width(editor);
        const int height = gtk_widget_get_allocated_height(editor);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(editor, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int count = 0;
        // Clamping keeps a rectangle that reaches outside the editor from reading past the
        // surface.
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); y++) {
            // Each RGB24 pixel is a 32-bit word whose top byte is unused, hence the mask before
            // comparing.
            const auto* line = reinterpret_cast<const guint32*>(data + y * stride);
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width); x++)
                count += (line[x] & 0xFFFFFF) == 0xE0E0E0;
        }
        cairo_surface_destroy(surface);
        return count;
    }

    static int middle_x(const KvRectangle& r) { return r.x + r.width / 2; }
    static int middle_y(const KvRectangle& r) { return r.y + r.height / 2; }

    kv::TemplatePtr templ{kv_template_new()};
    KvTemplateReportType* report_type = nullptr;
    KvTextSheetSegment* segment = nullptr;
    KvTextSheetBlock* block = nullptr;
    std::vector<KvTextSheetRow*> rows;
    GtkWidget* window = nullptr;
    GtkWidget* scrolled = nullptr;
    GtkWidget* editor = nullptr;
    // Labels of the menu a click opened, as answer_menu records them.
    std::vector<std::string> entries;
    // Count of finished draws of the editor, raised by the handler that show_editor connects.
    int draws = 0;
};

// The recorded rectangles run segment, block, first row, second row. Each starts at or below the
// bottom of the one before, and all lie within the editor's width.
TEST_F(TextSheetEditorTest, DrawingRecordsTheHitRectanglesTopDown)
{
    show_editor(report_type, &rows[1]->rectangle);
    EXPECT_EQ(text_sheet_editor_get_report_type(TEXT_SHEET_EDITOR(editor)), report_type);
    const int width = gtk_widget_get_allocated_width(editor);
    const KvRectangle* order[] = {&segment->rectangle, &block->rectangle, &rows[0]->rectangle, &rows[1]->rectangle};
    for (int n = 0; n < 4; n++) {
        EXPECT_GT(order[n]->height, 0) << n;
        EXPECT_GE(order[n]->x, 0) << n;
        EXPECT_LE(order[n]->x + order[n]->width, width) << n;
        if (n) {
            EXPECT_GE(order[n]->y, order[n - 1]->y + order[n - 1]->height) << n;
        }
    }
    // Below the "Add segments" line.
    EXPECT_GT(segment->rectangle.y, 30);
}

// Each click lands in the middle of a recorded rectangle. answer_menu with no choice only records
// the entries, and the first entry tells which element's menu opened.
TEST_F(TextSheetEditorTest, ClicksOpenTheMenuOfWhatWasHit)
{
    show_editor(report_type, &rows[1]->rectangle);
    struct Case {
        const char* name;
        const KvRectangle* rectangle;
        const char* first_entry;
    };
    const std::vector<Case> cases = {
        {"segment", &segment->rectangle, "Edit segment header"},
        {"block", &block->rectangle, "Edit block header"},
        {"row", &rows[0]->rectangle, "Edit row header"},
    };
    for (const Case& c : cases) {
        entries.clear();
        kvtest::answer_menu(&entries, nullptr);
        click(middle_x(*c.rectangle), middle_y(*c.rectangle));
        ASSERT_FALSE(entries.empty()) << c.name;
        EXPECT_EQ(entries[0], c.first_entry) << c.name;
    }
}

// With no segments, a press at y 100 finds nothing. A press near the right end of the top line
// opens the add menu, and choosing Add segment and answering the text window adds one segment.
TEST_F(TextSheetEditorTest, ReportTypeWithoutSegmentsShowsOnlyTheAddSegmentsLine)
{
    KvTemplateReportType* empty = kv_template_report_type_new(nullptr);
    kv_template_add_report_type(templ.get(), empty);
    show_editor(empty, nullptr);
    const int width = gtk_widget_get_allocated_width(editor);
    EXPECT_FALSE(handled(width / 2, 100, 1)) << "nothing below the line";

    kvtest::LangstrWindowSeen seen;
    kvtest::answer_menu(&entries, "Add segment");
    kvtest::answer_langstr_window(stack, "Uusi", &seen);
    // Forty pixels in from the right and twenty down lands on the Add segments line, which lies
    // above where the first segment would be drawn.
    click(width - 40, 20);
    EXPECT_EQ(entries, (std::vector<std::string>{"Add segment", "--", "Read one segment from a template",
                                                  "Read all segments of one report type from a template"}));
    ASSERT_EQ(kv::dlist::count(empty->segments_head), 1);
    // The redraw after the change draws the new segment.
    KvTextSheetSegment* added = empty->segments_head->next;
    EXPECT_TRUE(kvtest::wait_until([added] { return added->rectangle.width > 0; }));
}

// With no report type, the editor shows the basic data segment. Its header opens the block menu
// rather than a segment menu.
TEST_F(TextSheetEditorTest, BasicDataHeaderOpensTheBasicDataMenu)
{
    KvTextSheetSegment* basic = templ->basic_data_segment;
    show_editor(nullptr, &basic->rectangle);
    EXPECT_EQ(text_sheet_editor_get_report_type(TEXT_SHEET_EDITOR(editor)), nullptr);
    kvtest::answer_menu(&entries, nullptr);
    click(middle_x(basic->rectangle), middle_y(basic->rectangle));
    EXPECT_EQ(entries, (std::vector<std::string>{"Add block", "--", "Read one block from a template",
                                                  "Read all basic data blocks from a template"}));
    // The first row of the first block, reached past the list heads, is the DR row the fixture
    // added.
    KvTextSheetRow* row = basic->blocks_head->next->rows_head->next;
    kvtest::answer_menu(&entries, nullptr);
    click(middle_x(row->rectangle), middle_y(row->rectangle));
    EXPECT_EQ(entries.at(0), "Edit row header");
}

// A right or middle press on a row goes unhandled. So does a left press two pixels from the
// editor's left edge, beside the sheet.
TEST_F(TextSheetEditorTest, OnlyTheFirstButtonOnAnElementIsHandled)
{
    show_editor(report_type, &rows[1]->rectangle);
    const KvRectangle r = rows[0]->rectangle;
    EXPECT_FALSE(handled(middle_x(r), middle_y(r), 3));
    EXPECT_FALSE(handled(middle_x(r), middle_y(r), 2));
    EXPECT_FALSE(handled(2, middle_y(r), 1)) << "left of the sheet";
}

// The check runs inside call_when_menu_shown while the menu is up. Cancelling the menu there lets
// click return, after which the highlight must be gone.
TEST_F(TextSheetEditorTest, RowIsHighlightedWhileItsMenuRuns)
{
    show_editor(report_type, &rows[1]->rectangle);
    // A copy, so the area can still be checked after the row itself is deleted.
    const KvRectangle r = rows[1]->rectangle;
    EXPECT_FALSE(highlighted(r));
    bool while_open = false;
    bool other_row = true;
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        while_open = highlighted(r);
        other_row = highlighted(rows[0]->rectangle);
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    });
    click(middle_x(r), middle_y(r));
    EXPECT_TRUE(while_open);
    EXPECT_FALSE(other_row);
    EXPECT_FALSE(highlighted(r));

    // Also when the menu deleted the row.
    kvtest::MessageSeam messages;
    // The confirmation that deleting asks for is answered yes, so choosing Delete row really
    // removes R2 and leaves one row.
    messages.answer(GTK_RESPONSE_YES);
    kvtest::answer_menu(&entries, "Delete row");
    click(middle_x(r), middle_y(r));
    ASSERT_EQ(kv::dlist::count(block->rows_head), 1);
    EXPECT_FALSE(highlighted(r));
}

// Twelve extra segments, each of three one-row blocks, make the sheet over three pages tall. After
// scrolling to the end and deleting all but the first segment, the adjustment must shrink to one
// page with its value clamped to 0.
TEST_F(TextSheetEditorTest, ScrolledSheetIsClampedToItsNewEndWhenItShrinks)
{
    for (int n = 0; n < 12; n++) {
        KvTextSheetSegment* s = add_segment(report_type, "Lisa");
        for (int b = 0; b < 3; b++)
            add_row(add_block(s, "L"), "LR");
    }
    KvTextSheetSegment* last = report_type->segments_tail->prev;
    show_editor(report_type, &last->rectangle);
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(editor));
    // The scrolled window uses the editor's own adjustment, as the editor is scrollable itself.
    EXPECT_EQ(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)), v);
    ASSERT_TRUE(kvtest::wait_until([v] { return gtk_adjustment_get_upper(v) > 3 * gtk_adjustment_get_page_size(v); }));
    const double page = gtk_adjustment_get_page_size(v);
    EXPECT_EQ(page, gtk_widget_get_allocated_height(editor));
    const double long_upper = gtk_adjustment_get_upper(v);
    gtk_adjustment_set_value(v, long_upper - page);
    kvtest::flush_events();

    // Everything but the first segment goes, as the menu would delete it.
    while (report_type->segments_head->next != report_type->segments_tail->prev)
        kv_text_sheet_segment_destroy(report_type->segments_tail->prev);
    // The redraw is what lays the shrunken sheet out again and updates the adjustment, so one is
    // queued.
    gtk_widget_queue_draw(editor);
    ASSERT_TRUE(kvtest::wait_until([v, long_upper] { return gtk_adjustment_get_upper(v) < long_upper; }));
    EXPECT_EQ(gtk_adjustment_get_upper(v), page) << "the short sheet fits the page";
    EXPECT_EQ(gtk_adjustment_get_value(v), 0.0);
    // The clamped value draws the sheet from the top again.
    EXPECT_TRUE(kvtest::wait_until([this] { return segment->rectangle.y > 30; })) << segment->rectangle.y;
}

// Setting an adjustment replaces the editor's own and configures it at once, and a null one gets a
// fresh adjustment. The scroll policy is stored, and destroying the window must release the
// editor's hold on the test's adjustment.
TEST_F(TextSheetEditorTest, AdjustmentsAreReplacedAndPoliciesStored)
{
    show_editor(report_type, &rows[1]->rectangle);
    GtkAdjustment* own = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    // Sunk so the test owns exactly one reference, which the final ref count check compares
    // against.
    g_object_ref_sink(own);
    GtkAdjustment* old = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(editor));
    gtk_scrollable_set_vadjustment(GTK_SCROLLABLE(editor), own);
    EXPECT_EQ(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(editor)), own);
    EXPECT_NE(old, own);
    EXPECT_EQ(gtk_adjustment_get_page_size(own), gtk_widget_get_allocated_height(editor)) << "configured at once";
    // None gives a fresh one.
    gtk_scrollable_set_hadjustment(GTK_SCROLLABLE(editor), nullptr);
    GtkAdjustment* fresh = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(editor));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(gtk_adjustment_get_upper(fresh), gtk_widget_get_allocated_width(editor));
    gtk_scrollable_set_vscroll_policy(GTK_SCROLLABLE(editor), GTK_SCROLL_NATURAL);
    EXPECT_EQ(gtk_scrollable_get_vscroll_policy(GTK_SCROLLABLE(editor)), GTK_SCROLL_NATURAL);
    gtk_widget_destroy(window);
    // The editor let go of its reference and its handler.
    EXPECT_EQ(G_OBJECT(own)->ref_count, 1u);
    g_object_unref(own);
}

}  // namespace
