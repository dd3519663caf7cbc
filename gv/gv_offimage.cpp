// Off-screen images made by the active canvas's driver, and area moves.
#include <cstdlib>
#include <utility>

#include "gv/gv_core.h"
#include "gv/wd.h"

GvOffImage *gv_offimage_create(int w, int h)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || gv_cell_count(w, h) < 0)
        return nullptr;
    // The driver image is made first; if the wrapper cannot be allocated, it is released again.
    void *driver_image = rec->slots.create_offimage(w, h);
    if (!driver_image)
        return nullptr;
    // The copy, draw and release slots come from the canvas active now, so the image always
    // returns to this driver, while corner conversion uses whichever canvas is active at each
    // later call.
    GvOffImage *image = (GvOffImage *)malloc(sizeof(GvOffImage));
    if (!image) {
        rec->slots.release_offimage(driver_image);
        return nullptr;
    }
    *image = {w, h, driver_image, rec->slots.copy_to_offimage, rec->slots.draw_offimage,
              rec->slots.release_offimage};
    return image;
}

void gv_offimage_get(GvOffImage *image, int x, int y)
{
    if (!gv_active || !image)
        return;
    // Copies the canvas area at device x, y, at the image's own size, into the image.
    gv_point_to_device(gv_active, &x, &y);
    image->copy(image->driver_image, x, y);
}

void gv_offimage_put_rect(GvOffImage *image, int x, int y, int xmin, int xmax, int ymin, int ymax)
{
    if (!gv_active || !image)
        return;
    // As with client images, a zero upper bound means the last column or row, and the clamped
    // region is drawn unzoomed.
    if (xmax == 0)
        xmax = image->width - 1;
    if (ymax == 0)
        ymax = image->height - 1;
    if (!gv_range_check(xmin, xmax, ymin, ymax))
        return;
    gv_image_rect_clamp(image->width, image->height, &xmin, &xmax, &ymin, &ymax);
    if (xmin > xmax || ymin > ymax)
        return;
    gv_point_to_device(gv_active, &x, &y);
    gv_world_mode_set(0);
    image->draw(image->driver_image, x, y, xmin, xmax, ymin, ymax);
}

void gv_offimage_put(GvOffImage *image, int x, int y)
{
    gv_offimage_put_rect(image, x, y, 0, 0, 0, 0);
}

void gv_offimage_kill(GvOffImage *image)
{
    if (!image)
        return;
    image->release(image->driver_image);
    free(image);
}

void gv_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy)
{
    GvCanvasRec *rec = gv_active;
    // A zero move does nothing.
    if (!rec || !gv_range_check(xmin, xmax, ymin, ymax) || (dx == 0 && dy == 0))
        return;
    gv_rect_to_device(rec, &xmin, &xmax, &ymin, &ymax);
    // With invert_y the device y axis runs opposite to the caller's, so the vertical move changes
    // sign; the rectangle itself is converted by gv_rect_to_device.
    if (rec->invert_y)
        dy = -dy;
    gv_world_mode_set(0);
    rec->slots.move_area(xmin, xmax, ymin, ymax, dx, dy);
}

void gv_area_scroll_alt(int xmin, int xmax, int ymin, int ymax, int dx, int dy)
{
    gv_area_scroll(xmin, xmax, ymin, ymax, dx, dy);
}
