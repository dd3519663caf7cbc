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

