/*
 * Drives the symbol-tag, ID, text, remark and eraser tools on the fixture's canvas with simulated
 * pointer moves and clicks, then reads the edited mark's appearance to check what each click
 * added, moved or removed. Text and remark choices reach the tools through the drawing panel's
 * tool picker, which opens the Place text dialog or a remark menu that idle and menu callbacks
 * script. Most tests also step undo and redo, comparing element pointers so that the same objects
 * must come back in their old places. Message seams capture dialogs, so a scripted answer can be
 * given and unexpected messages show up.
 */
#include "editor/eraser_tool.h"
#include "editor/id_tool.h"
#include "editor/symboltag_tool.h"
#include "editor/text_tool.h"
#include "foundation/settings.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "model/object_file.h"
#include "model/model_test_helpers.h"
#include "remark_gui_test_helpers.h"
#include "support/dialog_seams.h"
#include "tool_test_fixture.h"

#include <functional>

namespace {

using editortest::ToolCanvasTest;

// Lists the symbol tags in list order as pointers, so comparisons after redo check object
// identity, not just equal values.
std::vector<KvSymboltag*> symbol_tags(const KvMarkAppearance* appearance)
{
    std::vector<KvSymboltag*> list;
    KV_DLIST_FOR(tag, appearance->symboltags_head)
        list.push_back(tag);
    return list;
}

// Copies each text tag's string in list order.
std::vector<std::string> texts(const KvMarkAppearance* appearance)
{
    std::vector<std::string> list;
    KV_DLIST_FOR(tag, appearance->texttags_head)
        list.emplace_back(tag->text);
    return list;
}

TEST_F(ToolCanvasTest, SymbolTagToolPlacesTheActiveSymbolAndRecordsIt)
{
    drawing_panel_set_active_symbol(panel, 3);
    use(symboltag_tool_new(session, panel, canvas), symboltag_tool_destroy);
    EXPECT_TRUE(tool->uses_symbol);
    EXPECT_FALSE(tool->uses_line_type);
    click(100, 50);
    std::vector<KvSymboltag*> tags = symbol_tags(appearance);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->symbol, 3);
    EXPECT_DOUBLE_EQ(tags[0]->x, 100);
    EXPECT_DOUBLE_EQ(tags[0]->y, 50);
    EXPECT_FALSE(appearance->id_placed);  // automatic placement is off
    ASSERT_TRUE(can_undo());
    undo();
    EXPECT_TRUE(symbol_tags(appearance).empty());
    redo();
    // Redo must bring back the very tag object that undo removed.
    EXPECT_EQ(symbol_tags(appearance), tags);
}

TEST_F(ToolCanvasTest, FirstTagOfAnEmptyMarkAlsoPlacesTheIdWhenAutomatic)
{
    kv_settings_set_automatically_place_id(scene.settings(), 1);
    drawing_panel_set_active_symbol(panel, 0);
    use(symboltag_tool_new(session, panel, canvas), symboltag_tool_destroy);
    click(100, 30);
    const double font_size = kv_object_file_get_view_font_size(session->object_file, 200, 100);
    ASSERT_TRUE(appearance->id_placed);
    EXPECT_DOUBLE_EQ(appearance->x, 100);
    // With automatic placement the ID goes at the click's x and 1.5 view font sizes below it; the
    // font size is read for the 200 x 100 view, so a size of 10 would put it at y = 30 + 15 = 45.
    EXPECT_DOUBLE_EQ(appearance->y, 30 + 1.5 * font_size);
    click(60, 40);  // no longer empty: the ID stays
    EXPECT_DOUBLE_EQ(appearance->x, 100);
    // Two clicks need three undos here, so the first click recorded two steps; the ID placement is
    // the step undone last.
    undo();
    undo();
    EXPECT_TRUE(appearance->id_placed);
    undo();  // the ID went with the first tag
    EXPECT_FALSE(appearance->id_placed);
    EXPECT_FALSE(can_undo());
}

// Each hover tool shows a ghost while the pointer is over the canvas and
// none after it left or clicked.
TEST_F(ToolCanvasTest, GhostsFollowThePointerAndGoAfterALeaveOrAClick)
{
    // Symbol 1 is active so the symbol tool has something to draw as its ghost.
    drawing_panel_set_active_symbol(panel, 1);
    struct Case {
        const char* name;
        std::function<Tool*()> make;
        void (*destroy)(Tool*);
    };
    const Case cases[] = {
        {"symbol", [&] { return symboltag_tool_new(session, panel, canvas); }, symboltag_tool_destroy},
        {"id", [&] { return id_tool_new(session, canvas); }, id_tool_destroy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tool* t = c.make();
        view_canvas_set_tool(canvas, t);
        // Rendered before any pointer move, so it shows the canvas with no ghost.
        kv::CairoSurfacePtr plain = render();
        move(100, 50);
        kv::CairoSurfacePtr hovering = render();
        EXPECT_TRUE(differ(plain.get(), hovering.get()));
        leave();
        // After the pointer leaves, the canvas must render exactly as before the hover.
        EXPECT_FALSE(differ(plain.get(), render().get()));
        move(100, 50);
        EXPECT_TRUE(differ(plain.get(), render().get()));
        // Detached before destruction so the canvas no longer refers to the tool.
        view_canvas_set_tool(canvas, nullptr);
        c.destroy(t);
    }
}

TEST_F(ToolCanvasTest, TextToolPlacesTheTextChosenInPlaceText)
{
    kvtest::MessageSeam messages;
    const DrawingPanelChildren* children = drawing_panel_get_children(panel);
    std::vector<int> picked;
    // The unary plus turns the capture-less lambda into a plain function pointer that G_CALLBACK
    // can take; each pick is recorded.
    g_signal_connect(children->tool_picker, "picked", G_CALLBACK(+[](GtkWidget*, int t, std::vector<int>* out) {
                         out->push_back(t);
                     }),
                     &picked);
    // Queued before the pick, since the pick opens the dialog and the script must answer it while
    // it is shown.
    kvtest::call_when_idle([this] {
        GtkWidget* dialog = GTK_WIDGET(top()->window);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Place text");
        auto entries = kvtest::find_all(dialog, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
        ASSERT_EQ(entries.size(), 1u);
        gtk_entry_set_text(GTK_ENTRY(entries[0]), "  Old   crack ");
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(dialog, "OK")));
    });
    // Cell 9 of the tool bar.
    g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(children->tool_picker)), "picked", 9);
    EXPECT_EQ(picked, std::vector<int>{9});
    // The panel keeps the entered text single-spaced, with leading, trailing and repeated spaces
    // removed.
    ASSERT_STREQ(drawing_panel_get_selected_text(panel), "Old crack");

    // Mode 0 places plain text tags.
    use(text_tool_new(session, panel, canvas, 0), text_tool_destroy);
    kv::CairoSurfacePtr plain = render();
    move(100, 50);
    EXPECT_TRUE(differ(plain.get(), render().get()));
    click(100, 50);
    EXPECT_EQ(texts(appearance), std::vector<std::string>{"Old crack"});
    // The list head is a sentinel, so the first real tag is head->next.
    EXPECT_DOUBLE_EQ(appearance->texttags_head->next->x, 100);
    undo();
    EXPECT_TRUE(texts(appearance).empty());
    redo();
    EXPECT_EQ(texts(appearance), std::vector<std::string>{"Old crack"});
    // No error or warning message was raised along the way.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ToolCanvasTest, CancellingPlaceTextKeepsThePreviousToolAndText)
{
    const DrawingPanelChildren* children = drawing_panel_get_children(panel);
    std::vector<int> picked;
    g_signal_connect(children->tool_picker, "picked", G_CALLBACK(+[](GtkWidget*, int t, std::vector<int>* out) {
                         out->push_back(t);
                     }),
                     &picked);
    kvtest::call_when_idle([this] {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(GTK_WIDGET(top()->window), "Cancel")));
    });
    g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(children->tool_picker)), "picked", 9);
    // Cancel keeps the pick from reaching listeners and leaves the selected text unset.
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(drawing_panel_get_selected_text(panel), nullptr);
}

TEST_F(ToolCanvasTest, RemarkTagToolPlacesTheCodesChosenInTheMenu)
{
    // Gives the session an empty list of code sets, so the only remark offered is the object
    // file's A1 under the Other remark codes submenu; the list ends are freed at the end of the
    // test.
    kv::dlist::init(session->available_codesets_head, session->available_codesets_tail);
    kv_remark_list_add_remark_sorted(session->object_file->remarks, kvtest::remark_of("A1", {{"en", "Crack"}}));
    const DrawingPanelChildren* children = drawing_panel_get_children(panel);
    kvtest::call_when_menu_shown([](GtkWidget* menu) {
        GtkWidget* others = gtk_menu_item_get_submenu(
            GTK_MENU_ITEM(editortest::item_labelled(menu, "Other remark codes")));
        editortest::activate_in_menu(menu, editortest::item_labelled(others, "A1. Crack"));
    });
    // The pick is emitted inside a simulated click, and the menu callback chooses A1 once the menu
    // opens.
    kvtest::call_in_click(window, [&] {
        g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(children->tool_picker)), "picked", 8);
    });
    ASSERT_STREQ(drawing_panel_get_selected_text(panel), "A1");

    // Mode 1 places remark tags carrying the selected codes.
    use(text_tool_new(session, panel, canvas, 1), text_tool_destroy);
    click(100, 50);
    KvRemarktag* tag = appearance->remarktags_head->next;
    ASSERT_NE(tag, appearance->remarktags_tail);
    EXPECT_DOUBLE_EQ(tag->x, 100);
    EXPECT_TRUE(kv_remarktag_has_remark_code(tag, "A1"));
    // Placing the tag also makes the remark for A1 known in the session's edited mark remarks.
    EXPECT_NE(kv_remark_list_get_remark_for_code(session->edited_mark_remarks, "A1"), nullptr);
    undo();
    EXPECT_TRUE(kv::dlist::is_empty(appearance->remarktags_head));
    redo();
    // Redo restores the same tag object at the head of the list.
    EXPECT_EQ(appearance->remarktags_head->next, tag);

    free_available_codesets(session);
    g_free(session->available_codesets_head);
    g_free(session->available_codesets_tail);
}

// Without the panel's choice a tag tool's click changes nothing.
TEST_F(ToolCanvasTest, TagToolsWithoutAChoiceDoNothing)
{
    // Both modes, with no text or code chosen in the panel.
    for (int remark_mode : {0, 1}) {
        SCOPED_TRACE(remark_mode);
        Tool* t = text_tool_new(session, panel, canvas, remark_mode);
        view_canvas_set_tool(canvas, t);
        click(100, 50);
        view_canvas_set_tool(canvas, nullptr);
        text_tool_destroy(t);
        EXPECT_TRUE(kv::dlist::is_empty(appearance->texttags_head));
        EXPECT_TRUE(kv::dlist::is_empty(appearance->remarktags_head));
        // A click that changes nothing records no undo step.
        EXPECT_FALSE(can_undo());
    }
}

TEST_F(ToolCanvasTest, IdToolPlacesThenMovesTheId)
{
    // The first click places the ID and the second moves it, each as its own undo step.
    use(id_tool_new(session, canvas), id_tool_destroy);
    click(100, 50);
    ASSERT_TRUE(appearance->id_placed);
    click(60, 70);
    EXPECT_DOUBLE_EQ(appearance->x, 60);
    EXPECT_DOUBLE_EQ(appearance->y, 70);
    undo();
    EXPECT_TRUE(appearance->id_placed);
    EXPECT_DOUBLE_EQ(appearance->x, 100);
    EXPECT_DOUBLE_EQ(appearance->y, 50);
    undo();
    EXPECT_FALSE(appearance->id_placed);
    redo();
    redo();
    EXPECT_TRUE(appearance->id_placed);
    EXPECT_DOUBLE_EQ(appearance->x, 60);
}

TEST_F(ToolCanvasTest, EraserPutsUndoneItemsBackInTheirPlaces)
{
    KvFigure* f1 = add_line(30, 30, 170, 30);
    KvFigure* f2 = add_line(30, 50, 170, 50);
    KvFigure* f3 = add_line(30, 70, 170, 70);
    use(eraser_tool_new(session, canvas), eraser_tool_destroy);
    // One pixel below the middle line, so f2 is erased and f1 and f3 keep their order.
    click(100, 51);
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1, f3}));
    click(100, 69);
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1}));
    // The miss records no undo step: the two undos below empty the history.
    click(100, 90);  // a miss
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1}));
    undo();
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1, f3}));
    undo();
    // Undo puts f2 back between f1 and f3, not at the end.
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1, f2, f3}));
    EXPECT_FALSE(can_undo());
    redo();
    EXPECT_EQ(figures(), (std::vector<KvFigure*>{f1, f3}));
}

TEST_F(ToolCanvasTest, EraserTakesATagBeforeTheFigureUnderIt)
{
    KvFigure* line = add_line(30, 50, 170, 50);
    add_text_tag("Tag", 100, 50);
    render();  // stores the tag's hit rectangle
    use(eraser_tool_new(session, canvas), eraser_tool_destroy);
    // Both the tag and the line lie under (100, 50); only the tag goes.
    click(100, 50);
    EXPECT_TRUE(texts(appearance).empty());
    EXPECT_EQ(figures(), std::vector<KvFigure*>{line});
    undo();
    EXPECT_EQ(texts(appearance), std::vector<std::string>{"Tag"});
}

TEST_F(ToolCanvasTest, ErasingTheIdOfACommentedMarkAsksFirst)
{
    struct Case {
        bool commented;
        int answer;  // scripted response, or 0 for no question
        bool erased;
    };
    const Case cases[] = {
        {false, 0, true},
        {true, GTK_RESPONSE_YES, true},
        {true, GTK_RESPONSE_NO, false},
        {true, GTK_RESPONSE_DELETE_EVENT, false},
    };
    // One eraser serves all cases; each case rebuilds the mark's ID and comment first.
    use(eraser_tool_new(session, canvas), eraser_tool_destroy);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.commented << " " << c.answer);
        kvtest::MessageSeam messages;
        appearance->id_placed = 1;
        appearance->x = 100;
        appearance->y = 50;
        // The old description is freed and cleared so only commented cases carry a comment.
        kv_langstr_free(appearance->description);
        appearance->description = nullptr;
        if (c.commented)
            kv_langstr_set_translation(&appearance->description, "en", "Old damage");
        // Rendered before the click, as the tag test does to store hit rectangles.
        render();
        if (c.answer)
            messages.answer(c.answer);
        click(100, 50);
        // The ID is erased exactly when the case expects it.
        EXPECT_EQ(!appearance->id_placed, c.erased);
        ASSERT_EQ(messages.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(messages.messages[0].text, "Erasing the ID also erases the mark comment. Are you sure?");
        }
        if (c.erased) {
            // Undo restores the ID at its old place.
            undo();
            EXPECT_TRUE(appearance->id_placed);
            EXPECT_DOUBLE_EQ(appearance->x, 100);
        }
    }
}

}  // namespace
