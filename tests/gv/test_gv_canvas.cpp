// Canvas core: which slots run on create, activate, switch and kill; simulation bits;
// driver attributes; state save and restore.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gv/gv_canvas.h"
#include "gv/gv_sim.h"
#include "gv/wd.h"
#include "tests/gv/rec_canvas.h"

namespace {

// rec_create copies the config, so a local config may go out of scope once the canvas exists.
GvCanvasHandle make(const RecConfig &config) { return rec_canvas_make(config); }

// Creation activates the new canvas only to replay the default attributes, then deactivates it.
// clip_xmax 99 is width-1 of the default 100-pixel config, and window_xmax 25.0 is 100 pixels at 4
// per millimetre.
TEST(GvCanvas, CreateReplaysAttributesAndLeavesNoCanvasActive)
{
    rec_log_clear();
    RecConfig config;
    GvCanvasHandle c = make(config);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rec_log_text(), "activate A; bg FFFFFF; fg 000000; opacity 1; combine 0; "
                              "line_type 0; line_width 1; hatch 0; fill_style 0; font 0 0 12; "
                              "align 9; angle 0; marker_type 1; marker_size 10; deactivate A");
    EXPECT_EQ(gv_canvas_active_get(), nullptr);
    GvCanvasRec *r = c->rec;
    EXPECT_EQ(r->handle, c);
    EXPECT_EQ(r->context, rec_driver_get());
    EXPECT_EQ(r->clip_mode, GV_CLIP_OFF);
    EXPECT_EQ(r->clip_xmin, 0);
    EXPECT_EQ(r->clip_xmax, 99);
    EXPECT_EQ(r->clip_ymax, 99);
    EXPECT_EQ(r->fg_color, 0u);
    EXPECT_EQ(r->bg_color, 0xFFFFFFu);
    EXPECT_EQ(r->bg_opacity, GV_BG_TRANSPARENT);
    EXPECT_EQ(r->marker_type, 1);
    EXPECT_EQ(r->marker_size, 10);
    EXPECT_EQ(r->line_width, 1);
    EXPECT_EQ(r->font_size, 12);
    EXPECT_EQ(r->text_align, GV_ALIGN_BASE_LEFT);
    EXPECT_EQ(r->world.viewport_xmax, 99);
    EXPECT_DOUBLE_EQ(r->world.window_xmax, 25.0);
    // Killing a canvas that is not active only releases it.
    rec_log_clear();
    gv_canvas_kill(c);
    EXPECT_EQ(rec_log_text(), "release A");
}

// With a canvas already active, creation deactivates it, replays on the new one, and reactivates
// the old one, leaving the caller's active canvas unchanged.
TEST(GvCanvas, CreateKeepsThePreviouslyActiveCanvas)
{
    RecConfig a, b;
    b.name = "B";
    GvCanvasHandle ca = make(a);
    gv_canvas_activate(ca);
    rec_log_clear();
    GvCanvasHandle cb = make(b);
    // B's replay runs between A's deactivation and reactivation.
    EXPECT_EQ(rec_log.front(), "deactivate A");
    EXPECT_EQ(rec_log[1], "activate B");
    EXPECT_EQ(rec_log[rec_log.size() - 2], "deactivate B");
    EXPECT_EQ(rec_log.back(), "activate A");
    EXPECT_EQ(gv_canvas_active_get(), ca);
    gv_canvas_kill(cb);
    gv_canvas_kill(ca);
}

// Three ways to fail: the driver's create leaving no data, a null cell, and a cell holding a null
// context.
TEST(GvCanvas, FailedCreationGivesNull)
{
    RecConfig config;
    config.create_fails = true;
    EXPECT_EQ(make(config), nullptr);
    EXPECT_EQ(gv_canvas_create(nullptr, &config), nullptr);
    GvDriverContext *empty = nullptr;
    EXPECT_EQ(gv_canvas_create(&empty, &config), nullptr);
}

// Activating the canvas already active calls reactivate instead of activate; switching deactivates
// the old canvas first. Each call returns 0 because the default config results are 0.
TEST(GvCanvas, ActivationCallsReactivateOrDeactivateThenActivate)
{
    RecConfig a, b;
    b.name = "B";
    GvCanvasHandle ca = make(a), cb = make(b);
    rec_log_clear();
    EXPECT_EQ(gv_canvas_activate(ca), 0);
    EXPECT_EQ(gv_canvas_activate(ca), 0);
    EXPECT_EQ(gv_canvas_activate(cb), 0);
    EXPECT_EQ(rec_log_text(), "activate A; reactivate A; deactivate A; activate B");
    EXPECT_EQ(gv_canvas_active_get(), cb);
    rec_log_clear();
    // Killing the active canvas calls no deactivate slot and leaves none active.
    gv_canvas_kill(cb);
    EXPECT_EQ(rec_log_text(), "release B");
    EXPECT_EQ(gv_canvas_active_get(), nullptr);
    EXPECT_EQ(gv_canvas_active_rec(), nullptr);
    EXPECT_EQ(gv_canvas_activate(nullptr), -1);
    gv_canvas_kill(ca);
}

// A negative result from activate or from reactivate leaves no canvas active: A fails only on
// reactivation, B on its first activation.
TEST(GvCanvas, DriverRefusalLeavesNoCanvasActive)
{
    RecConfig a, b;
    b.name = "B";
    a.reactivate_result = -1;
    b.activate_result = -1;
    GvCanvasHandle ca = make(a), cb = make(b);
    EXPECT_EQ(gv_canvas_activate(ca), 0);
    EXPECT_EQ(gv_canvas_activate(ca), -1);
    EXPECT_EQ(gv_canvas_active_get(), nullptr);
    EXPECT_EQ(gv_canvas_activate(cb), -1);
    EXPECT_EQ(gv_canvas_active_get(), nullptr);
    // With none active this goes through on_activate, which returns 0 for A, so A stays active
    // until the null activation below clears it.
    gv_canvas_activate(ca);
    EXPECT_EQ(gv_canvas_activate(nullptr), -1);
    EXPECT_EQ(gv_canvas_active_get(), nullptr);
    gv_canvas_kill(ca);
    gv_canvas_kill(cb);
}

using GvSimulation = RecCanvas;

// Each call returns the bits in force before it; -1 only reads them, so the first call returns 0
// and the set of six bits returns 0 as well.
TEST_F(GvSimulation, BitsRebindSlotsToTheSoftwareRenderer)
{
    EXPECT_EQ(gv_simulation_set(-1), 0);
    EXPECT_EQ(gv_simulation_set(GV_SIM_LINE | GV_SIM_BOX | GV_SIM_ARC | GV_SIM_SECTOR |
                                GV_SIM_RECT | GV_SIM_MARKER),
              0);
    EXPECT_EQ(rec->slots.draw_line, gv_sim_line);
    EXPECT_EQ(rec->slots.fill_box, gv_sim_box);
    EXPECT_EQ(rec->slots.draw_arc, gv_sim_arc);
    EXPECT_EQ(rec->slots.fill_sector, gv_sim_sector);
    EXPECT_EQ(rec->slots.draw_rect, gv_sim_rect);
    EXPECT_EQ(rec->slots.draw_marker, gv_sim_marker);
    // The driver's own slots stay where no bit asks.
    EXPECT_NE(rec->slots.set_pixel, nullptr);
    EXPECT_NE(rec->slots.draw_text, gv_sim_text);
    EXPECT_EQ(rec->sim->span_solid, gv_sim_line); // runs follow the line slot now

    // A new set of bits starts from the driver's slots again.
    EXPECT_EQ(gv_simulation_set(GV_SIM_TEXT), 0x378);
    EXPECT_NE(rec->slots.draw_line, gv_sim_line);
    EXPECT_EQ(rec->slots.draw_text, gv_sim_text);
    EXPECT_NE(rec->sim->span_solid, gv_sim_line);
    rec_log_clear();
    gv_text_angle_set(30); // the angle is the software text's now: the driver is not told
    EXPECT_EQ(rec_log_text(), "");

    // 0 is only recorded.
    EXPECT_EQ(gv_simulation_set(0), GV_SIM_TEXT);
    EXPECT_EQ(rec->slots.draw_text, gv_sim_text);
    EXPECT_EQ(gv_simulation_set(-1), 0);
}

// Each case first restores the driver's world slots with GV_SIM_MARKER, which still nulls
// draw_wd_marker as the end of the test shows, then checks that its bits null the named slot.
TEST(GvSimulationWorld, BitsClearTheWorldSlots)
{
    RecConfig config;
    config.world_slots = true;
    GvCanvasHandle c = make(config);
    gv_canvas_activate(c);
    GvSlots &s = c->rec->slots;
    struct Case {
        int bits;
        // A pointer to a GvSlots member of the four-double signature, so one table covers line,
        // rect, box and window slots.
        void (*GvSlots::*slot)(double, double, double, double);
    } cases[] = {{GV_SIM_LINE, &GvSlots::draw_wd_line},
                 {GV_SIM_RECT, &GvSlots::draw_wd_rect},
                 {GV_SIM_BOX, &GvSlots::fill_wd_box},
                 {GV_SIM_NO_WORLD_SLOTS, &GvSlots::draw_wd_line},
                 {GV_SIM_NO_WORLD_SLOTS, &GvSlots::wd_window_changed}};
    for (const Case &k : cases) {
        gv_simulation_set(GV_SIM_MARKER); // back to the driver's world slots
        ASSERT_NE(s.*k.slot, nullptr);
        gv_simulation_set(k.bits);
        EXPECT_EQ(s.*k.slot, nullptr) << k.bits;
    }
    // Each of the three polygon bits nulls the world vertices slot.
    for (int bits : {GV_SIM_POLYLINE, GV_SIM_POLYGON, GV_SIM_CLIP_POLYGON}) {
        gv_simulation_set(GV_SIM_MARKER);
        ASSERT_NE(s.draw_wd_vertices, nullptr);
        gv_simulation_set(bits);
        EXPECT_EQ(s.draw_wd_vertices, nullptr) << bits;
    }
    gv_simulation_set(GV_SIM_MARKER);
    EXPECT_EQ(s.draw_wd_marker, nullptr);
    EXPECT_NE(s.draw_wd_line, nullptr);
    gv_canvas_kill(c);
}

// The clip polygon is set while the driver still clips, so the driver holds it; the log is cleared
// so only the switch shows.
TEST_F(GvSimulation, ClipBitsTakeClippingFromTheDriver)
{
    gv_poly_begin(GV_POLY_CLIP);
    gv_poly_vertex(0, 0);
    gv_poly_vertex(50, 0);
    gv_poly_vertex(50, 50);
    gv_poly_end();
    rec_log_clear();
    gv_simulation_set(GV_SIM_CLIP_RECT);
    // The driver is told to stop clipping; its clip slots are replaced by the defaults and the
    // clip polygon goes to the software renderer.
    EXPECT_EQ(rec_log_text(), "clip_mode 0");
    EXPECT_NE(rec->slots.set_clip_mode, nullptr);
    rec_log_clear();
    gv_clip_rect_set(1, 2, 3, 4);
    gv_clip_mode_set(GV_CLIP_RECT);
    EXPECT_EQ(rec_log_text(), "");
    // The rectangle and mode go to the software renderer instead of the driver, which hears
    // nothing.
    EXPECT_EQ(rec->sim->clip_count, 4);
    // Without the clip bits the polygon and the clip mode go back to the driver.
    rec_log_clear();
    gv_simulation_set(GV_SIM_LINE);
    // Dropping the clip bits gives the stored polygon back to the driver first, then the mode set
    // while clipping was simulated.
    EXPECT_EQ(rec_log_text(), "vertices 3 0,0 50,0 50,50; clip_mode 1");
}

// The RGB driver takes no bits: both calls return 0 and the slot table stays byte for byte the
// same.
TEST(GvSimulationRgb, RgbCanvasRefusesBits)
{
    GvCanvasHandle c = gv_canvas_create(gv_rgb_driver_get(), (void *)"20x10");
    ASSERT_NE(c, nullptr);
    gv_canvas_activate(c);
    GvSlots before = c->rec->slots;
    EXPECT_EQ(gv_simulation_set(GV_SIM_TEXT), 0);
    EXPECT_EQ(gv_simulation_set(-1), 0);
    EXPECT_EQ(memcmp(&before, &c->rec->slots, sizeof before), 0);
    gv_canvas_kill(c);
}

// A pixel count too large, a negative width or a zero width each make the RGB driver's create
// fail, so the handle is null.
TEST(GvCanvasRgb, OverflowingSizeIsRefused)
{
    EXPECT_EQ(gv_canvas_create(gv_rgb_driver_get(), (void *)"70000x70000"), nullptr);
    EXPECT_EQ(gv_canvas_create(gv_rgb_driver_get(), (void *)"-5x10"), nullptr);
    EXPECT_EQ(gv_canvas_create(gv_rgb_driver_get(), (void *)"0x10"), nullptr);
}

using GvAttrExtTest = RecCanvas;

// File-level storage the extension callbacks write; it persists across the tests in this file.
void *stored = nullptr;
void ext_set(void *v) { stored = v; }
void *ext_get() { return stored; }
char ext_text[2048];
// Bounded by its own 2048 bytes, so the 1023-character result below comes from the core's
// formatting, not from this copy.
void ext_set_text(void *v) { snprintf(ext_text, sizeof ext_text, "%s", (const char *)v); }

TEST_F(GvAttrExtTest, RegisterFindSetGet)
{
    static GvAttrExt a = {"ATTR", ext_set, ext_get};
    static GvAttrExt a2 = {"ATTR", ext_set, nullptr};
    static GvAttrExt t = {"TEXT", ext_set_text, nullptr};
    EXPECT_EQ(gv_attrext_register(rec, &a), 0);
    EXPECT_EQ(gv_attrext_register(rec, &t), 0);
    int dummy = 5;
    gv_attrext_set("ATTR", &dummy);
    EXPECT_EQ(gv_attrext_get("ATTR"), &dummy);
    EXPECT_EQ(gv_attrext_get("attr"), nullptr); // names are case-sensitive
    EXPECT_EQ(gv_attrext_get("NONE"), nullptr);
    gv_attrext_set("NONE", &dummy);             // nothing to call
    // A second registration of a name takes the first one's place.
    gv_attrext_register(rec, &a2);
    int index = -1;
    EXPECT_EQ(gv_attrext_find(rec, "ATTR", &index), &a2);
    // The replacement keeps index 0 and the count stays at 2.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(rec->attr_ext_count, 2);
    EXPECT_EQ(gv_attrext_get("ATTR"), nullptr); // no get function
    // Formatted values are bounded by the 1024-character buffer.
    std::string longer(3000, 'x');
    gv_attrext_set_fmt("TEXT", "%s-%d", longer.c_str(), 7);
    EXPECT_EQ(strlen(ext_text), 1023u);
}

// Registrations 0 to GV_ATTREXT_MAX-1 succeed; the next returns -1 and the count stays at the
// limit.
TEST_F(GvAttrExtTest, TableOfHundredRefusesMore)
{
    static GvAttrExt entries[GV_ATTREXT_MAX + 1];
    static char names[GV_ATTREXT_MAX + 1][8];
    for (int i = 0; i <= GV_ATTREXT_MAX; i++) {
        snprintf(names[i], sizeof names[i], "A%d", i);
        entries[i] = {names[i], nullptr, nullptr};
        EXPECT_EQ(gv_attrext_register(rec, &entries[i]), i < GV_ATTREXT_MAX ? 0 : -1);
    }
    EXPECT_EQ(rec->attr_ext_count, GV_ATTREXT_MAX);
}

// The range check accepts bounds in either order, passes the first x span and refuses it one
// higher, and refuses the extreme y spans.
TEST(GvCanvasMisc, VersionRangeCheckAndContext)
{
    EXPECT_STREQ(gv_version_get(), "4.3.2");
    struct Case {
        int xmin, xmax, ymin, ymax, ok;
    } cases[] = {{0, 10, 0, 10, 1},
                 {10, 0, 10, 0, 1},
                 {-0x40000000, 0x3FFFFFFE, 0, 0, 1},
                 {-0x40000000, 0x3FFFFFFF, 0, 0, 0},
                 {0, 0, 0x7FFFFFFF, 0, 0},
                 {0, 0, -0x7FFFFFFF, 0x7FFFFFFF, 0}};
    for (const Case &k : cases)
        EXPECT_EQ(gv_range_check(k.xmin, k.xmax, k.ymin, k.ymax), k.ok) << k.xmin << " " << k.xmax;
    EXPECT_EQ(gv_context_caps_get(rec_driver_get()), 0x12345678u);
    EXPECT_EQ(gv_context_caps_get(nullptr), 0u);
    rec_log_clear();
    // Play forwards bounds and data to the driver's play slot and returns its 7; the out-of-range
    // x span below returns -1 instead.
    EXPECT_EQ(gv_context_play(rec_driver_get(), 0, 9, 0, 9, (void *)"f.cgm"), 7);
    EXPECT_EQ(rec_log_text(), "play 0 9 0 9 f.cgm");
    EXPECT_EQ(gv_context_play(rec_driver_get(), 0, 0x7FFFFFFF, 0, 9, nullptr), -1);
    EXPECT_EQ(gv_context_callback_set(rec_driver_get(), 0, nullptr), -1);
    RecConfig config;
    GvCanvasHandle c = make(config);
    EXPECT_EQ(gv_canvas_context_get(c), rec_driver_get());
    gv_canvas_kill(c);
}

TEST(GvCanvasMisc, CreateFmtIsBounded)
{
    // The recording driver takes a config, so this only shows the text is formatted and cut:
    // the RGB driver reads its size from it.
    GvCanvasHandle c = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d %s", 8, 4,
                                            std::string(2000, ' ').c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rec->width, 8);
    EXPECT_EQ(c->rec->height, 4);
    gv_canvas_kill(c);
}

using GvStateTest = RecCanvas;

// State saved from fixture canvas A is restored onto B. Origin 5,6 shifts clip rectangle 0..9 to
// 5..14 in x and 6..15 in y, and the polygon's 0,0 and 10,0 to 5,6 and 15,6.
TEST_F(GvStateTest, SaveAndRestoreAppliesTheWholeState)
{
    const unsigned char cells[4] = {1, 0, 0, 1};
    const GvColor colors[6] = {1, 2, 3, 4, 5, 6};
    gv_stipple_set(2, 2, cells);
    gv_pattern_set(3, 2, colors);
    gv_fg_color_set(0x112233);
    gv_line_width_set(3);
    gv_text_align_set(GV_ALIGN_CENTER);
    gv_origin_set(5, 6);
    gv_clip_rect_set(0, 9, 0, 9);
    gv_poly_begin(GV_POLY_CLIP);
    gv_poly_vertex(0, 0);
    gv_poly_vertex(10, 0);
    gv_poly_vertex(0, 10);
    gv_poly_end();
    gv_clip_mode_set(GV_CLIP_POLYGON);
    gv_fill_style_set(GV_FILL_STIPPLE);
    gv_font_desc_set("Times, Bold 10");
    gv_wd_window_set(0, 10, 0, 20);

    GvState *state = gv_state_save();
    ASSERT_NE(state, nullptr);
    RecConfig other;
    other.name = "B";
    GvCanvasHandle b = make(other);
    gv_canvas_activate(b);
    rec_log_clear();
    gv_state_restore(state);
    GvCanvasRec *r = b->rec;
    EXPECT_EQ(r->fg_color, 0x112233u);
    EXPECT_EQ(r->line_width, 3);
    EXPECT_EQ(r->text_align, GV_ALIGN_CENTER);
    EXPECT_EQ(r->origin_x, 5);
    EXPECT_EQ(r->clip_xmin, 5);
    EXPECT_EQ(r->clip_xmax, 14);
    EXPECT_EQ(r->clip_mode, GV_CLIP_POLYGON);
    EXPECT_EQ(r->clip_poly_count, 3);
    EXPECT_EQ(r->fill_style, GV_FILL_STIPPLE);
    EXPECT_STREQ(r->font_desc, "Times, Bold 10");
    EXPECT_EQ(r->pattern_w, 3);
    // 4 is the cell count of the 2 by 2 stipple.
    EXPECT_EQ(r->stipple_cap, 4);
    EXPECT_NE(r->stipple, rec->stipple); // its own copy
    EXPECT_DOUBLE_EQ(r->world.window_ymax, 20.0);
    // The driver heard the clip polygon and rectangle before the attributes.
    EXPECT_EQ(rec_log[0], "vertices 3 5,6 15,6 5,16");
    EXPECT_EQ(rec_log[1], "clip_rect 5 14 6 15");
    EXPECT_EQ(rec_log[2], "clip_mode 2");
    gv_canvas_kill(b);
    gv_canvas_activate(canvas);
}

} // namespace
