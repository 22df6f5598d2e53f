#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>

#include "card/letter_table_settings.h"
#include "card/mount_table_drives.h"
#include "card/volume_drives.h"
#include "card/volume_letters.h"
#include "support/fake_disk_service.h"
#include "support/memory_settings_store.h"
#include "support/temp_dir.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

TEST(MountTable, RootFirstThenCardVolumesInSortedOrder) {
    const char* table =
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdc1 /run/media/tech/CARD vfat rw 0 0\n"
        "/dev/sdb1 /media/tech/SD\\040CARD vfat rw 0 0\n"
        "/dev/sdd1 /mnt/usb vfat rw 0 0\n"
        "/dev/sdf1 /mnt/usb vfat rw 0 0\n"  // mounted over the one before: only this one is seen
        "tmpfs /media tmpfs rw 0 0\n"
        "/dev/sde1 /home ext4 rw 0 0\n";
    std::vector<std::pair<std::string, std::string>> found;
    for (const MountedVolume& v : ParseMountTable(table)) found.push_back({v.device, v.mountPoint});
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"/dev/sda1", "/"},
                         {"/dev/sdb1", "/media/tech/SD CARD"},
                         {"/dev/sdf1", "/mnt/usb"},
                         {"/dev/sdc1", "/run/media/tech/CARD"}}));
}

TEST(MountTable, ReadOnlyIsTheRoOptionOfTheMount) {
    struct Case {
        const char* options;
        bool readOnly;
    } cases[] = {
        {"ro", true},
        {"ro,nosuid,nodev,relatime,fmask=0022", true},
        {"rw,nosuid,nodev,relatime", false},
        {"rw,relatime,errors=remount-ro", false},  // read-only only after an error
        {"", false},                               // a line cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string line = "/dev/sdb1 /media/tech/CARD vfat " + std::string(c.options) + " 0 0\n";
        if (!*c.options) line = "/dev/sdb1 /media/tech/CARD\n";
        std::vector<MountedVolume> volumes = ParseMountTable(line);
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_EQ(volumes[0].readOnly, c.readOnly);
    }
}

TEST(MountTable, UuidsAndLabelsComeFromTheDiskLinks) {
    TempDir disk;
    fs::create_directories(disk / "by-uuid");
    fs::create_directories(disk / "by-label");
    WriteText(disk / "sdb1", "");
    WriteText(disk / "sdc1", "");
    fs::create_symlink("../sdb1", disk / "by-uuid/4A2B-11CD");
    fs::create_symlink("../sdb1", disk / "by-label/SD\\x20CARD");
    fs::create_symlink("../sdc1", disk / "by-label/STICK");
    std::vector<MountedVolume> volumes = {{disk / "sdb1", "/media/a", "", ""},
                                          {disk / "sdc1", "/media/b", "", ""},
                                          {"tmpfs", "/media/c", "", ""}};
    NameVolumes(volumes, disk.path());
    EXPECT_EQ(volumes[0].uuid, "4A2B-11CD");
    EXPECT_EQ(volumes[0].label, "SD CARD");
    EXPECT_EQ(volumes[1].uuid, "");
    EXPECT_EQ(volumes[1].label, "STICK");
    EXPECT_EQ(volumes[2].uuid + volumes[2].label, "");
}

TEST(VolumeIdentity, UuidElseDeviceAndLabelElseMountPoint) {
    EXPECT_EQ(VolumeIdentity({"/dev/sdb1", "/media/a", "4A2B-11CD", "CARD"}), "UUID=4A2B-11CD");
    EXPECT_EQ(VolumeIdentity({"/dev/sdb1", "/media/a", "", "CARD"}), "DEVICE=/dev/sdb1 LABEL=CARD");
    EXPECT_EQ(VolumeIdentity({"tmpfs", "/media/a", "", ""}), "PATH=/media/a");
}

std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i) names.push_back("v" + std::to_string(i));
    return names;
}

TEST(VolumeLetters, KnownVolumesGetTheirLettersBackInAnyOrder) {
    LetterTable table;
    EXPECT_EQ(AssignVolumeLetters(table, {"stick"}), std::vector<char>{'D'});
    EXPECT_EQ(AssignVolumeLetters(table, {"card", "stick"}), (std::vector<char>{'E', 'D'}));
    EXPECT_EQ(AssignVolumeLetters(table, {"stick", "card"}), (std::vector<char>{'D', 'E'}));
    EXPECT_EQ(AssignVolumeLetters(table, {"card"}),
              std::vector<char>{'E'});  // D: stays the stick's
}

// The same volumes again (a new run over the same cards, in any order) are no change of the set:
// the table stays as it was, and it still tells which volume left last.
TEST(VolumeLetters, TheSameVolumesAgainChangeNothingAndTheOrderOfLeavingIsKept) {
    LetterTable table;
    AssignVolumeLetters(table, {"stick", "card"});
    LetterTable before = table;
    EXPECT_EQ(AssignVolumeLetters(table, {"card", "stick"}), (std::vector<char>{'E', 'D'}));
    EXPECT_EQ(table.generation, before.generation);
    for (size_t i = 0; i < table.volumes.size(); ++i)
        EXPECT_EQ(table.volumes[i].lastSeen, before.volumes[i].lastSeen);
    AssignVolumeLetters(table, {"stick"});     // the card leaves first
    AssignVolumeLetters(table, Names(0, 21));  // then the stick; F: to Z: taken by others
    // No letter is free: the card's goes, as the card is the one away longest.
    EXPECT_EQ(AssignVolumeLetters(table, {"late"}), std::vector<char>{'E'});
}

TEST(VolumeLetters, ANewVolumeNeverTakesTheLetterOfAnAbsentKnownOne) {
    LetterTable table;
    AssignVolumeLetters(table, {"card", "stick"});                           // D:, E:
    EXPECT_EQ(AssignVolumeLetters(table, {"new"}), std::vector<char>{'F'});  // both away
    EXPECT_EQ(AssignVolumeLetters(table, {"card", "new"}), (std::vector<char>{'D', 'F'}));
}

TEST(VolumeLetters, WhenNoLetterIsFreeTheOneSeenLongestAgoGivesUpItsLetter) {
    LetterTable table;
    AssignVolumeLetters(table, Names(0, 23));  // D: to Z:, all owned
    AssignVolumeLetters(table, Names(1, 23));  // v0 (D:) goes away first
    AssignVolumeLetters(table, Names(2, 23));  // then v1 (E:)
    EXPECT_EQ(AssignVolumeLetters(table, {"new"}), std::vector<char>{'D'});
    EXPECT_EQ(AssignVolumeLetters(table, {"other"}), std::vector<char>{'E'});
    // v0 was forgotten: it comes back as a new volume and so takes the next oldest letter,
    // passing over F:, the letter of the user's chosen card (v2), for G: (v3).
    EXPECT_EQ(AssignVolumeLetters(table, {"v0"}, 'F'), std::vector<char>{'G'});
    // With 23 volumes present there is no letter for a 24th.
    std::vector<std::string> many = Names(3, 23);
    many.insert(many.end(), {"new", "other", "v0", "late"});
    std::vector<char> letters = AssignVolumeLetters(table, many);
    EXPECT_EQ(letters.back(), 0);
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 0), 1);
    EXPECT_EQ(letters[0], 'F');  // v3, forgotten for v0, takes the letter of v2, the last one away
}

TEST(LetterTableSettings, WrittenAndReadBack) {
    MemorySettingsStore settings;
    LetterTable table;
    AssignVolumeLetters(table, {"UUID=1", "PATH=/media/with blanks"});
    AssignVolumeLetters(table, {"UUID=1"});
    WriteLetterTable(settings, table);
    EXPECT_EQ(settings.ReadString("Volumes", "D", ""), "2 UUID=1");
    EXPECT_EQ(settings.ReadString("Volumes", "E", ""), "1 PATH=/media/with blanks");
    EXPECT_EQ(settings.ReadString("Volumes", "F", "unset"), "");
    settings.WriteString("Volumes", "G", "not a table entry");
    LetterTable back = ReadLetterTable(settings);
    ASSERT_EQ(back.volumes.size(), 2u);
    EXPECT_EQ(back.generation, 2u);
    EXPECT_EQ(AssignVolumeLetters(back, {"PATH=/media/with blanks", "UUID=1", "new"}),
              (std::vector<char>{'E', 'D', 'F'}));
}

// Runs of the program as VolumeDrives objects over one settings store; the mounted volumes are
// what the test says.
class Runs : public ::testing::Test {
protected:
    std::unique_ptr<VolumeDrives> NewRun() {
        return std::make_unique<VolumeDrives>(settings, [this] { return mounted; });
    }
    static MountedVolume Card() { return {"/dev/sdc1", "/media/tech/CARD", "4A2B-11CD", "CARD"}; }
    static MountedVolume Stick() { return {"/dev/sdb1", "/media/tech/AAA", "", ""}; }
    static MountedVolume Root() { return {"/dev/sda1", "/", "", ""}; }
    static std::string Letters(Drives& drives) {
        std::string letters;
        uint32_t mask = drives.LogicalDriveMask();
        for (int n = 0; n < 26; ++n)
            if ((mask >> n) & 1u) letters += static_cast<char>('A' + n);
        return letters;
    }
    MemorySettingsStore settings;
    std::vector<MountedVolume> mounted;
};

TEST_F(Runs, TheCardKeepsItsLetterWhenMountedInAnotherOrder) {
    auto run1 = NewRun();
    mounted = {Root(), Stick()};
    EXPECT_EQ(Letters(*run1), "CD");
    mounted = {Root(), Card(), Stick()};  // the card inserted after start
    EXPECT_EQ(run1->RootOf('E'), "/media/tech/CARD");

    mounted = {Root(), Card()};  // run 2: only the card, whose mount point changed too
    mounted[1].mountPoint = "/media/other/CARD";
    auto run2 = NewRun();
    EXPECT_EQ(Letters(*run2), "CE");
    EXPECT_EQ(run2->RootOf('e'), "/media/other/CARD");
    EXPECT_EQ(run2->RootOf('D'), "");  // the stick's letter stays free while it is away

    mounted = {Root(), Stick(), Card()};
    auto run3 = NewRun();
    EXPECT_EQ(run3->RootOf('D'), "/media/tech/AAA");
    EXPECT_EQ(run3->RootOf('E'), "/media/tech/CARD");
}

// A card is first known by its mount point, and a moment later the system learns its UUID (its
// /dev/disk/by-uuid link appears): it is the same card and keeps its letter, also beside a card
// inserted meanwhile, and in the next run it is known by its UUID.
TEST_F(Runs, ACardKeepsItsLetterWhenItsUuidBecomesKnownAfterTheMount) {
    MountedVolume early = Card();
    early.uuid.clear();
    early.label.clear();
    mounted = {Root(), early};
    auto run = NewRun();
    EXPECT_EQ(run->RootOf('D'), "/media/tech/CARD");
    mounted = {Root(), Stick(), Card()};  // its UUID known now; a stick came meanwhile
    EXPECT_EQ(Letters(*run), "CDE");
    EXPECT_EQ(run->RootOf('D'), "/media/tech/CARD");
    EXPECT_EQ(run->RootOf('E'), "/media/tech/AAA");
    mounted = {Root(), Card()};
    mounted[1].mountPoint = "/media/tech/CARD2";  // the next run: known by its UUID anywhere
    auto next = NewRun();
    EXPECT_EQ(next->RootOf('D'), "/media/tech/CARD2");
}

TEST_F(Runs, DescriptionsAreTheLabelElseTheMountPoint) {
    mounted = {Root(), Stick(), Card()};
    auto run = NewRun();
    EXPECT_EQ(run->DescriptionOf('C'), "/");
    EXPECT_EQ(run->DescriptionOf('D'), "/media/tech/AAA");
    EXPECT_EQ(run->DescriptionOf('e'), "CARD");
    EXPECT_EQ(run->DescriptionOf('F'), "");
}

TEST_F(Runs, AReadOnlyMountIsWriteProtectedAndAWritableOneIsNot) {
    MountedVolume locked = Card();
    locked.readOnly = true;
    mounted = {Root(), Stick(), locked};
    auto run = NewRun();
    EXPECT_FALSE(run->IsWriteProtected('C'));
    EXPECT_FALSE(run->IsWriteProtected('D'));
    EXPECT_TRUE(run->IsWriteProtected('e'));
    EXPECT_FALSE(run->IsWriteProtected('F'));  // no such drive
    // Unlocked and mounted again, and the stick remounted read-only: seen at the next query.
    mounted[2].readOnly = false;
    mounted[1].readOnly = true;
    EXPECT_FALSE(run->IsWriteProtected('E'));
    EXPECT_TRUE(run->IsWriteProtected('D'));
    EXPECT_EQ(run->RootOf('E'), "/media/tech/CARD");  // the same volume, its letter kept
}

TEST_F(Runs, ACopiedCardWithTheSameUuidGetsALetterOfItsOwn) {
    MountedVolume copy = Card();
    copy.mountPoint = "/media/tech/COPY";
    mounted = {Card(), copy};
    auto run = NewRun();
    EXPECT_EQ(run->RootOf('D'), "/media/tech/CARD");
    EXPECT_EQ(run->RootOf('E'), "/media/tech/COPY");
}

TEST_F(Runs, TheChosenCardsLetterIsNeverGivenAwayEvenWhenNoOtherIsLeft) {
    for (int i = 0; i < 23; ++i)
        mounted.push_back({"tmpfs", "/media/v" + std::to_string(100 + i), "", ""});
    auto run1 = NewRun();
    EXPECT_EQ(run1->RootOf('D'), "/media/v100");
    EXPECT_EQ(run1->RootOf('Z'), "/media/v122");
    settings.WriteString("Device", "Drive", "d:");
    mounted = {{"tmpfs", "/media/new", "", ""}};  // all away, all seen last at the same time
    auto run2 = NewRun();
    EXPECT_EQ(run2->RootOf('D'), "");
    EXPECT_EQ(run2->RootOf('E'), "/media/new");
}

TEST_F(Runs, TheTableIsWrittenOnlyWhenTheVolumesChange) {
    mounted = {Root(), Card()};
    auto run = NewRun();
    run->LogicalDriveMask();
    int writes = settings.writes;
    for (int i = 0; i < 5; ++i) run->LogicalDriveMask();
    EXPECT_EQ(settings.writes, writes);
    mounted = {Root()};
    run->LogicalDriveMask();
    EXPECT_GT(settings.writes, writes);
}

// A new run over the cards of the last one writes nothing into the settings file.
TEST_F(Runs, ARunOverTheCardsOfTheLastOneLeavesTheTableAsItWas) {
    mounted = {Root(), Stick(), Card()};
    NewRun()->LogicalDriveMask();
    auto table = [this] {
        return settings.ReadString("Volumes", "D", "") + "|" +
               settings.ReadString("Volumes", "E", "");
    };
    std::string first = table();
    std::swap(mounted[1], mounted[2]);  // mounted in the other order this time
    auto second = NewRun();
    EXPECT_EQ(second->RootOf('E'), "/media/tech/CARD");
    EXPECT_EQ(table(), first);
}

TEST(MountTableFile, ReadAtEveryQuery) {
    TempDir dir;
    MemorySettingsStore settings;
    WriteText(dir / "mounts", "/dev/sda1 / ext4 rw 0 0\n");
    VolumeDrives drives(settings,
                        [&] { return ReadMountedVolumes(dir / "mounts", dir / "no-disk-dir"); });
    EXPECT_EQ(drives.LogicalDriveMask(), 1u << 2);
    WriteText(dir / "mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/x vfat rw 0 0\n");
    EXPECT_EQ(drives.LogicalDriveMask(), (1u << 2) | (1u << 3));
    EXPECT_EQ(drives.RootOf('d'), "/media/x");
    EXPECT_EQ(drives.RootOf('E'), "");
}

}  // namespace

namespace {

// Cards from the desktop's disk service: listed mounted or not, mounted when chosen, ejected.
class ServiceDrives : public ::testing::Test {
protected:
    ServiceDrives() {
        service.mountRoot = dir / "media";
        service.volumes = {
            {"/card", "/dev/sdb1", "4A2B-11CD", "SDCARD", "", "/drive/reader", true},
            {"/stick", "/dev/sdc1", "", "STICK", dir / "stick", "/drive/stick", false},
        };
    }
    TempDir dir;
    MemorySettingsStore settings;
    FakeDiskService service;
};

TEST_F(ServiceDrives, AnUnmountedCardIsListedToChooseButIsNoDriveYet) {
    VolumeDrives drives(settings, service);
    // Mounted ones are lettered first, in order of their mount points, then the others.
    EXPECT_EQ(drives.DescriptionOf('D'), "STICK");
    EXPECT_EQ(drives.DescriptionOf('E'), "SDCARD, not mounted");
    EXPECT_TRUE(drives.ChoosableDriveMask() & (1u << ('E' - 'A')));
    EXPECT_FALSE(drives.LogicalDriveMask() & (1u << ('E' - 'A')));
    EXPECT_EQ(drives.RootOf('E'), "");
    EXPECT_FALSE(drives.CanEject('E'));  // nothing to eject while nobody mounted it
}

TEST_F(ServiceDrives, ChoosingMountsAndTheCardKeepsItsLetter) {
    VolumeDrives drives(settings, service);
    std::string error;
    ASSERT_TRUE(drives.MakeReady('E', error)) << error;
    EXPECT_EQ(service.calls, std::vector<std::string>{"Mount /card"});
    EXPECT_EQ(drives.RootOf('E'), dir / "media/SDCARD");
    EXPECT_EQ(drives.DescriptionOf('E'), "SDCARD");
    EXPECT_TRUE(drives.LogicalDriveMask() & (1u << ('E' - 'A')));
    EXPECT_TRUE(drives.CanEject('E'));
    ASSERT_TRUE(drives.MakeReady('D', error));  // mounted already: no call
    EXPECT_EQ(service.calls.size(), 1u);
}

TEST_F(ServiceDrives, ARefusedMountGivesTheServicesReason) {
    service.refuseMount = "Not authorized to perform operation";
    VolumeDrives drives(settings, service);
    std::string error;
    EXPECT_FALSE(drives.MakeReady('E', error));
    EXPECT_EQ(error, "Not authorized to perform operation");
    EXPECT_EQ(drives.RootOf('E'), "");
}

TEST_F(ServiceDrives, EjectUnmountsAndPowersOffWhereTheDriveCan) {
    VolumeDrives drives(settings, service);
    std::string error;
    ASSERT_TRUE(drives.MakeReady('E', error));
    ASSERT_TRUE(drives.Eject('E', error)) << error;
    ASSERT_TRUE(drives.Eject('D', error)) << error;
    EXPECT_EQ(service.calls,
              (std::vector<std::string>{"Mount /card", "Unmount /card", "PowerOff /drive/reader",
                                        "Unmount /stick"}));
    EXPECT_FALSE(drives.LogicalDriveMask() & (1u << ('E' - 'A')));
}

TEST_F(ServiceDrives, ABusyCardStays) {
    VolumeDrives drives(settings, service);
    service.refuseUnmount = "Error unmounting /dev/sdc1: target is busy";
    std::string error;
    EXPECT_FALSE(drives.Eject('D', error));
    EXPECT_EQ(error, "Error unmounting /dev/sdc1: target is busy");
    EXPECT_EQ(drives.RootOf('D'), dir / "stick");
    EXPECT_EQ(service.calls, std::vector<std::string>{"Unmount /stick"});
}

TEST_F(ServiceDrives, WriteProtectedWhenTheServiceSaysSoOrTheMountIsReadOnly) {
    struct Case {
        bool serviceReadOnly, mountedReadOnly, writeProtected;
    } cases[] = {
        {false, false, false},
        {true, false, true},  // the card's lock switch
        {false, true, true},  // mounted read-only
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "service " << c.serviceReadOnly << ", mount " << c.mountedReadOnly);
        service.Find("/stick")->readOnly = c.serviceReadOnly;
        MountedVolume stick = {"/dev/sdc1", dir / "stick", "", "STICK"};
        stick.readOnly = c.mountedReadOnly;
        std::vector<MountedVolume> table = {{"/dev/sda1", "/", "", ""}, stick};
        VolumeDrives drives(settings, service, [&] { return table; });
        ASSERT_EQ(drives.DescriptionOf('D'), "STICK");
        EXPECT_EQ(drives.IsWriteProtected('D'), c.writeProtected);
        EXPECT_FALSE(drives.IsWriteProtected('C'));
    }
}

TEST_F(ServiceDrives, ALockedCardNobodyMountedIsWriteProtectedToo) {
    service.Find("/card")->readOnly = true;
    VolumeDrives drives(settings, service, [] { return std::vector<MountedVolume>{}; });
    EXPECT_EQ(drives.DescriptionOf('E'), "SDCARD, not mounted");
    EXPECT_TRUE(drives.IsWriteProtected('E'));
    EXPECT_FALSE(drives.IsWriteProtected('D'));
}

TEST_F(ServiceDrives, WhileTheServiceDoesNotServeTheMountTableServes) {
    MountedVolume locked = {"/dev/sdd1", "/media/tech/LOCKED", "", "LOCKED"};
    locked.readOnly = true;
    std::vector<MountedVolume> table = {
        {"/dev/sda1", "/", "", ""}, {"tmpfs", "/media/hand", "", ""}, locked};
    service.serving = false;
    VolumeDrives drives(settings, service, [&] { return table; });
    // A card mounted by hand is listed, as without the service, and nothing is offered to mount.
    EXPECT_EQ(drives.RootOf('C'), "/");
    EXPECT_EQ(drives.RootOf('D'), "/media/hand");
    EXPECT_EQ(drives.DescriptionOf('E'), "LOCKED");
    EXPECT_TRUE(drives.IsWriteProtected('E'));
    EXPECT_EQ(drives.ChoosableDriveMask(), drives.LogicalDriveMask());
    EXPECT_FALSE(drives.CanEject('D'));
    // Serving again, the service's volumes are listed, and the hand-made ones keep their letters
    // for when they come back.
    service.serving = true;
    EXPECT_EQ(drives.RootOf('D'), "");
    EXPECT_EQ(drives.DescriptionOf('F'), "STICK");
    EXPECT_EQ(drives.DescriptionOf('G'), "SDCARD, not mounted");
    EXPECT_TRUE(drives.CanEject('F'));
    EXPECT_TRUE(service.calls.empty());
}

// The window starts before the service's first answer: the mount table stands in for that
// moment. A card only the service sees (nobody mounted it) is not gone meanwhile: the table
// learns nothing from the stand-in, and a start over the same cards changes nothing in it.
TEST_F(ServiceDrives, AStartBeforeTheServiceAnswersLeavesTheTableAsItWas) {
    auto mountTable = [this] {
        return std::vector<MountedVolume>{{"/dev/sda1", "/", "", ""},
                                          {"/dev/sdc1", dir / "stick", "", "STICK"}};
    };
    VolumeDrives(settings, service, mountTable).LogicalDriveMask();  // the last run
    auto table = [this] {
        return settings.ReadString("Volumes", "D", "") + "|" +
               settings.ReadString("Volumes", "E", "");
    };
    std::string before = table();
    int writes = settings.writes;
    service.settling = true;
    service.serving = false;
    VolumeDrives drives(settings, service, mountTable);
    EXPECT_EQ(drives.DescriptionOf('D'), "STICK");  // its letter, from the mount table
    EXPECT_EQ(drives.DescriptionOf('E'), "");       // the unmounted card: not seen yet
    EXPECT_EQ(settings.writes, writes);
    service.settling = false;  // the first answer
    service.serving = true;
    EXPECT_EQ(drives.DescriptionOf('E'), "SDCARD, not mounted");
    EXPECT_EQ(drives.DescriptionOf('D'), "STICK");
    EXPECT_EQ(table(), before);
}

// A service found absent, or one that answered without objects, settles too: the mount table's
// volumes are then the cards, and learnt as such.
TEST_F(ServiceDrives, AfterTheFirstAnswerTheMountTablesCardsAreLearnt) {
    std::vector<MountedVolume> mounted = {{"/dev/sda1", "/", "", ""},
                                          {"tmpfs", "/media/hand", "", ""}};
    service.settling = true;
    service.serving = false;
    VolumeDrives drives(settings, service, [&] { return mounted; });
    EXPECT_EQ(drives.RootOf('D'), "/media/hand");
    EXPECT_EQ(settings.ReadString("Volumes", "D", ""), "");
    service.settling = false;
    EXPECT_EQ(drives.RootOf('D'), "/media/hand");
    EXPECT_EQ(settings.ReadString("Volumes", "D", ""), "1 PATH=/media/hand");
}

TEST_F(ServiceDrives, WithoutTheServiceNothingIsEjected) {
    VolumeDrives drives(settings, [] {
        return std::vector<MountedVolume>{{"/dev/sdb1", "/media/a", "4A2B-11CD", "CARD"}};
    });
    std::string error;
    EXPECT_FALSE(drives.CanEject('D'));
    EXPECT_FALSE(drives.Eject('D', error));
    EXPECT_TRUE(drives.MakeReady('D', error));
}

}  // namespace

// Which volumes hold removable media that many cards at once may be written onto: where the
// desktop mounts cards, not a volume of the machine's own table, of /, or of the program.
TEST(RemovableMedia, OnlyVolumesWhereTheDesktopMountsCards) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting volumes is skipped";
    TempDir dir;
    TmpfsCard card("1m", "card"), backup("1m", "backup", "/mnt"), fixed("1m", "fixed");
    if (!card.mounted() || !backup.mounted() || !fixed.mounted()) GTEST_SKIP() << "no mounts here";
    // The system's own file system shown under /media, as a bind mount shows it.
    std::string system = "/media/ludrin-test-system-" + std::to_string(getpid());
    fs::create_directories(system);
    ASSERT_EQ(::mount("/", system.c_str(), nullptr, MS_BIND, nullptr), 0);
    std::string fstab = dir / "fstab";
    WriteText(fstab, "# the machine's own\nUUID=1234 " + fixed.path() + " ext4 defaults 0 2\n");
    std::vector<MountedVolume> volumes =
        ReadMountedVolumes("/proc/self/mounts", "/dev/disk", fstab);
    ::umount2(system.c_str(), MNT_DETACH);
    fs::remove(system);
    struct Case {
        std::string mountPoint;
        bool removable;
    } cases[] = {{card.path(), true},
                 {backup.path(), false},
                 {fixed.path(), false},
                 {system, false},
                 {"/", false}};
    for (const Case& c : cases) {
        auto v = std::find_if(volumes.begin(), volumes.end(),
                              [&](const MountedVolume& m) { return m.mountPoint == c.mountPoint; });
        ASSERT_NE(v, volumes.end()) << c.mountPoint;
        EXPECT_EQ(v->removableMedia, c.removable) << c.mountPoint;
    }
}
