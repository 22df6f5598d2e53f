/*
 * Checks how picture files become 240 x 320 slides of 24 bits: which part of the picture is kept,
 * how deep or unusual pixel formats are converted, what is refused and with which text, and how a
 * slide is written back as BMP. A typical test builds a picture in memory, saves it into the
 * fixture's directory, hands the path to ImportPicture and compares the returned pixels with the
 * source. Several tests send the same files through ImportSlides too, so both routes must give the
 * same slides and messages. The prompt collects its texts across calls, so a test comparing them
 * must clear it first or expect every message so far, in call order. The last test leaves files
 * aside and covers the slide list's texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "slideshow/ordered_import.h"
#include "slideshow/picture_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "support/test_services.h"

namespace {

// GoogleTest builds a new fixture object for each test, so prompt texts collected by one test
// don't reach the next.
class Import : public ::testing::Test {
protected:
    // With the default name, each call overwrites the same file, so a picture has to be imported
    // before the next one is marked. Pictures given to SaveAs are not unloaded afterwards by the
    // tests; one that is needed again is cloned first or saved with FreeImage_Save.
    std::string Marked(unsigned w, unsigned h, const char* name = "p.bmp") {
        std::string path = s.dir / name;
        SaveAs(MarkedPicture(w, h), FIF_BMP, path);
        return path;
    }
    TestServices s;
};

TEST_F(Import, UnscaledPicturesAreCutToTheCentre) {
    struct Case {
        // One side already fits in each case, so nothing is scaled and the surplus on the other
        // side is halved, rounding down: 301 wide gives (301 - 240) / 2 = 30, and 401 high gives
        // (401 - 320) / 2 = 40. The vertical cut counts from the bottom, because FreeImage numbers
        // scan lines from there.
        unsigned w, h, cutLeft, cutBottom;
    } cases[] = {{240, 320, 0, 0},  {300, 320, 30, 0}, {301, 320, 30, 0},
                 {240, 400, 0, 40}, {240, 401, 0, 40}, {500, 320, 130, 0}};
    for (const Case& c : cases) {
        FIBITMAP* slide = ImportPicture(Marked(c.w, c.h), s.prompt).release();
        ASSERT_NE(slide, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(FreeImage_GetWidth(slide), 240u);
        EXPECT_EQ(FreeImage_GetHeight(slide), 320u);
        EXPECT_EQ(FreeImage_GetBPP(slide), 24u);
        // The two opposite corners together pin the cut. The first gives the offset, the second
        // shows that the source was copied pixel for pixel: for 300 x 320 they must come from (30,
        // 0) and (269, 319).
        EXPECT_EQ(PlaceOf(slide, 0, 0), std::make_pair(c.cutLeft, c.cutBottom))
            << c.w << "x" << c.h;
        EXPECT_EQ(PlaceOf(slide, 239, 319), std::make_pair(c.cutLeft + 239, c.cutBottom + 319));
        FreeImage_Unload(slide);
    }
    EXPECT_TRUE(s.prompt.texts.empty());
}

// What the import must produce for a scaled picture: the whole picture box-scaled to W x H,
// then its centre.
std::vector<BYTE> Expected(FIBITMAP* source, unsigned W, unsigned H) {
    // The comparison is byte for byte, so this filter has to be the one the import uses. The
    // source is left unchanged and still belongs to the caller.
    FIBITMAP* scaled =
        FreeImage_Rescale(source, static_cast<int>(W), static_cast<int>(H), FILTER_BOX);
    std::vector<BYTE> bytes;
    // W must be at least 240 and H at least 320, or these unsigned differences wrap round. A 426 x
    // 320 picture gives x0 = 93 and y0 = 0; 240 x 398 gives x0 = 0 and y0 = 39.
    unsigned x0 = (W - 240) / 2, y0 = (H - 320) / 2;
    for (unsigned k = 0; k < 320; ++k) {
        // Copying row by row skips the padding that FreeImage adds to reach a multiple of four
        // bytes: a row 426 pixels wide has 1278 bytes of colour in 1280. The 720 bytes taken are
        // 240 pixels of three bytes.
        const BYTE* row = FreeImage_GetScanLine(scaled, static_cast<int>(y0 + k)) + 3 * x0;
        bytes.insert(bytes.end(), row, row + 720);
    }
    FreeImage_Unload(scaled);
    return bytes;
}

// Gives the rows in the same order and layout as Expected, bottom row first, so the two vectors
// can be compared directly. The slide must already be 240 x 320 with 24 bits, as the loop doesn't
// check.
std::vector<BYTE> Pixels(FIBITMAP* slide) {
    std::vector<BYTE> bytes;
    for (unsigned k = 0; k < 320; ++k) {
        const BYTE* row = FreeImage_GetScanLine(slide, static_cast<int>(k));
        bytes.insert(bytes.end(), row, row + 720);
    }
    return bytes;
}

TEST_F(Import, ScaledSizesFollowTheRatioRules) {
    struct Case {
        // A picture wider than 3:4 is brought to height 320, a narrower one to width 240, and the
        // other side is rounded down. So 640 x 480 gives 640 * 320 / 480 = 426, and 241 x 400
        // gives 400 * 240 / 241 = 398. 481 x 641 is just wider than 3:4, yet its width of 240.1
        // still rounds to 240, leaving nothing to cut.
        unsigned w, h, W, H;
    } cases[] = {{480, 640, 240, 320},  {640, 480, 426, 320},   {800, 600, 426, 320},
                 {1024, 768, 426, 320}, {1920, 1080, 568, 320}, {1000, 1000, 320, 320},
                 {241, 400, 240, 398},  {481, 641, 240, 320},   {2448, 3264, 240, 320}};
    for (const Case& c : cases) {
        FIBITMAP* source = MarkedPicture(c.w, c.h);
        std::string path = s.dir / "scaled.bmp";
        // Saved without SaveAs because the source is needed again below to work out the expected
        // pixels.
        FreeImage_Save(FIF_BMP, source, path.c_str(), 0);
        FIBITMAP* slide = ImportPicture(path, s.prompt).release();
        ASSERT_NE(slide, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(Pixels(slide), Expected(source, c.W, c.H)) << c.w << "x" << c.h;
        FreeImage_Unload(slide);
        FreeImage_Unload(source);
    }
}

TEST_F(Import, SlideHoldsItsPixelsAndNoMetadata) {
    // Photos carry EXIF blocks of many kilobytes; a slide keeps none of it, whatever its path
    // through the import (exactly 3:4, cut, scaled and cut, already 240 x 320).
    for (auto [w, h] : {std::pair{480u, 640u}, {240u, 400u}, {600u, 640u}, {240u, 320u}}) {
        FIBITMAP* source = MarkedPicture(w, h);
        FITAG* tag = FreeImage_CreateTag();
        std::string comment(60000, 'c');
        FreeImage_SetTagKey(tag, "Comment");
        FreeImage_SetTagType(tag, FIDT_ASCII);
        // The length includes the terminating zero. For ASCII tags one value is one byte, so count
        // and length are the same number.
        FreeImage_SetTagLength(tag, static_cast<DWORD>(comment.size() + 1));
        FreeImage_SetTagCount(tag, static_cast<DWORD>(comment.size() + 1));
        FreeImage_SetTagValue(tag, comment.c_str());
        // The bitmap keeps its own copy of the tag, which is why the tag can be deleted before the
        // picture is saved.
        FreeImage_SetMetadata(FIMD_COMMENTS, source, "Comment", tag);
        FreeImage_DeleteTag(tag);
        std::string path = s.dir / "photo.png";
        SaveAs(source, FIF_PNG, path);
        FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), 0);
        ASSERT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, loaded), 1u);  // the fixture has it
        FreeImage_Unload(loaded);
        FIBITMAP* slide = ImportPicture(path, s.prompt).release();
        ASSERT_NE(slide, nullptr);
        // Runs through the metadata models from the first to the raw EXIF block, so a block kept
        // under a model other than the comments would show up too.
        for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
            EXPECT_EQ(FreeImage_GetMetadataCount(static_cast<FREE_IMAGE_MDMODEL>(model), slide), 0u)
                << w << "x" << h << " model " << model;
        FreeImage_Unload(slide);
    }
}

TEST_F(Import, TooSmallMessages) {
    struct Case {
        unsigned w, h;
        // The size is judged on the file as it is, before scaling: 239 x 500 is refused for one
        // missing column although its height is ample. One short side gets the "required" wording,
        // two short sides get both minimums in one message. The texts start with the quote that
        // closes the path put in front of them below.
        std::string text;
    } cases[] = {{239, 320, "' is too small.\nWidth is 239, min. 240 required"},
                 {239, 500, "' is too small.\nWidth is 239, min. 240 required"},
                 {240, 319, "' is too small.\nHeight is 319, min. 320 required"},
                 {200, 300, "' is too small.\nWidth is 200 (min. 240), height is 300 (min. 320)"},
                 {239, 300, "' is too small.\nWidth is 239 (min. 240), height is 300 (min. 320)"}};
    for (const Case& c : cases) {
        s.prompt.texts.clear();
        std::string path = Marked(c.w, c.h);
        EXPECT_EQ(ImportPicture(path, s.prompt), nullptr);
        EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"'" + path + c.text});
    }
}

TEST_F(Import, FormatsComeOut24Bit) {
    FIBITMAP* marked = MarkedPicture(300, 400);
    // The conversion returns a new bitmap, so the marked original still has to be unloaded here.
    // At 300 x 400 this palette picture also goes through scaling, unlike the other two.
    SaveAs(FreeImage_ConvertTo8Bits(marked), FIF_GIF, s.dir / "pal.gif");
    FreeImage_Unload(marked);
    marked = MarkedPicture(240, 320);
    FIBITMAP* png = FreeImage_ConvertTo32Bits(marked);
    FreeImage_Unload(marked);
    BYTE* px = FreeImage_GetScanLine(png, 0);
    px[FI_RGBA_ALPHA] = 0;  // fully transparent, colour kept
    // Blending the transparent pixel with a background would lose this value. The picture is
    // already 240 x 320, so the same pixel can be looked up in the slide at the same place.
    px[FI_RGBA_RED] = 200;
    SaveAs(png, FIF_PNG, s.dir / "alpha.png");
    FIBITMAP* rgb16 = FreeImage_AllocateT(FIT_RGB16, 240, 320);
    SaveAs(rgb16, FIF_TIFF, s.dir / "deep.tif");
    for (const char* name : {"pal.gif", "alpha.png", "deep.tif"}) {
        FIBITMAP* slide = ImportPicture(s.dir / name, s.prompt).release();
        ASSERT_NE(slide, nullptr) << name;
        EXPECT_EQ(FreeImage_GetBPP(slide), 24u) << name;
        EXPECT_EQ(FreeImage_GetImageType(slide), FIT_BITMAP) << name;
        if (std::string(name) == "alpha.png") {
            EXPECT_EQ(FreeImage_GetScanLine(slide, 0)[FI_RGBA_RED], 200);
        }
        FreeImage_Unload(slide);
    }
    EXPECT_TRUE(s.prompt.texts.empty());
}

// 16-bit greyscale and colour pictures, as photo editors write them, import with their
// brightness kept; floating-point colour, which has no standard 8-bit form, cannot be converted.
TEST_F(Import, SixteenBitPicturesImportFloatColourIsRefused) {
    FIBITMAP* grey = FreeImage_AllocateT(FIT_UINT16, 240, 320);
    FIBITMAP* colour = FreeImage_AllocateT(FIT_RGBA16, 240, 320);
    for (unsigned y = 0; y < 320; ++y) {
        auto* g = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(grey, int(y)));
        auto* c = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(colour, int(y)));
        for (unsigned x = 0; x < 240; ++x) {
            g[x] = uint16_t(x * 273);  // 0 to 65247 across the width
            // Red rises across the width while green stays at zero and blue at full; alpha is
            // opaque, so transparency plays no part in the result.
            c[x] = {uint16_t(x * 273), 0, 65535, 65535};
        }
    }
    SaveAs(FreeImage_Clone(grey), FIF_PNG, s.dir / "grey.png");
    SaveAs(grey, FIF_TIFF, s.dir / "grey.tif");
    SaveAs(FreeImage_Clone(colour), FIF_PNG, s.dir / "colour.png");
    SaveAs(colour, FIF_TIFF, s.dir / "colour.tif");
    for (const char* name : {"grey.png", "grey.tif", "colour.png", "colour.tif"}) {
        OwnedPicture slide = ImportPicture(s.dir / name, s.prompt);
        ASSERT_NE(slide, nullptr) << name;
        EXPECT_EQ(FreeImage_GetBPP(slide.get()), 24u) << name;
        const BYTE* row = FreeImage_GetScanLine(slide.get(), 100);
        EXPECT_LE(row[FI_RGBA_RED], 2) << name;              // dark at the left
        // The last column holds 239 * 273 = 65247, whose high byte is 254. Grey pictures pass the
        // same check because their three channels are equal.
        EXPECT_GE(row[239 * 3 + FI_RGBA_RED], 250) << name;  // bright at the right
    }
    EXPECT_TRUE(s.prompt.texts.empty());
    // The float picture has the full slide size, so the refusal must come from its type. The small
    // one has a convertible type, so it must get the size message instead.
    SaveAs(FreeImage_AllocateT(FIT_RGBF, 240, 320), FIF_TIFF, s.dir / "float.tif");
    SaveAs(FreeImage_AllocateT(FIT_UINT16, 100, 100), FIF_PNG, s.dir / "small.png");
    EXPECT_EQ(ImportPicture(s.dir / "float.tif", s.prompt), nullptr);
    EXPECT_EQ(ImportPicture(s.dir / "small.png", s.prompt), nullptr);
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{
                  "'" + (s.dir / "float.tif") + "' can not be converted!",
                  "'" + (s.dir / "small.png") +
                      "' is too small.\nWidth is 100 (min. 240), height is 100 (min. 320)"}));
}

// A 16-bit picture of 240 x 320 (so that no scaling blurs the comparison): greyscale from the
// red value alone, else colour.
using Deep16 = std::function<FIRGB16(unsigned x, unsigned y)>;

// The caller owns the returned bitmap. The value function that fills the picture here also serves
// HighByteMismatch as the reference, so both must see the same coordinates, with y counted from
// the bottom row.
FIBITMAP* Deep16Picture(bool grey, const Deep16& value) {
    if (grey)
        return GreyPicture16(240, 320, [&](unsigned x, unsigned y) { return value(x, y).red; });
    FIBITMAP* b = FreeImage_AllocateT(FIT_RGB16, 240, 320);
    for (unsigned y = 0; y < 320; ++y) {
        auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(b, static_cast<int>(y)));
        for (unsigned x = 0; x < 240; ++x) row[x] = value(x, y);
    }
    return b;
}

// The first pixel of the slide that is not the high byte of its 16-bit value, as text; empty
// when every pixel is.
std::string HighByteMismatch(FIBITMAP* slide, bool grey, const Deep16& value) {
    for (unsigned y = 0; y < 320; ++y) {
        const BYTE* row = FreeImage_GetScanLine(slide, static_cast<int>(y));
        for (unsigned x = 0; x < 240; ++x) {
            FIRGB16 v = value(x, y);
            // The order is blue, green, red, as in the array of actual bytes below, so channel 0
            // in the message is blue. For grey, the red value's high byte is expected in each
            // channel: 30000 >> 8 = 117.
            int want[3] = {(grey ? v.red : v.blue) >> 8, (grey ? v.red : v.green) >> 8, v.red >> 8};
            const BYTE* p = row + 3 * x;
            int got[3] = {p[FI_RGBA_BLUE], p[FI_RGBA_GREEN], p[FI_RGBA_RED]};
            for (int c = 0; c < 3; ++c)
                if (got[c] != want[c])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " +
                           std::to_string(c) + ": " + std::to_string(got[c]) + " for " +
                           std::to_string(want[c]);
        }
    }
    return "";
}

// 16-bit pictures keep their brightness: each channel keeps its high byte. A dim grey gradient
// (nothing above 9800 of 65535) stays dim, a flat grey of 30000 stays grey 117, and 16-bit colour
// is not stretched either; through this process and through the worker that real imports use.
TEST_F(Import, SixteenBitPicturesKeepTheirBrightness) {
    Deep16 dim = [](unsigned x, unsigned y) {
        // The largest value is 239 * 37 + 319 * 3 = 9800, whose high byte is 38. An import that
        // stretched the range to full brightness would turn it into something near 255.
        auto v = uint16_t(x * 37 + y * 3);
        return FIRGB16{v, v, v};
    };
    Deep16 flat = [](unsigned, unsigned) { return FIRGB16{30000, 30000, 30000}; };
    Deep16 colour = [](unsigned x, unsigned y) {
        return FIRGB16{uint16_t(x * 37 + y * 3), 30000, uint16_t(40000 + x * 100)};
    };
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        bool grey;
        Deep16 value;
    } cases[] = {{"dim.png", FIF_PNG, true, dim},        {"dim.tif", FIF_TIFF, true, dim},
                 {"flat.png", FIF_PNG, true, flat},      {"flat.tif", FIF_TIFF, true, flat},
                 {"colour.png", FIF_PNG, false, colour}, {"colour.tif", FIF_TIFF, false, colour}};
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(s.dir / c.name);
        SaveAs(Deep16Picture(c.grey, c.value), c.format, paths.back());
        FIBITMAP* written = FreeImage_Load(c.format, paths.back().c_str(), 0);
        // Makes sure the file really holds 16-bit samples; had it been saved with 8 bits, the test
        // would pass without touching the deep conversion.
        ASSERT_EQ(FreeImage_GetImageType(written), c.grey ? FIT_UINT16 : FIT_RGB16) << c.name;
        FreeImage_Unload(written);
    }
    SlideList viaWorkers;
    ASSERT_TRUE(ImportSlides(viaWorkers, paths, s.prompt, [] {}));
    ASSERT_EQ(viaWorkers.Count(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        OwnedPicture here = ImportPicture(paths[i], s.prompt);
        ASSERT_NE(here, nullptr) << c.name;
        EXPECT_EQ(HighByteMismatch(here.get(), c.grey, c.value), "") << c.name;
        // Slide i is compared with case i, so this also requires ImportSlides to keep the order of
        // the paths.
        EXPECT_EQ(HighByteMismatch(viaWorkers.Picture(i), c.grey, c.value), "") << c.name;
    }
    EXPECT_TRUE(s.prompt.texts.empty());
}

// Greyscale of floating-point, signed or 32-bit values has no brightness scale of its own: such
// pictures are refused, through the worker as through this process.
TEST_F(Import, FloatSignedAnd32BitGreyAreRefused) {
    struct Case {
        const char* name;
        FREE_IMAGE_TYPE type;
    } cases[] = {{"float.tif", FIT_FLOAT},
                 {"double.tif", FIT_DOUBLE},
                 {"int16.tif", FIT_INT16},
                 {"int32.tif", FIT_INT32},
                 {"uint32.tif", FIT_UINT32}};
    std::vector<std::string> paths, expected;
    for (const Case& c : cases) {
        paths.push_back(s.dir / c.name);
        expected.push_back("'" + paths.back() + "' can not be converted!");
        // Each picture has the exact slide size, so its type is the one reason left for a refusal.
        SaveAs(FreeImage_AllocateT(c.type, 240, 320), FIF_TIFF, paths.back());
        FIBITMAP* written = FreeImage_Load(FIF_TIFF, paths.back().c_str(), 0);
        ASSERT_EQ(FreeImage_GetImageType(written), c.type) << c.name;
        FreeImage_Unload(written);
    }
    SlideList slides;
    // The call returns true although each file is refused: refusals show in the messages and in
    // the empty list, not in the result.
    EXPECT_TRUE(ImportSlides(slides, paths, s.prompt, [] {}));
    EXPECT_EQ(slides.Count(), 0u);
    EXPECT_EQ(s.prompt.texts, expected);
    s.prompt.texts.clear();
    for (const std::string& path : paths) EXPECT_EQ(ImportPicture(path, s.prompt), nullptr);
    EXPECT_EQ(s.prompt.texts, expected);
}

TEST_F(Import, FormatComesFromTheExtension) {
    SaveAs(MarkedPicture(240, 320), FIF_JPEG, s.dir / "photo.JPG");
    // The same kind of JPEG as photo.JPG, but under an extension that names no picture format. It
    // must be refused as no image, which shows that the content isn't examined to find the format,
    // while the upper-case extension is accepted.
    SaveAs(MarkedPicture(240, 320), FIF_JPEG, s.dir / "photo.dat");
    WriteText(s.dir / "fake.png", "no picture inside");
    FIBITMAP* ok = ImportPicture(s.dir / "photo.JPG", s.prompt).release();
    EXPECT_NE(ok, nullptr);
    FreeImage_Unload(ok);
    EXPECT_EQ(ImportPicture(s.dir / "photo.dat", s.prompt), nullptr);
    EXPECT_EQ(ImportPicture(s.dir / "fake.png", s.prompt), nullptr);
    // A missing file gets the same text as one whose content can't be decoded.
    EXPECT_EQ(ImportPicture(s.dir / "missing.bmp", s.prompt), nullptr);
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"'" + (s.dir / "photo.dat") + "' is no image!",
                                        "'" + (s.dir / "fake.png") + "' can not be loaded!",
                                        "'" + (s.dir / "missing.bmp") + "' can not be loaded!"}));
}

// A JPEG cut short (a copy broken off, a card pulled while it was written) decodes with its lower
// part grey: it is refused as a picture that cannot be loaded, in this process and through the
// picture workers. The whole file loads, and so does one that lacks only its end marker (every
// bit of the picture present), baseline or progressive.
TEST_F(Import, AJpegCutShortIsRefusedOneWithoutItsEndMarkerLoads) {
    struct Case {
        const char* name;
        bool progressive;
        size_t cut;  // bytes taken off the end
        bool loads;
    };
    SaveAs(MarkedPicture(480, 640), FIF_JPEG, s.dir / "whole.jpg");
    // Measured before the loop, whose first case writes whole.jpg anew. The number merely scales
    // the larger cuts; the files that are cut are saved separately below.
    size_t size = ReadBytes(s.dir / "whole.jpg").size();
    const Case cases[] = {{"whole.jpg", false, 0, true},
                          {"no-end.jpg", false, 2, true},
                          {"cut.jpg", false, size * 4 / 10, false},
                          {"cut-late.jpg", false, 40, false},
                          {"no-end-progressive.jpg", true, 2, true},
                          {"cut-progressive.jpg", true, size / 3, false}};
    std::vector<std::string> files, refused;
    for (const Case& c : cases) {
        // The complete file gets a name of its own, so the shortened copy can be written under the
        // case's name.
        std::string made = s.dir / (std::string("made-") + c.name);
        FIBITMAP* picture = MarkedPicture(480, 640);
        // FreeImage takes the JPEG quality, here 90, and the progressive flag combined in one
        // argument.
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, picture, made.c_str(),
                                   90 | (c.progressive ? JPEG_PROGRESSIVE : 0)));
        FreeImage_Unload(picture);
        std::vector<uint8_t> bytes = ReadBytes(made);
        // A JPEG ends in the two bytes FF D9. Finding FF second to last confirms that a cut of 2
        // removes just the marker, while the cut of 40 also takes 38 bytes of picture data.
        ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);  // the end marker
        bytes.resize(bytes.size() - c.cut);
        WriteBytes(s.dir / c.name, bytes);
        files.push_back(s.dir / c.name);
        s.prompt.texts.clear();
        EXPECT_EQ(ImportPicture(s.dir / c.name, s.prompt) != nullptr, c.loads) << c.name;
        if (!c.loads) refused.push_back("'" + (s.dir / c.name) + "' can not be loaded!");
    }
    // Drops the text left by the last single import, so that the comparison below sees the
    // messages from ImportSlides alone.
    s.prompt.texts.clear();
    SlideList slides;
    size_t refusedCount = 0;
    ImportSlides(
        slides, files, s.prompt, [] {}, &refusedCount);
    EXPECT_EQ(slides.Count(), 3u);
    EXPECT_EQ(refusedCount, 3u);
    EXPECT_EQ(s.prompt.texts, refused);
}

// Fuzzing found a 118-byte TGA whose header claims 59110 x 59110 pixels, on which the image
// library spends half a minute and gigabytes. Pictures whose header claims more than 2^28 pixels
// are refused from the header. This BMP of a few bytes (8-bit RLE, 16385 x 16385) would load
// and come out as a slide after a gigabyte of work; it is refused before its pixels are read.
TEST_F(Import, HeaderClaimingMoreThan2To28PixelsIsRefused) {
    // Appends the low byte first, as BMP headers need: 16385 is 0x4001 and becomes 01 40 00 00.
    auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    std::vector<uint8_t> bmp = {'B', 'M'};
    // The file size: 14 bytes of file header, 40 of info header, 256 palette entries of four bytes
    // and two bytes of pixel data, 1080 in all. The pixel offset two fields on is the same sum
    // without the data, 1078.
    le32(bmp, 14 + 40 + 1024 + 2);
    le32(bmp, 0);
    le32(bmp, 14 + 40 + 1024);
    le32(bmp, 40);
    // 16384 x 16384 is exactly 2^28 pixels, so 16385 on both sides is the smallest square above
    // the limit: 268468225 against 268435456.
    le32(bmp, 16385);
    le32(bmp, 16385);
    bmp.insert(bmp.end(), {1, 0, 8, 0});  // one plane, 8 bits
    le32(bmp, 1);                         // RLE8
    le32(bmp, 2);
    // Two resolutions and two colour counts. Zero colours used means the full palette of 256 for 8
    // bits, which matches the entries written next.
    for (int k = 0; k < 4; ++k) le32(bmp, 0);
    for (int k = 0; k < 256; ++k) le32(bmp, static_cast<uint32_t>(k * 0x010101));
    bmp.insert(bmp.end(), {0, 1});  // end of bitmap
    WriteBytes(s.dir / "huge.bmp", bmp);
    EXPECT_EQ(ImportPicture(s.dir / "huge.bmp", s.prompt), nullptr);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"'" + (s.dir / "huge.bmp") + "' can not be loaded!"});
}

// Reads four bytes, low byte first, without a bounds check, so the caller must know that at + 3
// lies inside the vector. The top byte is cast first because a value of 0x80 or more shifted by 24
// would not fit the signed int it is promoted to.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(Import, SavedBmpIsTheDocumentedFile) {
    FIBITMAP* slide = ImportPicture(Marked(1000, 1000), s.prompt).release();
    ASSERT_NE(slide, nullptr);
    ASSERT_TRUE(SavePictureBmp(slide, s.dir / "out.bmp"));
    std::vector<uint8_t> b = ReadBytes(s.dir / "out.bmp");
    // 54 bytes of headers and 240 * 320 * 3 = 230400 bytes of pixels. This is an ASSERT because
    // the checks below index into the vector.
    ASSERT_EQ(b.size(), 230454u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 230454u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 240u);
    // A positive height means that the rows are stored bottom up, the order FreeImage also uses in
    // memory.
    EXPECT_EQ(Le32(b, 22), 320u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(Le32(b, 30), 0u);
    // One comparison covers the whole picture because a row of 720 bytes is a multiple of four and
    // so has no padding in the file or in memory.
    EXPECT_EQ(0, std::memcmp(&b[54], FreeImage_GetBits(slide), 230400));
    EXPECT_FALSE(SavePictureBmp(slide, s.dir / "no/dir/x.bmp"));
    if (Exists("/dev/full")) {
        // On Linux this device can be opened but refuses written data as if the disk were full, so
        // the save has to notice a failed write and not just a failed open.
        EXPECT_FALSE(SavePictureBmp(slide, "/dev/full"));
    }
    FreeImage_Unload(slide);
}

TEST(SlideTexts, SourceKnownExactlyWhateverTheParentheses) {
    SlideText a = MakeDisplayText("C:\\pics\\beach.jpg");
    EXPECT_EQ(a.display, "beach.jpg (C:\\pics\\beach.jpg)");
    SlideText b = MakeDisplayText("/home/t/a (1).jpg");
    EXPECT_EQ(b.display, "a (1).jpg (/home/t/a (1).jpg)");
    SlideText c = MakeListDisplayText("pict0003.bmp", "");
    EXPECT_EQ(c.display, "pict0003.bmp ()");
    SlideList list;
    list.Append(b, OwnedPicture(FreeImage_Allocate(1, 1, 24)));
    // The display text becomes "x (2).bmp (src) (y)", which can be split into name and source in
    // more than one way. SourceOf must therefore return the source it was given and not one parsed
    // from the text.
    list.Append(MakeListDisplayText("x (2).bmp", "src) (y"),
                OwnedPicture(FreeImage_Allocate(1, 1, 24)));
    list.Append(c, OwnedPicture(FreeImage_Allocate(1, 1, 24)));
    EXPECT_EQ(list.SourceOf(0), "/home/t/a (1).jpg");
    EXPECT_EQ(list.SourceOf(1), "src) (y");
    EXPECT_EQ(list.SourceOf(2), "");
    auto moved = list.Remove(0);
    // After the removal two slides are left, so index 2 inserts at the end. Text and picture are
    // moved together, and the source must travel with them.
    list.Insert(2, std::move(moved.first), std::move(moved.second));
    EXPECT_EQ(list.SourceOf(2), "/home/t/a (1).jpg");
    EXPECT_EQ(list.DisplayText(0), "x (2).bmp (src) (y)");
}

}  // namespace
