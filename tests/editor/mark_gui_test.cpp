/*
 * Drives the mark and close-up dialogs through real GTK widgets and checks both what they show and
 * what they leave in the model. Each test builds a fresh Scene and queues a callback with
 * when_shown before it calls the dialog function. Once the main loop goes idle, that callback
 * finds the dialog on top of the window stack, reads its visible labels, buttons and text views,
 * and clicks or destroys it. After the dialog function returns, the test checks the returned
 * value, the report's appearances and close-ups, the session's modified flag, and the messages
 * that MessageSeam recorded in place of real message boxes.
 */
#include "editor/closeup_gui.h"
#include "editor/mark_gui.h"

#include "editor/cropped_view_display.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"
#include "foundation/error.h"
#include "foundation/settings.h"
#include "gui/langstr_editor.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"
#include "support/dialog_seams.h"
#include "support/image_fixtures.h"
#include "support/window_stack_fixture.h"
#include "view_painter_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Error text expected when "Add mark comment" is pressed in the Finish window for a mark whose ID
// is not placed. It is compared exactly, so line breaks and spacing matter; the Mark details
// variant further down names a different button.
const char no_id_finish[] =
    "You need to place the mark ID in the view first before you can add a mark comment.\n\n"
    "Click the [Cancel] button to go back to editing the mark.";

// One report type with a 400 x 300 view and two reports, "First" and the
// ongoing "Second", each showing the view.
struct Scene : kvtest::PainterSession {
    // Members are initialised in declaration order: the view exists before the two reports are
    // added, and the report pointers are read only after both reports are in the list.
    KvView* view = add_view(400, 300, 0, kvtest::photograph(400, 300, 0x808080));
    // Each add_report_showing call appends one report to the report type, with an appearance of
    // the view; the first call gives the report later named "First".
    KvViewAppearance* first_appearance = add_report_showing(view);
    KvViewAppearance* second_appearance = add_report_showing(view);
    // The report list has sentinel nodes at both ends, so head->next is the first real report.
    KvReport* first = report_type->reports_head->next;
    KvReport* second = first->next;

    Scene()
    {
        // With the flag set, the last report ("Second") is the one being edited. One test clears
        // it to get the other wording in the detail window.
        report_type->ongoing = 1;
        // Languages without dictionaries keep the comment editors quick.
        kv_settings_destroy_preferred_languages(settings());
        // Finnish becomes the only preferred language, matching the "fi" strings the helpers build
        // and fi_text reads.
        kv_settings_add_preferred_language(settings(), kv_settings_language_new("fi"));
        describe(first, "First");
        describe(second, "Second");
    }

    // Sets the Finnish report description that detail windows show as the report's name, for
    // example in "Erased for report:".
    static void describe(KvReport* report, const char* text)
    {
        KvLangstr* description = kvtest::langstr("fi", text);
        kv_report_set_description(report, description);
        kv_langstr_free(description);
    }

    // A third report (ongoing from then on) showing the view.
    KvReport* add_third()
    {
        // The new report goes to the tail, so reports_tail->prev is the report just added.
        add_report_showing(view);
        describe(report_type->reports_tail->prev, "Third");
        return report_type->reports_tail->prev;
    }

    // Also raises the object file's last item ID to this mark's ID; tests that add several marks
    // pass increasing IDs.
    KvMark* add_mark(gint32 item_id)
    {
        KvMark* mark = kv_mark_new();
        mark->item_id = item_id;
        kv_view_add_mark(view, mark);
        session.object_file->last_item_id = item_id;
        return mark;
    }

    // An appearance of the mark: a line from (100, 100) to (200, 150).
    static KvMarkAppearance* show(KvViewAppearance* appearance, KvMark* mark, bool id_placed,
                                  const char* comment = nullptr)
    {
        // The ID is set at (220, 160). The erase test later expects removal_x 220, which is taken
        // from the earlier appearance created here.
        KvMarkAppearance* mark_appearance = kv_mark_appearance_new(mark);
        mark_appearance->color = 0xFF0000;
        mark_appearance->id_placed = id_placed;
        mark_appearance->x = 220;
        mark_appearance->y = 160;
        // With no comment the appearance keeps no description, which selects the "Add ... comment"
        // buttons in the dialogs.
        if (comment)
            mark_appearance->description = kvtest::langstr("fi", comment);
        kv_mark_appearance_add_figure(mark_appearance,
                                      kvtest::figure_of(KV_FIGURE_KIND_LINE, {{100, 100}, {200, 150}}));
        kv_view_appearance_add_mark_appearance(appearance, mark_appearance);
        return mark_appearance;
    }

    // Builds a close-up of the given ID in the appearance. The brace assignment replaces every
    // field of the new close-up, so a null comment leaves it with no comment.
    static KvCloseup* frame(KvViewAppearance* appearance, gint32 item_id, const char* comment = nullptr)
    {
        KvCloseup* closeup = kv_closeup_new();
        closeup->item_id = item_id;
        *closeup = {item_id, 50, 40, 120, 90, comment ? kvtest::langstr("fi", comment) : nullptr, {}, nullptr,
                    nullptr};
        kv_view_appearance_add_closeup(appearance, closeup);
        return closeup;
    }
};

// Returns "(none)" when there is no Finnish text, so a failed check prints a readable value
// instead of failing on a null pointer.
std::string fi_text(const KvLangstr* langstr)
{
    const char* text = kv_langstr_get_string(langstr, "fi", 0);
    return text ? text : "(none)";
}

// Fixture for the dialog tests. It holds the scene, a canvas that the detail dialogs receive, and
// the message seam that records message boxes in place of showing them.
class MarkGuiTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Dialogs push their windows onto this session stack, which top() and depth() read, so it
        // is set before any dialog opens.
        scene.session.window_stack = stack;
        // An offscreen window gives the canvas a toplevel without putting anything on screen.
        GtkWidget* window = keep(gtk_offscreen_window_new());
        canvas = VIEW_CANVAS(view_canvas_new(&scene.session, 0, 1));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(canvas));
        // The canvas shows the ongoing second report, the same report the finish helper passes.
        view_canvas_set_contents(canvas, scene.report_type, scene.second, scene.second_appearance);
    }

    // Calls `act` with the window on top of the stack once it is shown.
    void when_shown(const char* title, const std::function<void(GtkWidget*)>& act)
    {
        // The lambda runs from the main loop while the dialog function waits. Nested calls must be
        // queued before the click that opens the inner window, so they are pending when that
        // window appears.
        kvtest::call_when_idle([this, title, act] {
            GtkWidget* window = GTK_WIDGET(top()->window);
            // Checking the title first makes a wrong window on top fail with a clear message
            // before any clicks.
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), title);
            act(window);
        });
    }

    static void click(GtkWidget* window, const char* label)
    {
        GtkWidget* button = kvtest::button_labelled(window, label);
        // ASSERT_NE returns only from this helper, so the test goes on; the label is added to the
        // failure output.
        ASSERT_NE(button, nullptr) << label;
        gtk_button_clicked(GTK_BUTTON(button));
    }

    static std::vector<GtkWidget*> shown(GtkWidget* window, GType type)
    {
        return kvtest::find_all(window, [type](GtkWidget* w) {
            // Only visible widgets count, so widgets that a dialog hides when its state changes,
            // such as the comment editor, drop out of every check.
            return G_TYPE_CHECK_INSTANCE_TYPE(w, type) && gtk_widget_is_visible(w);
        });
    }

    // The labels of the buttons the user sees, the comment editor's own
    // left out.
    static std::vector<std::string> shown_buttons(GtkWidget* window)
    {
        std::vector<std::string> labels;
        for (GtkWidget* button : shown(window, GTK_TYPE_BUTTON)) {
            // Buttons inside a language-string editor are skipped, so the lists hold only the
            // dialog's own actions.
            if (gtk_widget_get_ancestor(button, KV_TYPE_LANGSTR_EDITOR))
                continue;
            if (const char* label = gtk_button_get_label(GTK_BUTTON(button)))
                labels.emplace_back(label);
        }
        return labels;
    }

    static std::vector<std::string> shown_labels(GtkWidget* window)
    {
        std::vector<std::string> texts;
        for (GtkWidget* label : shown(window, GTK_TYPE_LABEL)) {
            // Labels whose parent is a button are skipped, so button captions never satisfy
            // shows_label.
            if (!GTK_IS_BUTTON(gtk_widget_get_parent(label)))
                texts.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
        }
        return texts;
    }

    static bool shows_label(GtkWidget* window, const std::string& text)
    {
        for (const std::string& t : shown_labels(window))
            if (t == text)
                return true;
        return false;
    }

    // Collects the contents of every visible text view, both editable fields and read-only comment
    // or remark displays, in widget order.
    static std::vector<std::string> shown_texts(GtkWidget* window)
    {
        std::vector<std::string> texts;
        for (GtkWidget* view : shown(window, GTK_TYPE_TEXT_VIEW)) {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            // gtk_text_buffer_get_text returns a newly allocated string, which is copied into the
            // vector and then freed.
            char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
            texts.emplace_back(text);
            g_free(text);
        }
        return texts;
    }

    static bool editor_shown(GtkWidget* window)
    {
        return !shown(window, KV_TYPE_LANGSTR_EDITOR).empty();
    }

    // Types into the first text field of the comment editor.
    static void type_comment(GtkWidget* window, const char* text)
    {
        // Writes into the first visible text view; in the windows tested, that is the comment
        // editor's field. The text is set on the buffer directly, with no key events.
        std::vector<GtkWidget*> fields = shown(window, GTK_TYPE_TEXT_VIEW);
        ASSERT_FALSE(fields.empty());
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(fields[0])), text, -1);
    }

    // Always finishes against the ongoing second report and its view appearance.
    int finish_mark(KvMarkAppearance* appearance)
    {
        return mark_gui_finish(&scene.session, scene.report_type, scene.second, scene.second_appearance,
                               appearance);
    }

    // The report and view appearance vary, so tests can open details from the first, second or
    // third report.
    int mark_details(KvReport* report, KvViewAppearance* view_appearance, KvMarkAppearance* appearance)
    {
        return mark_gui_info(&scene.session, scene.report_type, report, view_appearance, appearance, canvas);
    }

    Scene scene;
    ViewCanvas* canvas = nullptr;
    // Records each message's text and kind and returns the answer queued with answer() to
    // questions.
    kvtest::MessageSeam messages;
};

// With the ID not placed, the existing "Old" comment gets no editor and only "Add mark comment" is
// offered. Finishing returns 1 and drops the comment, leaving no description.
TEST_F(MarkGuiTest, FinishingAMarkWithoutPlacedIdStoresNoComment)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), false, "Old");
    when_shown("Finish mark", [](GtkWidget* window) {
        EXPECT_FALSE(editor_shown(window));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Finish", "Add mark comment", "Cancel"}));
        EXPECT_EQ(shown(window, VIEW_TYPE_CROPPED_VIEW_DISPLAY).size(), 1u);
        click(window, "Finish");
    });
    EXPECT_EQ(finish_mark(appearance), 1);
    EXPECT_EQ(appearance->description, nullptr);
    EXPECT_TRUE(messages.messages.empty());
}

// The error does not change the window: the editor stays hidden and the buttons stay the same.
// Cancel returns 0 and keeps "Old".
TEST_F(MarkGuiTest, AddingACommentWithoutPlacedIdShowsTheErrorAndChangesNothing)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), false, "Old");
    when_shown("Finish mark", [this](GtkWidget* window) {
        click(window, "Add mark comment");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, no_id_finish);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_FALSE(editor_shown(window));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Finish", "Add mark comment", "Cancel"}));
        click(window, "Cancel");
    });
    EXPECT_EQ(finish_mark(appearance), 0);
    EXPECT_EQ(fi_text(appearance->description), "Old");
}

// With the ID placed, the existing comment opens the window in edit mode. Erasing hides both
// editor and label and swaps the button back to "Add mark comment". Finishing then leaves no
// description.
TEST_F(MarkGuiTest, ErasingTheCommentAndFinishingStoresAnEmptyComment)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), true, "Old");
    when_shown("Finish mark", [](GtkWidget* window) {
        EXPECT_TRUE(editor_shown(window));
        EXPECT_TRUE(shows_label(window, "Mark comment:"));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Finish", "Erase mark comment", "Cancel"}));
        click(window, "Erase mark comment");
        EXPECT_FALSE(editor_shown(window));
        EXPECT_FALSE(shows_label(window, "Mark comment:"));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Finish", "Add mark comment", "Cancel"}));
        click(window, "Finish");
    });
    EXPECT_EQ(finish_mark(appearance), 1);
    EXPECT_EQ(appearance->description, nullptr);
}

// A mark with no comment starts with the editor hidden, and "Add mark comment" reveals it.
TEST_F(MarkGuiTest, AddingACommentAndFinishingStoresIt)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), true);
    when_shown("Finish mark", [](GtkWidget* window) {
        EXPECT_FALSE(editor_shown(window));
        click(window, "Add mark comment");
        EXPECT_TRUE(editor_shown(window));
        type_comment(window, "Fresh crack");
        click(window, "Finish");
    });
    EXPECT_EQ(finish_mark(appearance), 1);
    EXPECT_EQ(fi_text(appearance->description), "Fresh crack");
}

TEST_F(MarkGuiTest, AddingACommentKeepsTheWindowCentred)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), true);
    when_shown("Finish mark", [](GtkWidget* window) {
        // Position and size are read only after the window is mapped and pending events are
        // flushed; otherwise the first measurement could be taken before the window settles.
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(window); }));
        kvtest::flush_events();
        auto centre = [window] {
            int x, y, width, height;
            gtk_window_get_position(GTK_WINDOW(window), &x, &y);
            gtk_window_get_size(GTK_WINDOW(window), &width, &height);
            // Integer centre of the window, for example x 100 and width 301 give 250.
            return std::pair{x + width / 2, y + height / 2};
        };
        int width, height;
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        const auto before = centre();
        click(window, "Add mark comment");
        // Polls until the window has grown taller for the editor and its centre is exactly where
        // it was before the click.
        EXPECT_TRUE(kvtest::wait_until([&] {
            int new_width, new_height;
            gtk_window_get_size(GTK_WINDOW(window), &new_width, &new_height);
            return new_height > height && centre() == before;
        }));
        click(window, "Cancel");
    });
    EXPECT_EQ(finish_mark(appearance), 0);
}

TEST_F(MarkGuiTest, CancellingAFinishWindowChangesNothing)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), true, "Old");
    // Text typed into the open editor is thrown away on Cancel, which returns 0.
    when_shown("Finish mark", [](GtkWidget* window) {
        type_comment(window, "Other");
        click(window, "Cancel");
    });
    EXPECT_EQ(finish_mark(appearance), 0);
    EXPECT_EQ(fi_text(appearance->description), "Old");
}

// Runs once with an existing comment, where the editor is already open and "Erase" is offered, and
// once without, where "Add" must be clicked first. Both runs must store the typed text and return
// 1.
TEST_F(MarkGuiTest, FinishingACloseupStoresTheEditorText)
{
    struct Case {
        const char* comment;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"Old", {"Finish", "Erase close-up comment", "Cancel"}},
        {nullptr, {"Finish", "Add close-up comment", "Cancel"}},
    };
    // Each case gets its own close-up ID (1, then 2) in the same view appearance.
    gint32 id = 0;
    for (const Case& c : cases) {
        KvCloseup* closeup = Scene::frame(scene.second_appearance, ++id, c.comment);
        when_shown("Finish close-up", [&c](GtkWidget* window) {
            EXPECT_EQ(shown_buttons(window), c.buttons);
            EXPECT_EQ(shown(window, VIEW_TYPE_CROPPED_VIEW_DISPLAY).size(), 1u);
            if (!editor_shown(window))
                click(window, "Add close-up comment");
            EXPECT_TRUE(shows_label(window, "Close-up comment:"));
            type_comment(window, "Framed loss");
            click(window, "Finish");
        });
        EXPECT_EQ(closeup_gui_finish(&scene.session, scene.report_type, scene.second, scene.second_appearance,
                                     closeup),
                  1);
        EXPECT_EQ(fi_text(closeup->comment), "Framed loss");
    }
    EXPECT_TRUE(messages.messages.empty());
}

// Viewed from the first report, a mark offers only its history. The advice text depends on the
// ongoing flag: set gives "select the ongoing report", cleared gives "start a new report".
TEST_F(MarkGuiTest, MarkDetailsOfAnEarlierReportOfferNoAction)
{
    KvMark* mark = scene.add_mark(1);
    KvMarkAppearance* earlier = Scene::show(scene.first_appearance, mark, true);
    Scene::show(scene.second_appearance, mark, true);
    struct Case {
        int ongoing;
        const char* message;
    };
    const Case cases[] = {
        {1, "To make changes to marks, first select the ongoing report."},
        {0, "To make changes to marks, first start a new report."},
    };
    for (const Case& c : cases) {
        scene.report_type->ongoing = c.ongoing;
        when_shown("Mark details", [&c](GtkWidget* window) {
            EXPECT_TRUE(shows_label(window, c.message)) << c.message;
            // The mark with item ID 1 is shown as "A".
            EXPECT_TRUE(shows_label(window, "A"));
            EXPECT_TRUE(shows_label(window, "First"));
            EXPECT_EQ(shown_buttons(window), (std::vector<std::string>{"Show complete history for mark"}));
            gtk_widget_destroy(window);
        });
        EXPECT_EQ(mark_details(scene.first, scene.first_appearance, earlier), 0);
    }
}

// The mark appears in First only, so seen from the third report it was erased for Second. An
// unplaced ID adds "(not placed in view)" to the ID label.
TEST_F(MarkGuiTest, MarkErasedInAnEarlierReportShowsWhereAndNoAction)
{
    KvMark* mark = scene.add_mark(1);
    KvMarkAppearance* appearance = Scene::show(scene.first_appearance, mark, false);
    KvReport* third = scene.add_third();
    when_shown("Mark details", [](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "A (not placed in view)"));
        EXPECT_TRUE(shows_label(window, "Erased for report:"));
        EXPECT_TRUE(shows_label(window, "Second"));
        EXPECT_EQ(shown_buttons(window), (std::vector<std::string>{"Show complete history for mark"}));
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(mark_details(third, third->view_appearances_head->next, appearance), 0);
}

// The current appearance is moved to x 300, so Second counts as having changed the mark. Erasing
// puts back First's look, "Kept" comment included, and "Place ID" then closes with 1. The removal
// ID takes First's x of 220, not 300.
TEST_F(MarkGuiTest, ErasingACarriedOverMarkShowsItsEarlierLookAndPlaceId)
{
    KvMark* mark = scene.add_mark(1);
    KvMarkAppearance* earlier = Scene::show(scene.first_appearance, mark, true, "Kept");
    KvMarkAppearance* current = Scene::show(scene.second_appearance, mark, true);
    current->x = 300;
    when_shown("Mark details", [this](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "Last changed for report:"));
        EXPECT_EQ(shown_buttons(window), (std::vector<std::string>{"Show complete history for mark", "Erase mark",
                                                                   "Edit mark", "Add comment"}));
        // Queued before "Erase mark" is clicked so that the confirmation window is handled when it
        // opens; because the ID is placed, it must not warn about placing it.
        when_shown("Really erase this mark?", [](GtkWidget* question) {
            EXPECT_FALSE(shows_label(question, "You need to place the mark ID in the view if you want to add a "
                                               "removal comment"));
            click(question, "Erase");
        });
        click(window, "Erase mark");
        EXPECT_TRUE(shows_label(window, "Erased for report:"));
        EXPECT_TRUE(shows_label(window, "Second"));
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"Kept"}));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Show complete history for mark", "Place ID", "Add removal comment"}));
        click(window, "Place ID");
    });
    EXPECT_EQ(mark_details(scene.second, scene.second_appearance, current), 1);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(scene.second, mark), nullptr);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(scene.first, mark), earlier);
    EXPECT_EQ(mark->removal_id_placed, 1);
    EXPECT_EQ(mark->removal_x, 220);
    EXPECT_EQ(scene.session.is_modified, 1);
    EXPECT_TRUE(messages.messages.empty());
}

// The current comment "Changed" differs from the earlier one. The question depends on whether the
// earlier appearance had a comment. Answering No keeps the mark, the window and an unmodified
// session.
TEST_F(MarkGuiTest, ErasingACarriedOverMarkAsksAboutAChangedComment)
{
    struct Case {
        const char* earlier_comment;
        const char* question;
    };
    const Case cases[] = {
        {"Kept", "Erasing this mark will undo the changes you have made to the mark comment. Continue?"},
        {nullptr, "Erasing this mark will also erase the mark comment. Continue?"},
    };
    gint32 id = 0;
    for (const Case& c : cases) {
        KvMark* mark = scene.add_mark(++id);
        Scene::show(scene.first_appearance, mark, true, c.earlier_comment);
        KvMarkAppearance* current = Scene::show(scene.second_appearance, mark, true, "Changed");
        // Each case starts with an empty record and queues its own No answer.
        messages.messages.clear();
        messages.answer(GTK_RESPONSE_NO);
        when_shown("Mark details", [](GtkWidget* window) {
            click(window, "Erase mark");
            EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(window)), std::string("Mark details"));
            gtk_widget_destroy(window);
        });
        EXPECT_EQ(mark_details(scene.second, scene.second_appearance, current), 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.question);
        EXPECT_EQ(kv_report_get_mark_appearance_for_mark(scene.second, mark), current);
        EXPECT_EQ(scene.session.is_modified, 0);
    }
}

// Neither appearance has a placed ID, so the confirmation warns and disables its comment editor.
// After erasing, only history and "Place ID" remain. Destroying the window returns 0 with no
// removal ID or comment, but the mark stays erased.
TEST_F(MarkGuiTest, ErasingACarriedOverMarkWithoutPlacedIdsTakesNoRemovalComment)
{
    KvMark* mark = scene.add_mark(1);
    Scene::show(scene.first_appearance, mark, false);
    KvMarkAppearance* current = Scene::show(scene.second_appearance, mark, false);
    when_shown("Mark details", [this](GtkWidget* window) {
        when_shown("Really erase this mark?", [](GtkWidget* question) {
            EXPECT_TRUE(shows_label(question, "You need to place the mark ID in the view if you want to add a "
                                              "removal comment"));
            const std::vector<GtkWidget*> editors = shown(question, KV_TYPE_LANGSTR_EDITOR);
            ASSERT_EQ(editors.size(), 1u);
            EXPECT_FALSE(gtk_widget_is_sensitive(editors[0]));
            click(question, "Erase");
        });
        click(window, "Erase mark");
        EXPECT_EQ(shown_buttons(window), (std::vector<std::string>{"Show complete history for mark", "Place ID"}));
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(mark_details(scene.second, scene.second_appearance, current), 0);
    EXPECT_EQ(mark->removal_id_placed, 0);
    EXPECT_EQ(mark->removal_comment, nullptr);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(scene.second, mark), nullptr);
}

// The mark is in First and Third but not in Second, the report before Third. The erase is refused
// with an error, and the mark and modified flag stay unchanged.
TEST_F(MarkGuiTest, ErasingAMarkWhoseReportBeforeLacksItIsRefused)
{
    KvMark* mark = scene.add_mark(1);
    Scene::show(scene.first_appearance, mark, true);
    KvReport* third = scene.add_third();
    KvViewAppearance* third_appearance = third->view_appearances_head->next;
    KvMarkAppearance* current = Scene::show(third_appearance, mark, true);
    when_shown("Mark details", [this](GtkWidget* window) {
        click(window, "Erase mark");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text,
                  "This mark can't be erased: the report before this one doesn't show it, so there is no earlier "
                  "look of the mark to go back to.");
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(mark_details(third, third_appearance, current), 0);
    EXPECT_EQ(kv_report_get_mark_appearance_for_mark(third, mark), current);
    EXPECT_EQ(scene.session.is_modified, 0);
}

// The mark exists only in the ongoing report, so after a Yes it is removed from the view's mark
// list and from the appearance. Both sentinel lists end up empty, and the window closes on its own
// with 0.
TEST_F(MarkGuiTest, ErasingAMarkDrawnInTheOngoingReportRemovesItFromTheFile)
{
    KvMark* mark = scene.add_mark(1);
    KvMarkAppearance* current = Scene::show(scene.second_appearance, mark, true);
    messages.answer(GTK_RESPONSE_YES);
    when_shown("Mark details", [](GtkWidget* window) { click(window, "Erase mark"); });
    EXPECT_EQ(mark_details(scene.second, scene.second_appearance, current), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "This mark was drawn as part of the ongoing report and will be completely "
                                         "erased from the object file. Do you really want to erase it?");
    EXPECT_EQ(scene.view->marks_head->next, scene.view->marks_tail);
    EXPECT_EQ(scene.second_appearance->mark_appearances_head->next, scene.second_appearance->mark_appearances_tail);
    EXPECT_EQ(scene.session.is_modified, 1);
}

// Remark tags give codes "1", "2a" and "3", looked up in the object file's remark list. They are
// joined one per line as "code. text" in tag order. No "Comment:" label is shown, because the mark
// has no description.
TEST_F(MarkGuiTest, RemarkCodesOfTwoTagsAreListedLineByLine)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), true);
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(10, 10, {"1", "2a"}));
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(20, 20, {"3"}));
    KvRemarkList* remarks = scene.session.object_file->remarks;
    kv_remark_list_add_remark_last(remarks, kvtest::remark_of("1", {{"fi", "Crack"}}));
    kv_remark_list_add_remark_last(remarks, kvtest::remark_of("2a", {{"fi", "Loss"}}));
    kv_remark_list_add_remark_last(remarks, kvtest::remark_of("3", {{"fi", "Stain"}}));
    when_shown("Mark details", [](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "Remark codes:"));
        EXPECT_FALSE(shows_label(window, "Comment:"));
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"1. Crack\n2a. Loss\n3. Stain"}));
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(mark_details(scene.second, scene.second_appearance, appearance), 0);
}

// Code "9" has no remark entry, so the dialog only reports the error and opens no window (depth
// 0). The error state is cleared afterwards.
TEST_F(MarkGuiTest, RemarkCodeWithoutEntryRefusesTheDetails)
{
    // Erased in the second report: neither the third report nor the
    // remarks of the second describe the first report's code.
    KvMarkAppearance* appearance = Scene::show(scene.first_appearance, scene.add_mark(1), true);
    kv_mark_appearance_add_remarktag(appearance, kvtest::remarktag_of(10, 10, {"9"}));
    KvReport* third = scene.add_third();
    EXPECT_EQ(mark_details(third, third->view_appearances_head->next, appearance), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The remark code \"9\" of this mark has no entry in the object file's list of remarks.");
    EXPECT_EQ(depth(), 0);
    kv_error_clear();
}

// The first "Add comment" fails because the ID is not placed. Setting id_placed directly lets the
// second click open the comment editor, whose OK stores "Flaking" and turns the button into "Edit
// comment". "Edit mark" then closes with 1.
TEST_F(MarkGuiTest, MarkCommentNeedsAPlacedIdThenEditsTheDescription)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), false);
    when_shown("Mark details", [&](GtkWidget* window) {
        click(window, "Add comment");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "You need to place the mark ID in the view first before you can add a mark comment.\n\n"
                  "Click the [Edit mark] button to edit the mark.");
        appearance->id_placed = 1;
        when_shown("Edit mark comment", [](GtkWidget* editor) {
            type_comment(editor, "Flaking");
            click(editor, "OK");
        });
        click(window, "Add comment");
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"Flaking"}));
        EXPECT_TRUE(shows_label(window, "Comment:"));
        EXPECT_EQ(shown_buttons(window), (std::vector<std::string>{"Show complete history for mark", "Erase mark",
                                                                   "Edit mark", "Edit comment"}));
        click(window, "Edit mark");
    });
    EXPECT_EQ(mark_details(scene.second, scene.second_appearance, appearance), 1);
    EXPECT_EQ(fi_text(appearance->description), "Flaking");
    EXPECT_EQ(scene.session.is_modified, 1);
}

// frame does not raise last_item_id the way add_mark does, so it is set here. Both reports hold
// close-up 1 with the same comment, so the window names First as its creator and shows no "Last
// modified". Yes removes only Second's copy.
TEST_F(MarkGuiTest, ErasingACloseupOnYesRemovesItFromTheOngoingReportOnly)
{
    scene.session.object_file->last_item_id = 1;
    KvCloseup* earlier = Scene::frame(scene.first_appearance, 1, "Edge");
    KvCloseup* current = Scene::frame(scene.second_appearance, 1, "Edge");
    messages.answer(GTK_RESPONSE_YES);
    when_shown("Close-up details", [](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "Close-up ID:"));
        EXPECT_TRUE(shows_label(window, "Created for report:"));
        EXPECT_TRUE(shows_label(window, "First"));
        EXPECT_FALSE(shows_label(window, "Last modified for report:"));
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"Edge"}));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Erase close-up", "Edit close-up", "Edit comment"}));
        click(window, "Erase close-up");
    });
    EXPECT_EQ(closeup_gui_info(&scene.session, scene.report_type, scene.second, scene.second_appearance, current,
                               canvas),
              0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Do you really want to erase this close-up?");
    EXPECT_EQ(kv_report_get_closeup(scene.second, 1), nullptr);
    EXPECT_EQ(kv_report_get_closeup(scene.first, 1), earlier);
    EXPECT_EQ(scene.session.is_modified, 1);
}

// A close-up of the first report, seen from that report, offers no buttons and none of the erased,
// modified or comment rows.
TEST_F(MarkGuiTest, CloseupDetailsOfAnEarlierReportOfferNoAction)
{
    KvCloseup* earlier = Scene::frame(scene.first_appearance, 1);
    when_shown("Close-up details", [](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "To make changes to close-ups, first select the ongoing report."));
        EXPECT_FALSE(shows_label(window, "Erased for report:"));
        EXPECT_FALSE(shows_label(window, "Last modified for report:"));
        EXPECT_FALSE(shows_label(window, "Comment:"));
        EXPECT_TRUE(shown_buttons(window).empty());
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(closeup_gui_info(&scene.session, scene.report_type, scene.first, scene.first_appearance, earlier,
                               canvas),
              0);
}

// The close-up is in First only but is opened with the second report, so it shows as erased for
// Second while still showing its comment.
TEST_F(MarkGuiTest, ErasedCloseupShowsWhereAndNoAction)
{
    KvCloseup* earlier = Scene::frame(scene.first_appearance, 1, "Edge");
    when_shown("Close-up details", [](GtkWidget* window) {
        EXPECT_TRUE(shows_label(window, "Erased for report:"));
        EXPECT_TRUE(shows_label(window, "Second"));
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"Edge"}));
        EXPECT_TRUE(shown_buttons(window).empty());
        gtk_widget_destroy(window);
    });
    EXPECT_EQ(closeup_gui_info(&scene.session, scene.report_type, scene.second, scene.second_appearance, earlier,
                               canvas),
              0);
}

// "Add comment" opens a separate editor window, and its OK shows the text in the details window.
// "Edit close-up" then closes with 1 and the session is marked modified.
TEST_F(MarkGuiTest, CloseupCommentAndEditFromTheDetails)
{
    KvCloseup* closeup = Scene::frame(scene.second_appearance, 1);
    when_shown("Close-up details", [this](GtkWidget* window) {
        EXPECT_FALSE(shows_label(window, "Comment:"));
        when_shown("Edit close-up comment", [](GtkWidget* editor) {
            type_comment(editor, "Corner");
            click(editor, "OK");
        });
        click(window, "Add comment");
        EXPECT_EQ(shown_texts(window), (std::vector<std::string>{"Corner"}));
        EXPECT_EQ(shown_buttons(window),
                  (std::vector<std::string>{"Erase close-up", "Edit close-up", "Edit comment"}));
        click(window, "Edit close-up");
    });
    EXPECT_EQ(closeup_gui_info(&scene.session, scene.report_type, scene.second, scene.second_appearance, closeup,
                               canvas),
              1);
    EXPECT_EQ(fi_text(closeup->comment), "Corner");
    EXPECT_EQ(scene.session.is_modified, 1);
}

// Display widgets are built at 500 x 400. A mark appearance with no figures yields nullptr, and so
// does a close-up once its width is set to 0.
TEST_F(MarkGuiTest, DisplaysFrameTheMarkAndTheCloseup)
{
    KvMarkAppearance* appearance = Scene::show(scene.second_appearance, scene.add_mark(1), false);
    GtkWidget* display = mark_gui_create_display(&scene.session, scene.report_type, scene.second,
                                                 scene.second_appearance, appearance, 500, 400);
    ASSERT_NE(display, nullptr);
    keep(display);
    KvMarkAppearance* empty = kv_mark_appearance_new(scene.add_mark(2));
    kv_view_appearance_add_mark_appearance(scene.second_appearance, empty);
    EXPECT_EQ(mark_gui_create_display(&scene.session, scene.report_type, scene.second, scene.second_appearance,
                                      empty, 500, 400),
              nullptr);
    KvCloseup* closeup = Scene::frame(scene.second_appearance, 3);
    keep(closeup_gui_create_display(&scene.session, scene.report_type, scene.second, scene.second_appearance,
                                    closeup, 500, 400));
    closeup->width = 0;
    EXPECT_EQ(closeup_gui_create_display(&scene.session, scene.report_type, scene.second, scene.second_appearance,
                                         closeup, 500, 400),
              nullptr);
}

}  // namespace
