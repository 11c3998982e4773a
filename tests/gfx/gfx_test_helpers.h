#pragma once

// Drawing tests without a display: a stand-in for the GUI layer's hooks
// (the shared icons from the resource archive, fonts built as the GUI
// builder builds them, the view font from its file) and white image
// surfaces with pixel probes.

#include "foundation/formats.h"
#include "foundation/gfx_cairo.h"
#include "foundation/gfx_image.h"
#include "foundation/gui_hooks.h"
#include "foundation/rectangle.h"
#include "foundation/resources.h"
#include "raster_probe.h"
#include "support/test_support.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// One byte of 0xRRGGBB: shift 16 red, 8 green, 0 blue.
inline int channel(uint32_t rgb, int shift)
{
    return int(rgb >> shift & 0xFF);
}

// The context's source colour (a solid pattern).
struct Rgba {
    double r, g, b, a;
};
inline Rgba source_of(cairo_t* cr)
{
    Rgba c{};
    EXPECT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &c.r, &c.g, &c.b, &c.a), CAIRO_STATUS_SUCCESS);
    return c;
}

// Installs the GUI hooks for one test; counts the font requests.
class StandInGui {
public:
    // Icons are loaded once per test program.
    static KvGfxImage* checkbox_icon(int on) { return icons().at(on ? 1 : 0).get(); }
    static KvGfxImage* menu_icon() { return icons().at(2).get(); }

    StandInGui()
    {
        EXPECT_NE(menu_icon(), nullptr);
        active = this;
        KvGuiHooks hooks = {};
        hooks.get_checkbox_icon_image = &checkbox_icon;
        hooks.get_text_tab_menu_icon_image = &menu_icon;
        hooks.get_font_description = &font_description;
        kv_gui_hooks_set(&hooks);
    }
    ~StandInGui()
    {
        kv_gui_hooks_set(nullptr);
        active = nullptr;
    }
    StandInGui(const StandInGui&) = delete;
    StandInGui& operator=(const StandInGui&) = delete;

    // Scales the fonts made from now on, as a change of the widget's font.
    double font_size_factor = 1.0;
    int font_calls = 0;
    std::array<int, 4> font_requests = {};  // by style
    double last_fallback_size = 0.0;

private:
    static inline StandInGui* active = nullptr;

    static double font_factor() { return active ? active->font_size_factor : 1.0; }

    static std::array<kv::GfxImagePtr, 3>& icons()
    {
        static std::array<kv::GfxImagePtr, 3> loaded = {
            kv::GfxImagePtr(kv_resources_load_image("checkbox_off.png", KV_FILE_TYPE_PNG, 0)),
            kv::GfxImagePtr(kv_resources_load_image("checkbox_on.png", KV_FILE_TYPE_PNG, 0)),
            kv::GfxImagePtr(kv_resources_load_image("text_tab_menu.png", KV_FILE_TYPE_PNG, 0)),
        };
        return loaded;
    }

    // Without a widget the GUI builder's rule is "Sans" at the fallback
    // pixel size, then bold, italic, or bold "Arial, Sans" 1.6 times larger.
    static PangoFontDescription* font_description(GtkWidget*, int style, double fallback_size)
    {
        if (active) {
            active->font_calls++;
            if (style >= 0 && style < 4)
                active->font_requests[style]++;
            active->last_fallback_size = fallback_size;
        }
        PangoFontDescription* description = pango_font_description_from_string("Sans");
        pango_font_description_set_absolute_size(description, fallback_size * font_factor() * PANGO_SCALE);
        switch (style) {
        case 1:
            pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
            break;
        case 2:
            pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
            break;
        case 3:
            pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
            pango_font_description_set_family(description, "Arial, Sans");
            pango_font_description_set_absolute_size(
                description, static_cast<int>(pango_font_description_get_size(description) * 1.6));
            break;
        default:
            break;
        }
        return description;
    }
};

// Installs the view font hook for one scope, with the font the start-up
// loads ("Liberation Sans Bold" from the build's install folder, else from
// the system); the other hooks stay as they were.
class ViewFont {
public:
    ViewFont() : saved_(*kv_gui_hooks_get())
    {
        face_ = load();
        EXPECT_NE(face_, nullptr) << "no LiberationSans-Bold.ttf";
        current = face_;
        KvGuiHooks hooks = saved_;
        hooks.get_view_font_face = [] { return current; };
        kv_gui_hooks_set(&hooks);
    }
    ~ViewFont()
    {
        kv_gui_hooks_set(&saved_);
        current = nullptr;
        if (face_)
            cairo_font_face_destroy(face_);
    }
    ViewFont(const ViewFont&) = delete;
    ViewFont& operator=(const ViewFont&) = delete;

    cairo_font_face_t* face() const { return face_; }

private:
    static inline cairo_font_face_t* current = nullptr;

    static cairo_font_face_t* load()
    {
        for (const char* path : {KV_TEST_BIN_DIR "/fonts/LiberationSans-Bold.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}) {
            if (!g_file_test(path, G_FILE_TEST_IS_REGULAR))
                continue;
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path));
            FcPatternAddInteger(pattern, FC_INDEX, 0);
            cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
            FcPatternDestroy(pattern);
            if (cairo_font_face_status(face) == CAIRO_STATUS_SUCCESS)
                return face;
            cairo_font_face_destroy(face);
        }
        return nullptr;
    }

    KvGuiHooks saved_;
    cairo_font_face_t* face_ = nullptr;
};

// A white sheet of `width` x `height` sheet pixels at a device scale, drawn
// with line width 1 in black, with or without alpha.
class Canvas {
public:
    Canvas(int width, int height, double scale = 1.0, cairo_format_t format = CAIRO_FORMAT_ARGB32)
        : surface_(cairo_image_surface_create(format, static_cast<int>(width * scale),
                                              static_cast<int>(height * scale)))
    {
        cairo_surface_set_device_scale(surface_.get(), scale, scale);
        cr_.reset(cairo_create(surface_.get()));
        cairo_set_source_rgb(cr_.get(), 1, 1, 1);
        cairo_paint(cr_.get());
        cairo_set_source_rgb(cr_.get(), 0, 0, 0);
        cairo_set_line_width(cr_.get(), 1.0);
    }

    cairo_t* cr() const { return cr_.get(); }
    cairo_surface_t* surface() const { return surface_.get(); }
    int device_width() const { return cairo_image_surface_get_width(surface_.get()); }
    int device_height() const { return cairo_image_surface_get_height(surface_.get()); }

    // 0xRRGGBB of a device pixel (the sheet is opaque).
    uint32_t pixel(int x, int y) const { return argb_at(surface_.get(), x, y) & 0xFFFFFF; }

    // The current path's extents: x1, y1, x2, y2.
    std::array<double, 4> path_extents() const
    {
        std::array<double, 4> e{};
        cairo_path_extents(cr_.get(), &e[0], &e[1], &e[2], &e[3]);
        return e;
    }

    // The pixels' bytes; without alpha the unused byte reads 0.
    std::vector<unsigned char> snapshot() const
    {
        cairo_surface_flush(surface_.get());
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        std::vector<unsigned char> bytes(data, data + cairo_image_surface_get_stride(surface_.get()) * device_height());
        if (cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_RGB24) {
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                const guint32 word = *reinterpret_cast<const guint32*>(&bytes[i]) & 0xFFFFFF;
                std::memcpy(&bytes[i], &word, 4);
            }
        }
        return bytes;
    }

    // Where the pixels differ from a snapshot(): "none", or the box of the
    // device pixels that changed ("x,y WxH").
    std::string changes_since(const std::vector<unsigned char>& before) const
    {
        const std::vector<unsigned char> now = snapshot();
        if (now.size() != before.size())
            return "another size";
        const size_t stride = cairo_image_surface_get_stride(surface_.get());
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for (int y = 0; y < device_height(); y++) {
            for (int x = 0; x < device_width(); x++) {
                const size_t at = y * stride + size_t(x) * 4;
                if (std::memcmp(&now[at], &before[at], 4) == 0)
                    continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0)
            return "none";
        return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right - left + 1) + "x"
            + std::to_string(bottom - top + 1);
    }

    // Calls f(x, y, 0xRRGGBB) for each device pixel of a rectangle, clipped
    // to the surface.
    template <class F>
    void for_each_pixel(int x, int y, int width, int height, F&& f) const
    {
        for (int py = std::max(y, 0); py < std::min(y + height, device_height()); py++)
            for (int px = std::max(x, 0); px < std::min(x + width, device_width()); px++)
                f(px, py, pixel(px, py));
    }

    // What lies in a rectangle of device pixels (clipped to the surface).
    struct Probe {
        int inked = 0;           // pixels that are not white
        int darkest = 0xFF;      // lowest channel value seen
        int matching = 0;        // pixels of the colour asked for
        KvRectangle bounds = {}; // of the inked pixels
    };
    Probe probe(int x, int y, int width, int height, uint32_t colour = 0xFFFFFFFF) const
    {
        Probe result;
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for_each_pixel(x, y, width, height, [&](int px, int py, uint32_t value) {
            if (value == colour)
                result.matching++;
            if (value == 0xFFFFFF)
                return;
            result.inked++;
            for (int shift : {0, 8, 16})
                result.darkest = std::min(result.darkest, channel(value, shift));
            left = std::min(left, px);
            top = std::min(top, py);
            right = std::max(right, px);
            bottom = std::max(bottom, py);
        });
        if (result.inked)
            result.bounds = {left, top, right - left + 1, bottom - top + 1};
        return result;
    }
    Probe probe(const KvRectangle& r, uint32_t colour = 0xFFFFFFFF) const
    {
        return probe(r.x, r.y, r.width, r.height, colour);
    }
    Probe probe_all(uint32_t colour = 0xFFFFFFFF) const { return probe(0, 0, device_width(), device_height(), colour); }

private:
    kv::CairoSurfacePtr surface_;
    kv::CairoPtr cr_;
};

// Positions far outside any view, as only damaged files hold them.
inline constexpr double far_away_positions[] = {1e50, 1e100, 1e308, -1e308};
// Seconds a small drawing may take before it counts as hanging; each takes
// milliseconds.
inline constexpr unsigned drawing_time_limit = 10;

// What `draw` changes on a white canvas of `width` x `height` (as
// changes_since), after the text it returns and followed by cairo's error
// if the context has one. Drawn in a forked child, so that a drawing that
// hangs fails the test after `drawing_time_limit` seconds.
inline std::string changes_in_child(int width, int height, const std::function<std::string(const Canvas&)>& draw)
{
    return run_in_child(
               [&] {
                   Canvas canvas(width, height);
                   const std::vector<unsigned char> before = canvas.snapshot();
                   const std::string note = draw(canvas);
                   const cairo_status_t status = cairo_status(canvas.cr());
                   return note + canvas.changes_since(before)
                       + (status ? std::string(", ") + cairo_status_to_string(status) : "");
               },
               drawing_time_limit)
        .result;
}

}  // namespace kvtest
