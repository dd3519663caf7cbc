// Client-side image buffers: planes (owned or wrapped) or an off-screen image, with a region.
#include <cstdlib>

#include "gv/gv_core.h"
#include "gv/gv_quant.h"

// RGB, RGBA and off-screen kinds are kept; every other value becomes 256, which
// gv_imagebuf_rgb_to_map passes on as the palette size of an index buffer.
static int kind_normalise(int kind)
{
    return kind == GV_IMAGE_RGB || kind == GV_IMAGE_RGBA || kind == GV_IMAGE_OFFSCREEN ? kind
                                                                                         : 256;
}

static GvImageBuf *buffer_new(int w, int h, int kind)
{
    // Both blocks are zeroed, so owns starts at 0 and every plane pointer at null; if either
    // allocation fails, both are freed.
    GvImageBuf *buffer = (GvImageBuf *)calloc(1, sizeof(GvImageBuf));
    GvImageBufData *data = (GvImageBufData *)calloc(1, sizeof(GvImageBufData));
    if (!buffer || !data) {
        free(buffer);
        free(data);
        return nullptr;
    }
    buffer->width = w;
    buffer->height = h;
    buffer->kind = kind_normalise(kind);
    buffer->data = data;
    // The region starts as the whole image.
    data->xmin = 0;
    data->xmax = w - 1;
    data->ymin = 0;
    data->ymax = h - 1;
    return buffer;
}

void gv_imagebuf_kill(GvImageBuf *buffer)
{
    if (!buffer)
        return;
    GvImageBufData *d = buffer->data;
    // Only buffers from gv_imagebuf_create own their storage; a wrapped buffer leaves its planes
    // and off-screen image to the caller. The null pointers calloc left let this also release a
    // partly built buffer.
    if (d->owns) {
        free(d->index);
        free(d->colors);
        free(d->red);
        free(d->green);
        free(d->blue);
        free(d->alpha);
        gv_offimage_kill(d->offimage);
    }
    free(d);
    free(buffer);
}

GvImageBuf *gv_imagebuf_create(int w, int h, int kind)
{
    // The cell count is checked before anything is allocated and is the byte size of each plane.
    int cells = gv_cell_count(w, h);
    if (cells < 0)
        return nullptr;
    GvImageBuf *buffer = buffer_new(w, h, kind);
    if (!buffer)
        return nullptr;
    GvImageBufData *d = buffer->data;
    d->owns = 1;
    int ok;
    switch (buffer->kind) {
    case GV_IMAGE_OFFSCREEN:
        ok = (d->offimage = gv_offimage_create(w, h)) != nullptr;
        break;
    case GV_IMAGE_RGB:
    case GV_IMAGE_RGBA:
        d->red = (unsigned char *)malloc(cells);
        d->green = (unsigned char *)malloc(cells);
        d->blue = (unsigned char *)malloc(cells);
        ok = d->red && d->green && d->blue;
        if (buffer->kind == GV_IMAGE_RGBA)
            ok = ok && (d->alpha = (unsigned char *)malloc(cells)) != nullptr;
        break;
    default:
        d->index = (unsigned char *)malloc(cells);
        // The palette holds 256 zeroed colours, the largest size.
        d->colors = (GvColor *)calloc(256, sizeof(GvColor));
        ok = d->index && d->colors;
        break;
    }
    // Any failed allocation releases whatever was obtained and returns null.
    if (!ok) {
        gv_imagebuf_kill(buffer);
        return nullptr;
    }
    return buffer;
}

GvImageBuf *gv_imagebuf_wrap(int w, int h, int kind, void *p1, void *p2, void *p3, void *p4)
{
    if (gv_cell_count(w, h) < 0)
        return nullptr;
    GvImageBuf *buffer = buffer_new(w, h, kind);
    if (!buffer)
        return nullptr;
    GvImageBufData *d = buffer->data;
    // Pointers are stored as given: p1 is the off-screen image, red plane or index plane; p2 green
    // or the palette; p3 blue; p4 alpha for RGBA only.
    switch (buffer->kind) {
    case GV_IMAGE_OFFSCREEN:
        d->offimage = (GvOffImage *)p1;
        break;
    case GV_IMAGE_RGB:
    case GV_IMAGE_RGBA:
        d->red = (unsigned char *)p1;
        d->green = (unsigned char *)p2;
        d->blue = (unsigned char *)p3;
        if (buffer->kind == GV_IMAGE_RGBA)
            d->alpha = (unsigned char *)p4;
        break;
    default:
        d->index = (unsigned char *)p1;
        d->colors = (GvColor *)p2;
        break;
    }
    return buffer;
}

void gv_imagebuf_read(GvImageBuf *buffer, int x, int y)
{
    if (!buffer)
        return;
    GvImageBufData *d = buffer->data;
    // Off-screen buffers copy the canvas area at x, y; RGB and RGBA read their full width by
    // height into the colour planes, leaving alpha as it is; index buffers read nothing.
    if (buffer->kind == GV_IMAGE_OFFSCREEN)
        gv_offimage_get(d->offimage, x, y);
    else if (buffer->kind == GV_IMAGE_RGB || buffer->kind == GV_IMAGE_RGBA)
        gv_image_rgb_get(d->red, d->green, d->blue, x, y, buffer->width, buffer->height);
}

void gv_imagebuf_rgb_to_map(const GvImageBuf *source, GvImageBuf *target)
{
    // Needs an RGB or RGBA source of the target's size; the target's kind is used as the palette
    // size, and its index plane and palette must be allocated.
    if (!source || !target || (source->kind != GV_IMAGE_RGB && source->kind != GV_IMAGE_RGBA) ||
        target->kind <= 0 || source->width != target->width || source->height != target->height)
        return;
    const GvImageBufData *s = source->data;
    gv_rgb_to_map(source->width, source->height, s->red, s->green, s->blue, target->data->index,
                  target->kind, target->data->colors);
}

void *gv_imagebuf_data_get(GvImageBuf *buffer, int which)
{
    if (!buffer)
        return nullptr;
    GvImageBufData *d = buffer->data;
    // Selectors 0 to 6 give red, green, blue, alpha, index, palette and off-screen image; any
    // other selector, or a member the kind leaves unset, returns null.
    switch (which) {
    case 0: return d->red;
    case 1: return d->green;
    case 2: return d->blue;
    case 3: return d->alpha;
    case 4: return d->index;
    case 5: return d->colors;
    case 6: return d->offimage;
    default: return nullptr;
    }
}

void gv_imagebuf_region_set(GvImageBuf *buffer, int xmin, int xmax, int ymin, int ymax)
{
    if (!buffer)
        return;
    // Bounds are stored unchecked; clamping and the zero-means-last-cell rule apply only when the
    // buffer is put.
    buffer->data->xmin = xmin;
    buffer->data->xmax = xmax;
    buffer->data->ymin = ymin;
    buffer->data->ymax = ymax;
}

void gv_imagebuf_put(GvImageBuf *buffer, int x, int y, int w, int h)
{
    if (!buffer)
        return;
    GvImageBufData *d = buffer->data;
    int iw = buffer->width, ih = buffer->height;
    switch (buffer->kind) {
    case GV_IMAGE_OFFSCREEN:
        // An off-screen buffer is drawn at its own size; w and h apply only to plane buffers.
        gv_offimage_put_rect(d->offimage, x, y, d->xmin, d->xmax, d->ymin, d->ymax);
        break;
    case GV_IMAGE_RGBA:
        gv_image_rgba_put_rect(iw, ih, d->red, d->green, d->blue, d->alpha, x, y, w, h, d->xmin,
                               d->xmax, d->ymin, d->ymax);
        break;
    case GV_IMAGE_RGB:
        gv_image_rgb_put_rect(iw, ih, d->red, d->green, d->blue, x, y, w, h, d->xmin, d->xmax,
                              d->ymin, d->ymax);
        break;
    default:
        gv_image_map_put_rect(iw, ih, d->index, d->colors, x, y, w, h, d->xmin, d->xmax, d->ymin,
                              d->ymax);
        break;
    }
}
