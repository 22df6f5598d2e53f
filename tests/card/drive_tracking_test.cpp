/*
 * Checks how the selected card drive, the loaded device block and the summary follow cards that
 * come and go. A test sets up drives and a remembered letter, then polls and compares the returned
 * flags, which combine as bits, with 0 for a poll that found nothing to do. Selecting and loading
 * are separate steps: listing or choosing sets the selection, and the next poll loads from it. The
 * remembered letter lives in the settings and outlasts the selection, which a poll clears once the
 * drive is gone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "card/drive_tracking.h"
#include "device/card_poll.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "support/device_file.h"
#include "support/test_services.h"
#include "workbench/workbench.h"

namespace {

class CardDrive : public ::testing::Test {
protected:
    // A card whose device.dat holds an identity record with the code.
    void AddCardWithDevice(char letter, const std::string& code) {
        std::string root = s.AddCard(letter);
        WriteBytes(root + "/device.dat", DeviceFileBytes(code, false));
    }
    // The remembered letter is looked up later, not here, so a test may still call Remember after
    // this binding.
    void SetUp() override { bench.drive.RememberIn(s.settings); }
    // Writes the setting directly, without Choose, so nothing is selected until ReloadList or a
    // poll picks the letter up.
    void Remember(const std::string& drive) { s.settings.WriteString("Device", "Drive", drive); }
    unsigned Poll() { return PollCardDrive(bench.drive, bench.deviceBlock, bench.summary); }
    TestServices s;
    Workbench bench;
};

TEST_F(CardDrive, RememberedDrivePresentAtStartLoadsOnFirstPoll) {
    AddCardWithDevice('E', "CODE-E");
    Remember("E:");
    DriveList list = bench.drive.ReloadList();
    EXPECT_EQ(list.entries, (std::vector<std::string>{"E:"}));
    EXPECT_EQ(list.selected, 0);
    // ReloadList has only selected the drive; the summary stays empty until a poll loads it.
    EXPECT_EQ(bench.summary.Slot(0), "");
    EXPECT_EQ(Poll(), PollDriveChanged);
    EXPECT_EQ(bench.summary.Slot(0), "CODE-E");
    EXPECT_EQ(Poll(), 0u);  // no reload without a change
}

TEST_F(CardDrive, RememberedDriveAbsentAtStartIsLost) {
    Remember("E:");
    bench.drive.ReloadList();
    EXPECT_EQ(bench.drive.SelectedDrive(), "E:");
    // Lost comes without Changed because nothing had been loaded from E: yet.
    EXPECT_EQ(Poll(), PollDriveLost);
    EXPECT_EQ(bench.drive.SelectedDrive(), "");
    EXPECT_EQ(bench.deviceBlock.used, 0);
}

TEST_F(CardDrive, CardInsertedAtRememberedLetterIsRestored) {
    Remember("E:");
    EXPECT_EQ(Poll(), 0u);
    AddCardWithDevice('E', "BACK");
    // One poll both selects the returned drive and loads it, hence two flags.
    EXPECT_EQ(Poll(), PollDriveRestored | PollDriveChanged);
    EXPECT_EQ(bench.summary.Slot(0), "BACK");
}

TEST_F(CardDrive, CardUnderAnotherLetterWaitsForTheUser) {
    Remember("E:");
    AddCardWithDevice('F', "F-CARD");
    // A card under F: is not taken in place of the remembered E:, on this poll or the next.
    EXPECT_EQ(Poll(), 0u);
    EXPECT_EQ(Poll(), 0u);
    bench.drive.Choose("F:");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "F:");
    EXPECT_EQ(Poll(), PollDriveChanged);
    EXPECT_EQ(bench.summary.Slot(0), "F-CARD");
}

TEST_F(CardDrive, SelectedDriveRemovedEmptiesSummaryKeepsRemembered) {
    AddCardWithDevice('E', "GONE");
    Remember("E:");
    bench.drive.ReloadList();
    Poll();
    s.drives.roots.erase('E');
    // Unlike a drive absent from the start, this one had been loaded, so emptying the summary adds
    // Changed to Lost.
    EXPECT_EQ(Poll(), PollDriveLost | PollDriveChanged);
    for (int i = 0; i < SUMMARY_SLOTS; ++i) EXPECT_EQ(bench.summary.Slot(i), "");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "E:");
    EXPECT_EQ(bench.deviceBlock.used, 0);
}

TEST_F(CardDrive, ChoosingTheLoadedDriveCausesNoReload) {
    AddCardWithDevice('E', "SAME");
    bench.drive.Choose("E:");
    EXPECT_EQ(Poll(), PollDriveChanged);
    bench.drive.Choose("E:");
    EXPECT_EQ(Poll(), 0u);
}

TEST_F(CardDrive, LowerCaseRememberedTestsSameBitButMatchesNoEntry) {
    AddCardWithDevice('E', "LOWER");
    Remember("e:");
    DriveList list = bench.drive.ReloadList();
    // The list holds "E:", and entries are compared with case, so "e:" finds no index.
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(Poll(), PollDriveChanged);  // "e:" exists, so it stays and loads
    EXPECT_EQ(bench.drive.SelectedDrive(), "e:");
}

TEST_F(CardDrive, RememberedValueThatIsNoLetterNeverExists) {
    s.AddCard('E');
    for (const char* value : {"", "1:", ":E", "\\\\server"}) {
        bench.drive = DriveTracking{};
        Remember(value);
        EXPECT_EQ(Poll(), 0u) << value;
        EXPECT_EQ(bench.drive.SelectedDrive(), "") << value;
    }
}

TEST_F(CardDrive, ReloadAfterRemovalSelectsBrieflyThenLosesWithoutReload) {
    AddCardWithDevice('E', "X");
    Remember("E:");
    bench.drive.ReloadList();
    Poll();
    s.drives.roots.erase('E');
    // This poll clears the selection and the loaded data, but E: stays remembered, so the
    // ReloadList below selects it again though it is absent.
    Poll();
    bench.drive.ReloadList();
    EXPECT_EQ(bench.drive.SelectedDrive(), "E:");
    EXPECT_EQ(Poll(), PollDriveLost);
}

TEST_F(CardDrive, ListCoversEveryDriveAlphabetically) {
    for (char c : {'Z', 'C', 'E', 'A'}) s.AddCard(c);
    Remember("E:");
    DriveList list = bench.drive.ReloadList();
    EXPECT_EQ(list.entries, (std::vector<std::string>{"A:", "C:", "E:", "Z:"}));
    // E: is at index 2 of the sorted A:, C:, E:, Z:, whatever order the cards were added in.
    EXPECT_EQ(list.selected, 2);
}

TEST_F(CardDrive, SettingsReadOnlyWhileNothingSelected) {
    AddCardWithDevice('E', "X");
    bench.drive.Choose("E:");
    Poll();
    // Counted after the drive is chosen and loaded, so only reads made by the idle polls could
    // raise it.
    int reads = s.settings.reads;
    for (int i = 0; i < 5; ++i) Poll();
    EXPECT_EQ(s.settings.reads, reads);
}

}  // namespace
