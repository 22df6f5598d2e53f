#include <gtest/gtest.h>

#include <cstring>

#include "card/drive_tracking.h"
#include "device/card_poll.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "support/device_file.h"
#include "support/test_services.h"

namespace {

class DriveTracking : public ::testing::Test {
protected:
    // A card whose device.dat holds an identity record with the code.
    void AddCardWithDevice(char letter, const std::string& code) {
        std::string root = s.AddCard(letter);
        WriteBytes(root + "/device.dat", DeviceFileBytes(code, false));
    }
    void Remember(const std::string& drive) { s.settings.WriteString("Device", "Drive", drive); }
    TestServices s;
};

TEST_F(DriveTracking, RememberedDrivePresentAtStartLoadsOnFirstPoll) {
    AddCardWithDevice('E', "CODE-E");
    Remember("E:");
    DriveList list = ReloadDriveList();
    EXPECT_EQ(list.entries, (std::vector<std::string>{"E:"}));
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(SummarySlot(0), "");
    EXPECT_EQ(PollCardDrive(), PollDriveChanged);
    EXPECT_EQ(SummarySlot(0), "CODE-E");
    EXPECT_EQ(PollCardDrive(), 0u);  // no reload without a change
}

TEST_F(DriveTracking, RememberedDriveAbsentAtStartIsLost) {
    Remember("E:");
    ReloadDriveList();
    EXPECT_EQ(SelectedDrive(), "E:");
    EXPECT_EQ(PollCardDrive(), PollDriveLost);
    EXPECT_EQ(SelectedDrive(), "");
    EXPECT_EQ(SharedDeviceBlock().used, 0);
}

TEST_F(DriveTracking, CardInsertedAtRememberedLetterIsRestored) {
    Remember("E:");
    EXPECT_EQ(PollCardDrive(), 0u);
    AddCardWithDevice('E', "BACK");
    EXPECT_EQ(PollCardDrive(), PollDriveRestored | PollDriveChanged);
    EXPECT_EQ(SummarySlot(0), "BACK");
}

TEST_F(DriveTracking, CardUnderAnotherLetterWaitsForTheUser) {
    Remember("E:");
    AddCardWithDevice('F', "F-CARD");
    EXPECT_EQ(PollCardDrive(), 0u);
    EXPECT_EQ(PollCardDrive(), 0u);
    ChooseDrive("F:");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "F:");
    EXPECT_EQ(PollCardDrive(), PollDriveChanged);
    EXPECT_EQ(SummarySlot(0), "F-CARD");
}

TEST_F(DriveTracking, SelectedDriveRemovedEmptiesSummaryKeepsRemembered) {
    AddCardWithDevice('E', "GONE");
    Remember("E:");
    ReloadDriveList();
    PollCardDrive();
    s.drives.roots.erase('E');
    EXPECT_EQ(PollCardDrive(), PollDriveLost | PollDriveChanged);
    for (int i = 0; i < SUMMARY_SLOTS; ++i) EXPECT_EQ(SummarySlot(i), "");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "E:");
    EXPECT_EQ(SharedDeviceBlock().used, 0);
}

TEST_F(DriveTracking, ChoosingTheLoadedDriveCausesNoReload) {
    AddCardWithDevice('E', "SAME");
    ChooseDrive("E:");
    EXPECT_EQ(PollCardDrive(), PollDriveChanged);
    ChooseDrive("E:");
    EXPECT_EQ(PollCardDrive(), 0u);
}

TEST_F(DriveTracking, LowerCaseRememberedTestsSameBitButMatchesNoEntry) {
    AddCardWithDevice('E', "LOWER");
    Remember("e:");
    DriveList list = ReloadDriveList();
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(PollCardDrive(), PollDriveChanged);  // "e:" exists, so it stays and loads
    EXPECT_EQ(SelectedDrive(), "e:");
}

TEST_F(DriveTracking, RememberedValueThatIsNoLetterNeverExists) {
    s.AddCard('E');
    for (const char* value : {"", "1:", ":E", "\\\\server"}) {
        ResetDriveTracking();
        Remember(value);
        EXPECT_EQ(PollCardDrive(), 0u) << value;
        EXPECT_EQ(SelectedDrive(), "") << value;
    }
}

TEST_F(DriveTracking, ReloadAfterRemovalSelectsBrieflyThenLosesWithoutReload) {
    AddCardWithDevice('E', "X");
    Remember("E:");
    ReloadDriveList();
    PollCardDrive();
    s.drives.roots.erase('E');
    PollCardDrive();
    ReloadDriveList();
    EXPECT_EQ(SelectedDrive(), "E:");
    EXPECT_EQ(PollCardDrive(), PollDriveLost);
}

TEST_F(DriveTracking, ListCoversEveryDriveAlphabetically) {
    for (char c : {'Z', 'C', 'E', 'A'}) s.AddCard(c);
    Remember("E:");
    DriveList list = ReloadDriveList();
    EXPECT_EQ(list.entries, (std::vector<std::string>{"A:", "C:", "E:", "Z:"}));
    EXPECT_EQ(list.selected, 2);
}

TEST_F(DriveTracking, SettingsReadOnlyWhileNothingSelected) {
    AddCardWithDevice('E', "X");
    ChooseDrive("E:");
    PollCardDrive();
    int reads = s.settings.reads;
    for (int i = 0; i < 5; ++i) PollCardDrive();
    EXPECT_EQ(s.settings.reads, reads);
}

}  // namespace
