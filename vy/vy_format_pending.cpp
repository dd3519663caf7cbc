// Built-in formats whose own file is not yet part of the toolkit. Each answers to its name
// and extensions so that the registry keeps its order, but recognises no file and writes
// nothing. A format's file defines its vy_<name>_make and vy_<name>_register; its line here
// goes when that file comes.
#include "vy/vy_formats.h"

namespace {

class VyPendingFormat : public VyFormat {
  public:
    VyPendingFormat(const char *name, const char *description, const char *extensions,
                    int multi_image)
        : VyFormat(name, description, extensions, nullptr, 0, multi_image) {}

    VyError open_read(const char *) override { return VY_ERR_FORMAT; }
    VyError create_write(const char *) override { return VY_ERR_FORMAT; }
    void close() override {}
    void *native_handle() override { return nullptr; }
    VyError read_info(int) override { return VY_ERR_DATA; }
    VyError read_data(void *) override { return VY_ERR_ACCESS; }
    VyError write_info() override { return VY_ERR_DATA; }
    VyError write_data(const void *) override { return VY_ERR_ACCESS; }
    VyError check_write(const char *, VyColorMode, VyDataType) const override {
        return VY_ERR_DATA;
    }
};

} // namespace

#define VY_PENDING_FORMAT(id, name, description, extensions, multi_image)                          \
    VyFormat *vy_##id##_make() {                                                                   \
        return new VyPendingFormat(name, description, extensions, multi_image);                    \
    }                                                                                              \
    void vy_##id##_register() {                                                                    \
        vy_format_register(vy_##id##_make);                                                        \
    }

VY_PENDING_FORMAT(tiff, "TIFF", "Tagged Image File Format", "*.tif;*.tiff;", 1)
VY_PENDING_FORMAT(jpeg, "JPEG", "JPEG File Interchange Format",
                  "*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jfi;", 0)
VY_PENDING_FORMAT(png, "PNG", "Portable Network Graphic Format", "*.png;", 0)
VY_PENDING_FORMAT(gif, "GIF", "Graphics Interchange Format", "*.gif;", 1)
VY_PENDING_FORMAT(bmp, "BMP", "Windows Device Independent Bitmap", "*.bmp;*.dib;", 0)
VY_PENDING_FORMAT(ras, "RAS", "Sun Raster File", "*.ras;", 0)
VY_PENDING_FORMAT(nux, "NUX", "ZAN image in NUX special format", "*.nux;", 0)
VY_PENDING_FORMAT(sgi, "SGI", "Silicon Graphics Image File Format", "*.rgb;*.rgba;*.bw;*.sgi;", 0)
VY_PENDING_FORMAT(pcx, "PCX", "ZSoft Picture", "*.pcx;", 0)
VY_PENDING_FORMAT(tga, "TGA", "Truevision Graphics Adapter File", "*.tga;*.icb;*.vst;*.tpic;", 0)
VY_PENDING_FORMAT(pnm, "PNM", "Netpbm Portable Image Map", "*.pnm;*.pbm;*.ppm;*.pgm;", 1)
VY_PENDING_FORMAT(ico, "ICO", "Windows Icon", "*.ico;", 0)
VY_PENDING_FORMAT(krn, "KRN", "VY Kernel File Format", "*.krn;", 0)
