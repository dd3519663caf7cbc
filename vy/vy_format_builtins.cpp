/*
 * Registers the thirteen built-in formats; this call order becomes their order in the registry and
 * in the open search.
 */
#include "vy/vy_formats.h"

void vy_format_builtins() {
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
