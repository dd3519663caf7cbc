// Client images: RGB, RGBA and index planes drawn zoomed into a target, and read back.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gv/gv_core.h"
#include "gv/gv_quant.h"
#include "gv/wd.h"

// Each of the four bounds is pulled into 0..size-1 of its own axis, so a region hanging off a side
// keeps only its on-image part, and a range lying wholly past one side ends up as the single edge
// column or row.
void gv_image_rect_clamp(int iw, int ih, int *xmin, int *xmax, int *ymin, int *ymax)
{
    auto low = [](int v, int size) { return v < 0 ? 0 : v > size - 1 ? size - 1 : v; };
    auto high = [](int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; };
    *xmin = low(*xmin, iw);
    *ymin = low(*ymin, ih);
    *xmax = high(*xmax, iw);
    *ymax = high(*ymax, ih);
}

// The defaults, range check and clamp every put shares; 0 when nothing is to be drawn (a
// refused size, or a region that is empty or inverted once clamped).
static int region_prepare(int iw, int ih, int *w, int *h, int *xmin, int *xmax, int *ymin,
                          int *ymax)
{
    // No active canvas, or a size that gv_cell_count refuses with a negative result, stops here
    // before any default is filled in.
    if (!gv_active || gv_cell_count(iw, ih) < 0)
        return 0;
    // A zero zoom width or height means drawing at the image's own size.
    if (*w == 0)
        *w = iw;
    if (*h == 0)
        *h = ih;
    // A zero upper bound stands for the last column or row, so four zero bounds, as the plain put
    // functions pass, select the whole image.
    if (*xmax == 0)
        *xmax = iw - 1;
    if (*ymax == 0)
        *ymax = ih - 1;
    // The range check sees the bounds as given, before they are clamped to the image.
    if (!gv_range_check(*xmin, *xmax, *ymin, *ymax))
        return 0;
    gv_image_rect_clamp(iw, ih, xmin, xmax, ymin, ymax);
    return *xmin <= *xmax && *ymin <= *ymax;
}

// Reads the w by h canvas block with caller corner x, y into three planes of at least w*h bytes
// each; nothing is read when the driver has no read slot.
void gv_image_rgb_get(unsigned char *red, unsigned char *green, unsigned char *blue, int x, int y,
                      int w, int h)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || gv_cell_count(w, h) < 0 || !rec->slots.read_rgb_image)
        return;
    gv_point_to_device(rec, &x, &y);
    rec->slots.read_rgb_image(red, green, blue, x, y, w, h);
}

void gv_image_rgb_put_rect(int iw, int ih, const unsigned char *red, const unsigned char *green,
                           const unsigned char *blue, int x, int y, int w, int h, int xmin,
                           int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    // All three colour planes must be present.
    if (!red || !green || !blue || !region_prepare(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax))
        return;
    // Only the corner goes to device coordinates; the region bounds stay in image cells.
    gv_point_to_device(rec, &x, &y);
    gv_world_mode_set(0);
    // Above 8 bits per pixel the driver takes the RGB planes directly.
    if (rec->bpp > 8) {
        rec->slots.draw_rgb_image(iw, ih, red, green, blue, x, y, w, h, xmin, xmax, ymin, ymax);
        return;
    }
    // Few bits per pixel: the region's rows go through a quantised index image.
    int rows = ymax - ymin + 1;
    int cells = gv_cell_count(iw, rows);
    std::unique_ptr<unsigned char[]> index(new (std::nothrow) unsigned char[cells]);
    // Zeroed and sized for 256 entries, enough for any palette size n below.
    std::unique_ptr<GvColor[]> colors(new (std::nothrow) GvColor[256]());
    if (!index || !colors)
        return;
    // Only rows ymin..ymax are quantised: the planes start at row ymin, the index image is iw by
    // rows with its own rows 0..rows-1, and the column bounds apply unchanged.
    size_t offset = (size_t)ymin * iw;
    // The palette size follows the depth, e.g. 4 bits gives 16 colours; a depth of 0 or less falls
    // back to 256.
    int n = rec->bpp > 0 ? 1 << rec->bpp : 256;
    gv_rgb_to_map(iw, rows, red + offset, green + offset, blue + offset, index.get(), n,
                  colors.get());
    rec->slots.draw_map_image(iw, rows, index.get(), colors.get(), x, y, w, h, xmin, xmax, 0,
                              rows - 1);
}

void gv_image_map_put_rect(int iw, int ih, const unsigned char *index, const GvColor *colors,
                           int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!index || !region_prepare(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax))
        return;
    gv_point_to_device(rec, &x, &y);
    // A null palette means the grey levels from gv_grey_palette_get.
    if (!colors)
        colors = gv_grey_palette_get();
    gv_world_mode_set(0);
    rec->slots.draw_map_image(iw, ih, index, colors, x, y, w, h, xmin, xmax, ymin, ymax);
}

// Alpha blending by the core for drivers that can read pixels back but not blend.
static void rgba_blend(int iw, const unsigned char *const source[3], const unsigned char *alpha,
                       int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax)
{
    // The blend works at the w by h target size: the canvas area under the image is read back,
    // mixed with the zoomed source and written back unzoomed.
    int cells = gv_cell_count(w, h);
    if (cells < 0)
        return;
    std::vector<unsigned char> planes[3];
    std::vector<int> cols, rows;
    // A failed allocation draws nothing.
    try {
        for (auto &p : planes)
            p.resize(cells);
        cols.resize(w);
        rows.resize(h);
    } catch (const std::bad_alloc &) {
        return;
    }
    // x, y are still caller coordinates; gv_image_rgb_get and the final put each convert them.
    gv_image_rgb_get(planes[0].data(), planes[1].data(), planes[2].data(), x, y, w, h);
    // Equal sizes give the identity map.
    gv_zoom_index_map(w, xmax - xmin + 1, cols.data());
    gv_zoom_index_map(h, ymax - ymin + 1, rows.data());
    for (int i = 0; i < h; i++) {
        for (int j = 0; j < w; j++) {
            // cols[j] and rows[i] are offsets into the region, so s indexes the full iw-wide
            // source planes.
            size_t s = (size_t)(rows[i] + ymin) * iw + (cols[j] + xmin);
            int a = alpha[s];
            for (int c = 0; c < 3; c++) {
                unsigned char &t = planes[c][(size_t)i * w + j];
                // Integer mix by alpha: 255 gives the source, 0 keeps the target, and a = 128 with
                // source 200 over target 100 gives (25600 + 12700) / 255 = 150.
                t = (unsigned char)((source[c][s] * a + t * (255 - a)) / 255);
            }
        }
    }
    // w, h equal to the plane size and zero bounds draw the blended block one to one at the same
    // corner, through the quantised path on shallow canvases.
    gv_image_rgb_put_rect(w, h, planes[0].data(), planes[1].data(), planes[2].data(), x, y, w, h,
                          0, 0, 0, 0);
}

void gv_image_rgba_put_rect(int iw, int ih, const unsigned char *red, const unsigned char *green,
                            const unsigned char *blue, const unsigned char *alpha, int x, int y,
                            int w, int h, int xmin, int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // Three routes in order: the driver blends, the core blends through a read-back, or, with no
    // alpha plane or neither slot, the image is drawn opaque and alpha is ignored.
    if (alpha && rec->slots.draw_rgba_image) {
        if (!red || !green || !blue ||
            !region_prepare(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax))
            return;
        gv_point_to_device(rec, &x, &y);
        gv_world_mode_set(0);
        rec->slots.draw_rgba_image(iw, ih, red, green, blue, alpha, x, y, w, h, xmin, xmax, ymin,
                                   ymax);
    } else if (alpha && rec->slots.read_rgb_image) {
        if (!red || !green || !blue ||
            !region_prepare(iw, ih, &w, &h, &xmin, &xmax, &ymin, &ymax))
            return;
        // The corner is left unconverted here because the calls inside rgba_blend convert it.
        const unsigned char *source[3] = {red, green, blue};
        rgba_blend(iw, source, alpha, x, y, w, h, xmin, xmax, ymin, ymax);
    } else {
        gv_image_rgb_put_rect(iw, ih, red, green, blue, x, y, w, h, xmin, xmax, ymin, ymax);
    }
}

// Zero bounds mean the whole image, as region_prepare fills them in.
void gv_image_rgb_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                      const unsigned char *blue, int x, int y, int w, int h)
{
    gv_image_rgb_put_rect(iw, ih, red, green, blue, x, y, w, h, 0, 0, 0, 0);
}

void gv_image_rgba_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                       const unsigned char *blue, const unsigned char *alpha, int x, int y, int w,
                       int h)
{
    gv_image_rgba_put_rect(iw, ih, red, green, blue, alpha, x, y, w, h, 0, 0, 0, 0);
}

void gv_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors, int x,
                      int y, int w, int h)
{
    gv_image_map_put_rect(iw, ih, index, colors, x, y, w, h, 0, 0, 0, 0);
}
