// The window and the command line running at once give a card one letter: each reads the
// letter table again, under one lock, before it letters a volume it has not seen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "card/mount_table_drives.h"
#include "card/volume_drives.h"
#include "platform_qt/qt_settings_store.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmpfs_card.h"

namespace {

// The letter the drives give the volume mounted at `path`, "" when none.
std::string LetterOf(Drives& drives, const std::string& path) {
    drives.LogicalDriveMask();
    for (char letter = 'D'; letter <= 'Z'; ++letter)
        if (drives.RootOf(letter) == path) return std::string{letter, ':'};
    return "";
}

// The letter `ludrin cards` gives each mount point.
std::map<std::string, std::string> LettersListed(const std::string& out) {
    std::map<std::string, std::string> letters;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string letter, label, where;
        std::getline(fields, letter, '\t');
        std::getline(fields, label, '\t');
        std::getline(fields, where, '\t');
        letters[where] = letter;
    }
    return letters;
}

TEST(LettersShared, TheWindowAndTheCommandLineGiveACardOneLetter) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting cards is skipped";
    TmpfsCard first("1m", "ltr-a"), later("1m", "ltr-b"), seen("1m", "ltr-c");
    if (!first.mounted() || !later.mounted() || !seen.mounted()) GTEST_SKIP() << "no tmpfs here";
    TempDir home;
    std::string config = home / ".config";
    std::filesystem::create_directories(config);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(config));
    QtSettingsStore settings;
    // The window: it has seen only the first card so far, and letters it.
    std::vector<std::string> shown = {first.path()};
    VolumeDrives window(settings, [&] {
        std::vector<MountedVolume> volumes = ReadMountedVolumes();
        volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                                     [&](const MountedVolume& v) {
                                         return v.mountPoint != "/" &&
                                                std::find(shown.begin(), shown.end(),
                                                          v.mountPoint) == shown.end();
                                     }),
                      volumes.end());
        return volumes;
    });
    std::string firstLetter = LetterOf(window, first.path());
    ASSERT_FALSE(firstLetter.empty());
    // The command line meanwhile sees all three and letters the two new ones.
    ProgramRun cards = Ludrin({"cards"}, home.path());
    ASSERT_EQ(cards.exit, 0) << cards.err;
    std::map<std::string, std::string> listed = LettersListed(cards.out);
    EXPECT_EQ(listed[first.path()], firstLetter) << cards.out;
    ASSERT_FALSE(listed[seen.path()].empty()) << cards.out;
    // The window then sees the third card: the letter the command line gave it.
    shown.push_back(seen.path());
    EXPECT_EQ(LetterOf(window, seen.path()), listed[seen.path()]);
    EXPECT_EQ(LetterOf(window, first.path()), firstLetter);
}

}  // namespace
