// The built-in file formats: the entry point that makes them known to the registry, and each
// format's registration function and factory. Each format file defines its vy_<name>_make (a
// new, unopened object) and vy_<name>_register (adds the factory to the registry).
//
// A program or test that reads or writes image files calls vy_formats_register once, before
// or after registering formats of its own: the registry adds the thirteen built-ins on its
// first use, in the order listed, behind any format registered before that. AVI is Win32
// code (vy_avi) and registered by the program itself, before any use, so it comes first.
#pragma once

#include "vy/vy_format.h"

void vy_formats_register(); // once is enough; later calls do nothing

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
