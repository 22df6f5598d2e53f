/*
 * Runs the version formatter and the path helpers over small tables of inputs and expected texts.
 * The drive cases need a TestServices, whose fake drive table gives each letter its root folder.
 */
#include <gtest/gtest.h>

#include "app/version_text.h"
#include "platform/paths.h"
#include "support/test_services.h"

namespace {

TEST(VersionText, Table) {
    // The first number, a dot, then the second and third run together; a fourth is dropped, so "2,
    // 0, 10, 3" gives 2.010. Empty fields stay empty, which leaves only the dot for ",,,9".
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"1, 1, 2, 1", "1.12"}, {"2, 0, 10, 3", "2.010"},
                 {"1, 2", "1.2"},        {"3", "3"},
                 {"1 ,2 ,3", "1.23"},    {"", ""},
                 {",,,9", "."}};
    for (const auto& c : cases) EXPECT_EQ(FormatVersionText(c.in), c.out) << c.in;
    EXPECT_EQ(FormatVersionText(kFileVersion), "1.12");
}

TEST(Paths, CardPathsMapToTheirVolume) {
    TestServices s;
    s.drives.roots['C'] = "/";
    s.drives.roots['E'] = "/media/card/";
    // Drive letters match in either case. F: has no root and \firmware names no drive, so both
    // give an empty path, while text with forward slashes passes through unchanged.
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"E:\\pictures\\pict0000.bmp", "/media/card/pictures/pict0000.bmp"},
                 {"e:\\labels.dat", "/media/card/labels.dat"},
                 {"E:", "/media/card"},
                 {"C:\\tmp\\x", "/tmp/x"},
                 {"F:\\device.dat", ""},
                 {"\\firmware", ""},
                 {"/home/tech/fw.zip", "/home/tech/fw.zip"},
                 {"relative/name", "relative/name"}};
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << c.in;
}

TEST(Paths, SeparatorRules) {
    EXPECT_EQ(FileNamePart("C:\\pics\\beach.jpg"), "beach.jpg");
    EXPECT_EQ(FileNamePart("/home/a/b.png"), "b.png");
    EXPECT_EQ(FileNamePart("plain"), "plain");
    EXPECT_EQ(DirectoryPart("E:\\pictures\\slidshow.txt"), "E:\\pictures\\");
    EXPECT_EQ(DirectoryPart("/tmp/show/slidshow.txt"), "/tmp/show/");
    EXPECT_EQ(WithTrailingSeparator("E:\\fw"), "E:\\fw\\");
    EXPECT_EQ(WithTrailingSeparator("/home/fw"), "/home/fw/");
    EXPECT_EQ(WithTrailingSeparator("/home/fw/"), "/home/fw/");
}

}  // namespace
