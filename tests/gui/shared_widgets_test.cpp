/*
 * Exercises the shared GTK widgets under a real toolkit: icon buttons, how they are built and how
 * they paint when insensitive, plus the CSV status bar and CSV view. Tests use the kvtest::GtkTest
 * fixture and hand top-level widgets to keep. draw_button renders a widget into a Cairo image
 * surface, pixel_at reads single pixels back, and cell_at reads the properties a tree-view cell
 * renderer receives for one row. CSV tables come from table_of, which owns them in a unique_ptr
 * that frees them with kv_csv_table_destroy.
 */
#include "foundation/csv.h"
#include "foundation/error.h"
#include "foundation/gfx_image.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/resources.h"
#include "gui/csv_status_bar.h"
#include "gui/csv_view.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/icon_button.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SharedWidgets : public kvtest::GtkTest {};

TEST_F(SharedWidgets, IconButtonReservesTheImageArea)
{
    // The button's image is a GtkAlignment placeholder, and its size request, not the image's, is
    // checked. A label selects the image-and-label CSS class and a null label the image-only
    // class.
    const struct {
        const char* label;
        const char* image;
        int width, height;
        const char* css_class;
    } cases[] = {
        {"Save", "save.png", 20, 24, "kavelstrom-image-and-label-button"},
        {nullptr, "menu.png", 24, 24, "kavelstrom-image-only-button"},
        {"Tick", "checkbox_on.png", 14, 14, "kavelstrom-image-and-label-button"},
    };
    for (const auto& c : cases) {
        GtkWidget* button = keep(kv_gui_create_icon_button(c.label, c.image));
        ASSERT_TRUE(KV_IS_ICON_BUTTON(button));
        EXPECT_TRUE(gtk_widget_get_visible(button));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), c.label);
        GtkWidget* placeholder = gtk_button_get_image(GTK_BUTTON(button));
        ASSERT_TRUE(placeholder && GTK_IS_ALIGNMENT(placeholder)) << c.image;
        EXPECT_TRUE(gtk_button_get_always_show_image(GTK_BUTTON(button)));
        int width = 0, height = 0;
        gtk_widget_get_size_request(placeholder, &width, &height);
        EXPECT_EQ(width, c.width) << c.image;
        EXPECT_EQ(height, c.height) << c.image;
        EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(button), c.css_class)) << c.image;
    }

    // Clearing first means the prefix check sees only the error raised by the missing image. The
    // button is still created, just with no image.
    kv_error_clear();
    GtkWidget* missing = keep(kv_icon_button_new("Lost", "no_such_image.png"));
    EXPECT_EQ(gtk_button_get_image(GTK_BUTTON(missing)), nullptr);
    EXPECT_TRUE(g_str_has_prefix(kv_error_get(), "Could not load image resource.")) << kv_error_get();
}

// The button drawn as GTK draws it, in an offscreen window.
kv::CairoSurfacePtr draw_button(GtkWidget* button)
{
    // The surface takes the allocated size, so the button drawn at its origin covers it exactly.
    int width = gtk_widget_get_allocated_width(button);
    int height = gtk_widget_get_allocated_height(button);
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    kv::CairoPtr cr(cairo_create(surface.get()));
    gtk_widget_draw(button, cr.get());
    // Flushing completes pending drawing before pixel_at reads the raw surface memory.
    cairo_surface_flush(surface.get());
    return surface;
}

guint32 pixel_at(cairo_surface_t* surface, int x, int y)
{
    // ARGB32 data is rows of stride bytes, so pixel (x, y) is the x-th 32-bit word of row y; alpha
    // sits in the top byte.
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const guint32*>(row)[x];
}

TEST_F(SharedWidgets, IconButtonPaintsItsImageFadedWhenInsensitive)
{
    GtkWidget* window = keep(gtk_offscreen_window_new());
    GtkWidget* button = kv_gui_add_icon_button(window, "Print", "print.png");
    gtk_widget_show(window);
    // Waits for layout to give the button more than 16 pixels of height, so the image has been
    // placed inside it before drawing.
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_height(button) > 16; }));

    kv::GfxImagePtr image(kv_resources_load_image("print.png", KV_FILE_TYPE_PNG, 0));
    ASSERT_TRUE(image);
    ASSERT_EQ(cairo_surface_get_type(image->surface), CAIRO_SURFACE_TYPE_IMAGE);
    // An opaque pixel of the image.
    int image_x = -1, image_y = -1;
    // Scans the 16x16 image for a fully opaque pixel, since a translucent one would be blended
    // with the button background and could not match exactly.
    for (int y = 0; y < 16 && image_x < 0; y++) {
        for (int x = 0; x < 16; x++) {
            if ((pixel_at(image->surface, x, y) >> 24) == 0xFF) {
                image_x = x;
                image_y = y;
                break;
            }
        }
    }
    ASSERT_GE(image_x, 0);
    guint32 expected = pixel_at(image->surface, image_x, image_y);
    // Takes the image as centred in the button's height and uses the same offset d on both axes.
    int d = (gtk_widget_get_allocated_height(button) - 16) / 2;

    kv::CairoSurfacePtr sensitive = draw_button(button);
    EXPECT_EQ(pixel_at(sensitive.get(), d + image_x, d + image_y), expected);
    gtk_widget_set_sensitive(button, FALSE);
    kv::CairoSurfacePtr faded = draw_button(button);
    // Turning off sensitivity must change that opaque pixel, which shows the image is drawn faded.
    EXPECT_NE(pixel_at(faded.get(), d + image_x, d + image_y), expected);
}

using TablePtr = std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)>;

TablePtr table_of(const char* csv)
{
    TablePtr table(kv_csv_parse_string(csv), kv_csv_table_destroy);
    EXPECT_TRUE(table) << kv_error_get();
    return table;
}

TEST_F(SharedWidgets, CsvStatusBarShowsTheCountsInAFrame)
{
    // The second record carries an extra field, so the label counts 1 invalid record out of 3.
    TablePtr table = table_of("ID,Name\n1,A\n2,B,extra\n3,C\n");
    GtkWidget* box = keep(kv_gui_create_vbox(0));
    GtkWidget* bar = kv_gui_pack_csv_status_bar(box, table.get());
    ASSERT_TRUE(KV_IS_CSV_STATUS_BAR(bar));
    EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(bar)), GTK_SHADOW_IN);
    gboolean expand = TRUE;
    // The status bar is packed without expand, unlike the CSV view below.
    gtk_box_query_child_packing(GTK_BOX(box), bar, &expand, nullptr, nullptr, nullptr);
    EXPECT_FALSE(expand);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(bar));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "1 invalid CSV record(s) [3 total]");
    // The label text drops the markup, while the label source keeps the red span around the
    // invalid count.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(label)),
                 "<span color=\"red\">1 invalid CSV record(s)</span> [3 total]");
}

struct Cell {
    std::string text;
    bool red;
    bool pink;
};

// Fills the column's renderer with one row's data, then reads back from its first renderer the
// text, whether a foreground colour is set (red) and whether a cell background is set (pink). GStr
// takes ownership of the returned string.
Cell cell_at(GtkTreeView* tree_view, int row, int column_index)
{
    GtkTreeModel* model = gtk_tree_view_get_model(tree_view);
    GtkTreeIter iter;
    EXPECT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, row));
    GtkTreeViewColumn* column = gtk_tree_view_get_column(tree_view, column_index);
    gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
    kv::GListPtr cells(gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column)));
    char* text = nullptr;
    gboolean red = FALSE, pink = FALSE;
    g_object_get(cells->data, "text", &text, "foreground-set", &red, "cell-background-set", &pink, nullptr);
    Cell cell{kv::GStr(text).get(), red != 0, pink != 0};
    return cell;
}

TEST_F(SharedWidgets, CsvViewShowsRecordsWithInvalidFieldsMarked)
{
    // The record with an extra field widens the view to 3 columns, the third untitled. After
    // validation, every cell of that record has a pink background and the extra field also has red
    // text. The short last record shows its missing cell as empty and unmarked.
    TablePtr table = table_of("ID,Name\n1,A\n2,B,extra\n3\n");
    kv_csv_validate(table.get());
    GtkWidget* box = keep(kv_gui_create_vbox(0));
    GtkWidget* view = kv_gui_pack_csv_view(box, table.get());
    ASSERT_TRUE(KV_IS_CSV_VIEW(view));
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(view)));
    gboolean expand = FALSE;
    gtk_box_query_child_packing(GTK_BOX(box), view, &expand, nullptr, nullptr, nullptr);
    EXPECT_TRUE(expand);
    auto* tree_view = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view)));
    ASSERT_TRUE(GTK_IS_TREE_VIEW(tree_view));
    EXPECT_TRUE(gtk_tree_view_get_headers_visible(tree_view));
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(tree_view)), GTK_SELECTION_NONE);
    EXPECT_EQ(gtk_tree_view_get_n_columns(tree_view), 3u);
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tree_view, 0)), "ID");
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tree_view, 1)), "Name");
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tree_view, 2)), "");
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree_view), nullptr), 3);

    const struct {
        int row, column;
        Cell expected;
    } cases[] = {
        {0, 0, {"1", false, false}}, {0, 2, {"", false, false}},     {1, 1, {"B", false, true}},
        {1, 2, {"extra", true, true}}, {2, 0, {"3", false, false}}, {2, 1, {"", false, false}},
    };
    for (const auto& c : cases) {
        Cell cell = cell_at(tree_view, c.row, c.column);
        EXPECT_EQ(cell.text, c.expected.text) << c.row << "," << c.column;
        EXPECT_EQ(cell.red, c.expected.red) << c.row << "," << c.column;
        EXPECT_EQ(cell.pink, c.expected.pink) << c.row << "," << c.column;
    }

    // An empty table yields a view with no tree view inside it.
    TablePtr empty = table_of("");
    GtkWidget* empty_view = keep(kv_gui_create_csv_view(empty.get()));
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(empty_view)), nullptr);
}

}  // namespace
