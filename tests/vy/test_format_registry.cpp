// The format registry: built-in order behind an application-registered first format, open
// by extension then by search with each pass's stopping results, lookups by exact name,
// and the extension of a path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vy/formats/vy_formats.h"
#include "vy/vy_format.h"

namespace {

// What each probe format answers to open_read, by path; 3 when not listed.
std::map<std::string, std::map<std::string, VyError>> answers;
std::vector<std::string> tried; // probe names in the order open_read was called

// Compression names handed to each probe's descriptor; check_write decides which a mode and type
// accept.
const char *const probe_compressions[] = {"NONE", "RLE", "BIG"};

// A format whose open_read answer is looked up in answers and whose every call is logged in tried,
// so the tests see which formats the registry asks and in what order.
class ProbeFormat : public VyFormat {
  public:
    ProbeFormat(const char *name, const char *extensions)
        : VyFormat(name, "probe", extensions, probe_compressions, 3, 1) {}
    VyError open_read(const char *path) override {
        // Logged before answering, so formats that fail still appear in the call order.
        tried.push_back(desc.name);
        auto &mine = answers[desc.name];
        auto it = mine.find(path);
        return it == mine.end() ? VY_ERR_FORMAT : it->second;
    }
    VyError create_write(const char *path) override {
        // Creation fails with VY_ERR_OPEN for any path containing "nodir/", letting CreateByName
        // see a format's own create error passed back.
        return std::strstr(path, "nodir/") ? VY_ERR_OPEN : VY_ERR_NONE;
    }
    VyError close() override { return VY_ERR_NONE; }
    void *native_handle() override { return this; }
    VyError read_info(int) override { return VY_ERR_NONE; }
    VyError read_data(void *) override { return VY_ERR_NONE; }
    VyError write_info() override { return VY_ERR_NONE; }
    VyError write_data(const void *) override { return VY_ERR_NONE; }
    // RLE only for Gray; BIG never; bytes only.
    VyError check_write(const char *c, VyColorMode mode, VyDataType type) const override {
        // The type is checked before the compression, so a wrong type gives VY_ERR_DATA even when
        // no compression is named.
        if (type != VY_BYTE) return VY_ERR_DATA;
        if (!c || !*c || !std::strcmp(c, "NONE")) return VY_ERR_NONE;
        if (!std::strcmp(c, "RLE") && vy_color_space(mode) == VY_GRAY) return VY_ERR_NONE;
        return VY_ERR_COMPRESSION;
    }
};

VyFormat *avi_make() {
    return new ProbeFormat("AVI", "*.avi;");
}
VyFormat *probe_make() {
    return new ProbeFormat("PROBE", "*.prb;");
}
VyFormat *probe2_make() {
    return new ProbeFormat("PROBE2", "*.prb;*.tst;");
}
// A factory that makes no format; ZFullRegistryRefuses fills the registry with it.
VyFormat *no_format_make() {
    return nullptr;
}

class VyRegistryTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // As the program does: its own first format before any other use. The built-ins,
        // given before it, still come after it.
        vy_formats_register();
        vy_format_register(avi_make);
        const char *names[VY_FORMATS_MAX];
        int count = 0;
        // Taken before the two probes are added, so FourteenNamesInOrder sees only AVI and the
        // built-ins.
        vy_format_names(names, &count);
        first_names.assign(names, names + count);
        // Registered last, so in both the extension pass and the search they come after AVI and
        // the built-ins.
        vy_format_register(probe_make);
        vy_format_register(probe2_make);
    }
    void SetUp() override {
        // The answers and the call log are globals shared by all tests, so each test starts them
        // empty.
        answers.clear();
        tried.clear();
    }
    void TearDown() override {
        for (const std::string &p : paths) std::remove(p.c_str());
    }
    // An existing file whose content no format claims, so that the search of the real
    // formats goes on past it.
    std::string junk(const char *name) {
        std::string p = std::string("vy_registry_") + name;
        std::FILE *f = std::fopen(p.c_str(), "wb");
        // 1024 'Z' bytes; TearDown removes the file again through paths.
        for (int i = 0; i < 1024; ++i) std::fputc('Z', f);
        std::fclose(f);
        paths.push_back(p);
        return p;
    }
    std::vector<std::string> tried_after(size_t n) {
        return std::vector<std::string>(tried.begin(), tried.begin() + std::min(n, tried.size()));
    }

    static std::vector<std::string> first_names;
    std::vector<std::string> paths;
};

std::vector<std::string> VyRegistryTest::first_names;

TEST_F(VyRegistryTest, FourteenNamesInOrder) {
    const std::vector<std::string> expected = {"AVI", "TIFF", "JPEG", "PNG", "GIF", "BMP", "RAS",
                                               "NUX", "SGI",  "PCX",  "TGA", "PNM", "ICO", "KRN"};
    EXPECT_EQ(first_names, expected);
    int count = 0;
    vy_format_names(nullptr, &count);
    // With a null array only the count comes back: the 14 first names plus PROBE and PROBE2.
    EXPECT_EQ(count, 16);
}

TEST_F(VyRegistryTest, ExtensionIsTriedFirstAndLowerCased) {
    // The name ends in ".AVI" and only AVI is asked, so the extension matched "*.avi;" after
    // lower-casing.
    std::string p = junk("clip.AVI");
    answers["AVI"][p] = VY_ERR_NONE;
    VyError error = -1;
    VyFormat *format = vy_format_open_any(p.c_str(), &error);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(error, VY_ERR_NONE);
    EXPECT_STREQ(format->desc.name, "AVI");
    EXPECT_EQ(tried, std::vector<std::string>{"AVI"});
    delete format;
}

TEST_F(VyRegistryTest, FirstPassThenEveryOtherFormat) {
    std::string p = junk("a.prb");
    VyError error = -1;
    // First pass: the formats listing "prb", in registration order; then the rest from the start
    // of the list, skipping those already asked. Built-ins are asked as well but only probes log
    // to tried. With no taker the error is VY_ERR_FORMAT.
    EXPECT_EQ(vy_format_open_any(p.c_str(), &error), nullptr);
    EXPECT_EQ(error, VY_ERR_FORMAT);
    EXPECT_EQ(tried, (std::vector<std::string>{"PROBE", "PROBE2", "AVI"}));

    // Extensions are found by substring: "pr" lies in "*.prb;".
    tried.clear();
    std::string s = junk("a.pr");
    EXPECT_EQ(vy_format_open_any(s.c_str(), &error), nullptr);
    EXPECT_EQ(tried, (std::vector<std::string>{"PROBE", "PROBE2", "AVI"}));

    tried.clear();
    std::string q = junk("a.bin");
    // No format lists "bin", so every format is tried in registry order until PROBE2 accepts.
    answers["PROBE2"][q] = VY_ERR_NONE;
    VyFormat *format = vy_format_open_any(q.c_str(), &error);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->desc.name, "PROBE2");
    EXPECT_EQ(tried, (std::vector<std::string>{"AVI", "PROBE", "PROBE2"}));
    delete format;
}

TEST_F(VyRegistryTest, StoppingResultsOfEachPass) {
    struct Case {
        const char *file;
        const char *format;
        VyError answer;
        VyError error;
        std::vector<std::string> tried;
    };
    // After a search that runs out, the error is VY_ERR_FORMAT rather than the last answer a
    // format gave.
    const Case cases[] = {
        // First pass: open, access and compression failures end the search.
        {"c.prb", "PROBE", VY_ERR_COMPRESSION, VY_ERR_COMPRESSION, {"PROBE"}},
        {"o.prb", "PROBE", VY_ERR_OPEN, VY_ERR_OPEN, {"PROBE"}},
        {"d.prb", "PROBE", VY_ERR_DATA, VY_ERR_FORMAT, {"PROBE", "PROBE2", "AVI"}},
        // Second pass: a compression failure lets the search go on.
        {"c.bin", "AVI", VY_ERR_COMPRESSION, VY_ERR_FORMAT, {"AVI", "PROBE", "PROBE2"}},
        {"r.bin", "AVI", VY_ERR_ACCESS, VY_ERR_ACCESS, {"AVI"}},
    };
    for (const Case &c : cases) {
        answers.clear();
        tried.clear();
        std::string p = junk(c.file);
        answers[c.format][p] = c.answer;
        VyError error = -1;
        EXPECT_EQ(vy_format_open_any(p.c_str(), &error), nullptr) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_EQ(tried, c.tried) << c.file;
    }
}

TEST_F(VyRegistryTest, LookupsByExactName) {
    VyFormat *format = vy_format_find("PROBE2");
    ASSERT_NE(format, nullptr);
    delete format;
    // Names are matched case-sensitively.
    EXPECT_EQ(vy_format_find("probe2"), nullptr);

    const char *description = nullptr, *extensions = nullptr;
    int multi = 0;
    EXPECT_EQ(vy_format_describe("KRN", &description, &extensions, &multi), VY_ERR_NONE);
    EXPECT_STREQ(extensions, "*.krn;");
    EXPECT_EQ(vy_format_describe("XYZ", nullptr, nullptr, nullptr), VY_ERR_FORMAT);

    const char *names[VY_FORMATS_MAX];
    int count = 0;
    // Each of the three compressions is put to check_write: Gray bytes accept NONE and RLE, RGB
    // bytes only NONE.
    EXPECT_EQ(vy_format_write_compressions("PROBE", names, &count, VY_GRAY, VY_BYTE), 0);
    EXPECT_EQ(std::vector<std::string>(names, names + count),
              (std::vector<std::string>{"NONE", "RLE"}));
    vy_format_write_compressions("PROBE", names, &count, VY_RGB, VY_BYTE);
    EXPECT_EQ(count, 1);
    // A mode of -1 lists all three without checking.
    vy_format_write_compressions("PROBE", names, &count, -1, VY_BYTE);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(vy_format_write_compressions("nope", names, &count, -1, -1), VY_ERR_FORMAT);

    EXPECT_EQ(vy_format_write_check("PROBE", "RLE", VY_RGB, VY_BYTE), VY_ERR_COMPRESSION);
    // A null compression counts as none, so only the int type is refused.
    EXPECT_EQ(vy_format_write_check("PROBE", nullptr, VY_RGB, VY_INT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("nope", "", VY_RGB, VY_BYTE), VY_ERR_FORMAT);
}

TEST_F(VyRegistryTest, CreateByName) {
    VyError error = -1;
    // An unknown name fails in both calls before any file is made.
    EXPECT_EQ(vy_format_create_file("x.out", "NOSUCH", &error), nullptr);
    EXPECT_EQ(error, VY_ERR_FORMAT);
    EXPECT_EQ(vy_file_create("x.out", "NOSUCH", &error), nullptr);
    EXPECT_EQ(error, VY_ERR_FORMAT);
    EXPECT_EQ(vy_format_create_file("nodir/x.out", "PROBE", &error), nullptr);
    // The format's own create_write result is passed back.
    EXPECT_EQ(error, VY_ERR_OPEN);

    VyImageFile *file = vy_file_create("x.out", "PROBE", &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, VY_ERR_NONE);
    char name[VY_FORMAT_NAME_SIZE], compression[VY_COMPRESSION_SIZE];
    int count = -1;
    vy_file_info(file, name, compression, &count);
    EXPECT_STREQ(name, "PROBE");
    // A new file starts with no compression set and no images.
    EXPECT_STREQ(compression, "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file->is_new, 1);
    // A created file gets 101 buckets; an opened one has 599 (see AttributesTravelWithTheImage).
    EXPECT_EQ(file->attrs->table->bucket_count, 101);
    // Map needs byte samples: refused before the format is asked.
    EXPECT_EQ(vy_file_info_write(file, 4, 4, VY_MAP, VY_USHORT), VY_ERR_DATA);
    // BIG is only stored here; it is refused once vy_file_info_write asks check_write.
    vy_file_compression_set(file, "BIG");
    EXPECT_EQ(vy_file_info_write(file, 4, 4, VY_GRAY, VY_BYTE), VY_ERR_COMPRESSION);
    vy_file_compression_set(file, "RLE-and-much-longer");
    vy_file_info(file, nullptr, compression, nullptr);
    // The stored name is cut to its first 11 characters.
    EXPECT_STREQ(compression, "RLE-and-muc");
    vy_file_close(file);
}

TEST(VyPathExtension, Cases) {
    struct Case {
        const char *path;
        const char *ext; // null: none
    };
    // The extension is what follows the last dot after the last '/' or '\\', lower-cased; a dot in
    // a directory name or at the start of the file name gives none, a trailing dot an empty
    // string.
    const Case cases[] = {
        {"dir.d/name", nullptr}, {"a.TIF", "tif"},   {".hidden", nullptr},
        {"name.", ""},           {"", nullptr},      {"c:\\x.y\\pic.JpG", "jpg"},
        {"noext", nullptr},      {"a.b.Gif", "gif"},
    };
    for (const Case &c : cases) {
        char *ext = vy_path_extension(c.path);
        if (c.ext) {
            ASSERT_NE(ext, nullptr) << c.path;
            EXPECT_STREQ(ext, c.ext) << c.path;
        } else {
            EXPECT_EQ(ext, nullptr) << c.path;
        }
        // The result is heap memory the caller frees; free on a null result does nothing.
        std::free(ext);
    }
}

// Runs last: fills the registry with factories that make nothing, which every walk skips.
TEST_F(VyRegistryTest, ZFullRegistryRefuses) {
    int count = 0;
    vy_format_names(nullptr, &count);
    // Registers until the registry answers -1 for full.
    while (vy_format_register(no_format_make) != -1) {
    }
    EXPECT_EQ(vy_format_register(no_format_make), -1);
    int after = 0;
    vy_format_names(nullptr, &after);
    // The count stays the same because factories that return null are skipped when names are
    // listed.
    EXPECT_EQ(after, count);
}

} // namespace
