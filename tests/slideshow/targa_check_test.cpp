/*
 * Writes small made-up TGA files to a test directory and checks which of them TargaTooShortToLoad
 * calls too short for their run-length data. The table tests build a header and filler with Targa,
 * and ExpectVerdicts puts each case at the same path and compares the verdict. The pairs of cases
 * sit on either side of a limit, one byte apart. The last two tests go through ImportPicture as
 * well: broken files must yield no picture and one message, while run-length files saved by
 * FreeImage must still load.
 */
#include <gtest/gtest.h>

#include "slideshow/picture_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/targa_check.h"
#include "support/test_services.h"

namespace {

// An 18-byte TGA header followed by the given number of data bytes.
std::vector<uint8_t> Targa(uint8_t type, uint8_t depth, uint16_t width, uint16_t height,
                           size_t dataBytes, uint8_t idLength = 0, uint8_t mapType = 0,
                           uint16_t mapLength = 0, uint8_t mapBits = 0) {
    // Sizes are little-endian pairs, so a height of 400 is stored as 0x90, 0x01. The map length
    // and map bits together give the size of the colour map that follows the image id.
    std::vector<uint8_t> b = {idLength,
                              mapType,
                              type,
                              0,
                              0,
                              uint8_t(mapLength),
                              uint8_t(mapLength >> 8),
                              mapBits,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(width),
                              uint8_t(width >> 8),
                              uint8_t(height),
                              uint8_t(height >> 8),
                              depth,
                              0};
    // The image id and the colour map get no bytes of their own: dataBytes has to include them,
    // which is why the cases below add 10 or 768 to the pixel bytes.
    b.resize(b.size() + dataBytes, 0x7f);
    return b;
}

// One file with the verdict expected for it; the text only names the case when it fails.
struct Case {
    std::vector<uint8_t> bytes;
    bool tooShort;
    const char* what;
};

class TargaCheck : public ::testing::Test {
protected:
    // Each case overwrites the same file. The EXPECT does not end the loop, so one wrong verdict
    // still lets the remaining cases run.
    void ExpectVerdicts(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            WriteBytes(path, c.bytes);
            EXPECT_EQ(TargaTooShortToLoad(path), c.tooShort) << c.what;
        }
    }
    TestServices s;
    // Built from s.dir, so it has to be declared after s: members are initialised in the order of
    // their declaration.
    std::string path = s.dir / "p.tga";
};

// The loader's run-length buffer is (bytes after the header) / rows and must hold one pixel;
// one column wide, that is the bound that binds.
TEST_F(TargaCheck, RunLengthDataMustHoldAPixelPerRow) {
    // With 400 rows of one 24-bit pixel, 1200 bytes give 1200 / 400 = 3 bytes a row, enough for a
    // pixel; 1199 give 2 in whole numbers, one too few. An image id or a colour map is taken off
    // first: 256 entries of 24 bits are 768 bytes, and 15-bit entries take two bytes each, so 512.
    ExpectVerdicts({
        {Targa(10, 24, 1, 400, 3 * 400), false, "24 bits, three bytes a row"},
        {Targa(10, 24, 1, 400, 3 * 400 - 1), true, "24 bits, one byte short"},
        {Targa(10, 32, 1, 400, 4 * 400), false, "32 bits, four bytes a row"},
        {Targa(10, 32, 1, 400, 4 * 400 - 1), true, "32 bits, one byte short"},
        {Targa(10, 16, 1, 400, 2 * 400 - 1), true, "16 bits, one byte short"},
        {Targa(10, 15, 1, 400, 2 * 400), false, "15 bits, two bytes a row"},
        {Targa(9, 8, 1, 400, 400), false, "8 bits mapped, a byte a row"},
        {Targa(11, 8, 1, 400, 399), true, "8 bits grey, a byte short"},
        {Targa(10, 24, 1, 400, 3 * 400 + 10, 10), false, "image id counted"},
        {Targa(10, 24, 1, 400, 3 * 400 + 9, 10), true, "image id counted, a byte short"},
        {Targa(9, 8, 1, 400, 400 + 768, 0, 1, 256, 24), false, "8-bit colour map skipped"},
        {Targa(9, 8, 1, 400, 399 + 768, 0, 1, 256, 24), true,
         "8-bit colour map skipped, a byte short"},
        {Targa(10, 16, 1, 400, 800 + 512, 0, 1, 256, 15), false,
         "15-bit colour map rounds up to bytes"},
        {Targa(10, 16, 1, 400, 799 + 512, 0, 1, 256, 15), true, "15-bit colour map, a byte short"},
        {Targa(10, 24, 1, 400, 0, 200), true, "data would start past the end"},
        {Targa(2, 24, 300, 400, 0), false, "uncompressed: the loader reads it in rows"},
        {Targa(10, 12, 300, 400, 0), false, "depth the loader refuses by itself"},
        {Targa(10, 24, 300, 0, 0), false, "no rows: the loader refuses it by itself"},
        {Targa(10, 24, 0, 400, 0), false, "no columns: the loader refuses it by itself"},
        {{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24}, true, "header cut short"},
    });
}

// Wider pictures: the data must hold every pixel at the tightest encoding, a count byte and one
// pixel for each 128 pixels.
TEST_F(TargaCheck, RunLengthDataMustHoldThePicture) {
    // 300 x 400 is 120000 pixels, or 937.5 runs of 128, rounded up to 938 packets of 1 + 3 bytes:
    // 3752 bytes. The row rule alone would pass 3751, as 3751 / 400 is 9. The last case would need
    // 524232 packets of 3 bytes, about 1.5 MB.
    ExpectVerdicts({
        {Targa(10, 24, 300, 400, 938 * 4), false, "300 x 400, 24 bits, 938 packets"},
        {Targa(10, 24, 300, 400, 938 * 4 - 1), true, "300 x 400, 24 bits, a byte short"},
        {Targa(11, 8, 240, 320, 600 * 2), false, "240 x 320, 8 bits, 600 packets"},
        {Targa(11, 8, 240, 320, 600 * 2 - 1), true, "240 x 320, 8 bits, a byte short"},
        // Found by fuzzing: 65529 x 1024 at 15 bits in 2 KB, two bytes a row, kept the loader
        // busy past the fuzzer's timeout.
        {Targa(10, 15, 65529, 1024, 2275, 230), true, "65529 x 1024 in 2 KB"},
    });
}

// Fuzzing inputs on which the image library (3.18.0, Debian 12) returned an already freed
// picture, and spent ten minutes reading past a buffer, respectively.
TEST_F(TargaCheck, FilesTheLoaderMishandlesAreRefusedOnImport) {
    // Both inputs are 17 bytes long, one less than the TGA header.
    const std::vector<uint8_t> freedPicture = {0x00, 0x2b, 0x0a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                               0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f, 0x0f};
    const std::vector<uint8_t> tenMinutes = {0x89, 0x50, 0x0a, 0x50, 0x6e, 0xe6, 0xe6, 0x89, 0x50,
                                             0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x5b, 0x20};
    std::vector<uint8_t> tenMinutesWhole = tenMinutes;
    tenMinutesWhole.push_back(0);  // with its header complete it still has no pixel data
    for (const std::vector<uint8_t>& bytes : {freedPicture, tenMinutes, tenMinutesWhole}) {
        // The prompt is shared by all three inputs, and the check below wants exactly one message
        // for each.
        s.prompt.texts.clear();
        WriteBytes(path, bytes);
        EXPECT_EQ(ImportPicture(path, s.prompt), nullptr);
        EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"'" + path + "' can not be loaded!"});
    }
}

// Guards against a check that is too strict: files from a real encoder, in 24 and 32 bits, in grey
// and in a single colour, must pass both the check and the import.
TEST_F(TargaCheck, RealRunLengthPicturesStillImport) {
    FIBITMAP* marked = MarkedPicture(300, 400);
    FIBITMAP* withAlpha = FreeImage_ConvertTo32Bits(marked);
    FIBITMAP* uniform =
        FreeImage_Allocate(240, 320, 24);  // one colour: the tightest run-length file
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(marked);
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, marked, (s.dir / "rgb.tga").c_str(), TARGA_SAVE_RLE));
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, withAlpha, (s.dir / "rgba.tga").c_str(), TARGA_SAVE_RLE));
    ASSERT_TRUE(
        FreeImage_Save(FIF_TARGA, uniform, (s.dir / "uniform.tga").c_str(), TARGA_SAVE_RLE));
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, grey, (s.dir / "grey.tga").c_str(), TARGA_SAVE_RLE));
    for (FIBITMAP* b : {marked, withAlpha, uniform, grey}) FreeImage_Unload(b);
    for (const char* name : {"rgb.tga", "rgba.tga", "uniform.tga", "grey.tga"}) {
        EXPECT_FALSE(TargaTooShortToLoad(s.dir / name)) << name;
        // release() hands the picture over to the test, which therefore has to unload it itself.
        FIBITMAP* slide = ImportPicture(s.dir / name, s.prompt).release();
        ASSERT_NE(slide, nullptr) << name;
        FreeImage_Unload(slide);
    }
    EXPECT_TRUE(s.prompt.texts.empty());
}

}  // namespace
