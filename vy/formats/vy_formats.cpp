/*
 * Hands the registry the function that adds the built-in formats; the registry calls formats_add
 * itself.
 */
#include "vy/formats/vy_formats.h"

namespace {

// In the registry's order of the built-in formats.
void formats_add() {
    vy_tiff_register();
    vy_jpeg_register();
    vy_png_register();
    vy_gif_register();
    vy_bmp_register();
    vy_ras_register();
    vy_nux_register();
    vy_sgi_register();
    vy_pcx_register();
    vy_tga_register();
    vy_pnm_register();
    vy_ico_register();
    vy_krn_register();
}

} // namespace

void vy_formats_register() {
    // The static's initialiser runs only on the first call, so later calls do nothing.
    static const bool given = (vy_format_builtins_set(formats_add), true);
    (void)given;
}
