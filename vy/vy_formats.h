// Registration functions and factories of the file formats. Each format file defines its
// vy_<name>_make (a new, unopened object) and vy_<name>_register (adds the factory to the
// registry). The thirteen built-ins are registered by vy_format_builtins on the registry's
// first use, in the order listed; AVI is Win32 code and registered by the program itself,
// before any other use, so it comes first.
#pragma once

#include "vy/vy_format.h"

void vy_avi_register();
VyFormat *vy_avi_make();

void vy_tiff_register();
void vy_jpeg_register();
void vy_png_register();
void vy_gif_register();
void vy_bmp_register();
void vy_ras_register();
void vy_nux_register();
void vy_sgi_register();
void vy_pcx_register();
void vy_tga_register();
void vy_pnm_register();
void vy_ico_register();
void vy_krn_register();

VyFormat *vy_tiff_make();
VyFormat *vy_jpeg_make();
VyFormat *vy_png_make();
VyFormat *vy_gif_make();
VyFormat *vy_bmp_make();
VyFormat *vy_ras_make();
VyFormat *vy_nux_make();
VyFormat *vy_sgi_make();
VyFormat *vy_pcx_make();
VyFormat *vy_tga_make();
VyFormat *vy_pnm_make();
VyFormat *vy_ico_make();
VyFormat *vy_krn_make();
