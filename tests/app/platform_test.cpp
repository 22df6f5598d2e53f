#include <gtest/gtest.h>

#include "app/version_text.h"
#include "platform/mount_table_drives.h"
#include "platform/paths.h"
#include "support/test_services.h"

namespace {

TEST(VersionText, Table) {
    struct { const char* in; const char* out; } cases[] = {
        {"1, 1, 2, 1", "1.12"}, {"2, 0, 10, 3", "2.010"}, {"1, 2", "1.2"},
        {"3", "3"}, {"1 ,2 ,3", "1.23"}, {"", ""}, {",,,9", "."}};
    for (const auto& c : cases) EXPECT_EQ(FormatVersionText(c.in), c.out) << c.in;
    EXPECT_EQ(FormatVersionText(kFileVersion), "1.12");
}

TEST(MountTable, RootIsCAndCardVolumesFollowInSortedOrder) {
    const char* table =
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdc1 /run/media/tech/CARD vfat rw 0 0\n"
        "/dev/sdb1 /media/tech/SD\\040CARD vfat rw 0 0\n"
        "/dev/sdd1 /mnt/usb vfat rw 0 0\n"
        "tmpfs /media tmpfs rw 0 0\n"
        "/dev/sde1 /home ext4 rw 0 0\n";
    auto drives = AssignDriveLetters(table);
    DriveLetters expected = {
        {'C', "/"}, {'D', "/media/tech/SD CARD"}, {'E', "/mnt/usb"}, {'F', "/run/media/tech/CARD"}};
    EXPECT_EQ(drives, expected);
}

TEST(MountTable, VolumesKeepTheirLettersWhileMounted) {
    const std::string root = "/dev/sda1 / ext4 rw 0 0\n";
    const std::string a = "/dev/sdb1 /media/a vfat rw 0 0\n", b = "/dev/sdc1 /media/b vfat rw 0 0\n",
                      c = "/dev/sdd1 /media/c vfat rw 0 0\n";
    DriveLetters letters = AssignDriveLetters(root + a + b);
    EXPECT_EQ(letters, (DriveLetters{{'C', "/"}, {'D', "/media/a"}, {'E', "/media/b"}}));
    letters = AssignDriveLetters(root + b, letters);  // /media/a pulled: /media/b stays E:
    EXPECT_EQ(letters, (DriveLetters{{'C', "/"}, {'E', "/media/b"}}));
    letters = AssignDriveLetters(root + b + c, letters);  // a new volume takes the freed D:
    EXPECT_EQ(letters, (DriveLetters{{'C', "/"}, {'D', "/media/c"}, {'E', "/media/b"}}));
    letters = AssignDriveLetters(root + a + b + c, letters);
    EXPECT_EQ(letters, (DriveLetters{{'C', "/"}, {'D', "/media/c"}, {'E', "/media/b"}, {'F', "/media/a"}}));
}

TEST(MountTable, ReadFromFileAtEveryQuery) {
    TempDir dir;
    WriteText(dir / "mounts", "/dev/sda1 / ext4 rw 0 0\n");
    MountTableDrives drives(dir / "mounts");
    EXPECT_EQ(drives.LogicalDriveMask(), 1u << 2);
    WriteText(dir / "mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/x vfat rw 0 0\n");
    EXPECT_EQ(drives.LogicalDriveMask(), (1u << 2) | (1u << 3));
    EXPECT_EQ(drives.RootOf('d'), "/media/x");
    EXPECT_EQ(drives.RootOf('E'), "");
}

TEST(Paths, CardPathsMapToTheirVolume) {
    TestServices s;
    s.drives.roots['C'] = "/";
    s.drives.roots['E'] = "/media/card/";
    struct { const char* in; const char* out; } cases[] = {
        {"E:\\pictures\\pict0000.bmp", "/media/card/pictures/pict0000.bmp"},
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
