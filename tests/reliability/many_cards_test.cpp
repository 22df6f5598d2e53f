// The Cards page and `ludrin store --every-card` over the real disk service, as root, with loop
// devices that look like cards in USB readers: a card that takes the set, a write-protected one,
// one that keeps nothing (the FUSE card), and one inserted while the page writes. Each ends its
// own way without touching the others, the written ones are ejected, Retry writes only the
// failed ones, and the record holds one line per card with its device code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProgressBar>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "card/volume_drives.h"
#include "labels/labels_file.h"
#include "pages/cards_page.h"
#include "platform_qt/udisks_service.h"
#include "resources/dialog_tables.h"
#include "support/eventually.h"
#include "support/device_file.h"
#include "support/disk_service_stack.h"
#include "support/loop_card.h"
#include "support/page_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string DeviceFile(const std::string& code) {
    std::vector<uint8_t> bytes = DeviceFileBytes(code);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> RecordLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

size_t LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

class ManyCardsWithTheDiskService : public ::testing::Test, public PageFixture<CCardsPage> {
protected:
    static void SetUpTestSuite() {
        stack = std::make_unique<DiskServiceStack>();
        whyNot = stack->Start();
    }
    static void TearDownTestSuite() { stack.reset(); }
    void SetUp() override {
        if (!whyNot.empty()) GTEST_SKIP() << whyNot;
        service = UDisksService::Connect();
        ASSERT_NE(service, nullptr);
        std::string data = s.dir / "data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        record = data + "/ludrin/cards.csv";
        LabelSet labels = DefaultLabels();
        labels[0] = "Campaign";
        ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
        one = Loop("usb-card-1.img", "CARDONE", "DEV-0001");
        two = Loop("usb-card-2.img", "CARDTWO", "DEV-0002", "--read-only");
        // The card that keeps nothing: its device data is on it before it starts to forget.
        lying = std::make_unique<LoopCard>(LoopCard::Format::Ext4, 32 << 20, true, 0, true);
        if (!lying->ready()) GTEST_SKIP() << "no FUSE or python3-fusepy here";
        WriteText(lying->path() + "/device.dat", DeviceFile("DEV-0003"));
        ::sync();
        lying->Forget();
        // Its file system was made after the device appeared: the service learns of it (and of
        // its UUID) as of a card inserted with one.
        std::system(("udevadm trigger --action=change " + lying->device() +
                     " && udevadm settle --timeout=10")
                        .c_str());
        drives = std::make_unique<VolumeDrives>(s.settings, *service);
        services().drives = drives.get();
        ASSERT_TRUE(WaitForCards(3)) << "the service did not offer the three cards";
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        services().drives = nullptr;
    }
    std::unique_ptr<ServiceLoop> Loop(const std::string& name, const std::string& label,
                                      const std::string& code, const std::string& options = "") {
        std::string image = MakeCardImage(s.dir / name, label, {{"device.dat", DeviceFile(code)}});
        auto loop = std::make_unique<ServiceLoop>(image, options);
        EXPECT_FALSE(loop->device().empty()) << loop->setUpOutput();
        return loop;
    }
    int Cards() { return static_cast<int>(CardLetters(*drives).size()); }
    // Until `count` cards are offered, each with its volume's UUID.
    bool WaitForCards(int count) {
        for (int i = 0; i < 100 && (Cards() < count || !EveryCardHasItsUuid()); ++i)
            QTest::qWait(30);
        return Cards() >= count && EveryCardHasItsUuid();
    }
    bool EveryCardHasItsUuid() {
        for (char letter : CardLetters(*drives))
            if (drives->VolumeUuidOf(letter).empty()) return false;
        return true;
    }
    QTableWidget* Table() { return Get<QTableWidget>(CardsIds::CardTable); }
    // The result column of the row whose device code is `code`.
    QString ResultOf(const QString& code) {
        for (int row = 0; row < Table()->rowCount(); ++row)
            if (Table()->item(row, CardsIds::DeviceCode)->text() == code)
                return Table()->item(row, CardsIds::Result)->text();
        return "(no line)";
    }
    bool AllEnded(int rows) {
        if (Table()->rowCount() < rows) return false;
        for (int row = 0; row < Table()->rowCount(); ++row) {
            QString result = Table()->item(row, CardsIds::Result)->text();
            if (!result.startsWith("written and read back") && !result.startsWith("failed") &&
                !result.startsWith("not kept") && result != "write-protected")
                return false;
        }
        return true;
    }
    std::string MountPointOf(const std::string& device) {
        std::string where = CommandOutput("findmnt -n -o TARGET " + device);
        if (!where.empty()) where.pop_back();
        return where;
    }

    static inline std::unique_ptr<DiskServiceStack> stack;
    static inline std::string whyNot;
    std::unique_ptr<UDisksService> service;
    std::unique_ptr<VolumeDrives> drives;
    std::unique_ptr<ServiceLoop> one, two, four;
    std::unique_ptr<LoopCard> lying;
    std::string record;
};

TEST_F(ManyCardsWithTheDiskService, EveryCardEndsItsOwnWayAndIsRecorded) {
    Open();
    Type(CardsIds::LabelsPath, QString::fromStdString(s.dir / "set.lab"));
    Click(CardsIds::WriteEveryCard);
    // A card inserted while the page writes.
    four = Loop("usb-card-4.img", "CARDFOUR", "DEV-0004");
    ASSERT_EVENTUALLY(AllEnded(4), 30000);
    // One question, naming the cards present, and no message box after it.
    ASSERT_EQ(s.prompt.texts.size(), 1u) << s.prompt.texts.back();
    EXPECT_EQ(s.prompt.texts[0].rfind("Write the set onto these drives, and onto every card "
                                      "inserted?\n",
                                      0),
              0u);
    EXPECT_NE(s.prompt.texts[0].find("CARDONE, not mounted"), std::string::npos)
        << s.prompt.texts[0];

    EXPECT_EQ(ResultOf("DEV-0001"), "written and read back");
    EXPECT_EQ(ResultOf("DEV-0002"), "write-protected");
    EXPECT_TRUE(ResultOf("DEV-0003").startsWith("not kept: The SD card did not keep"))
        << ResultOf("DEV-0003").toStdString();
    EXPECT_EQ(ResultOf("DEV-0004"), "written and read back");
    // The written cards were ejected, and their labels file is on them.
    EXPECT_EQ(MountPointOf(one->device()), "");
    EXPECT_EQ(MountPointOf(four->device()), "");
    std::string check = s.dir / "check";
    fs::create_directories(check);
    ASSERT_EQ(std::system(("mount -o ro " + one->device() + " " + check).c_str()), 0);
    EXPECT_EQ(ReadText(check + "/labels.dat"), ReadText(s.dir / "set.lab"));
    std::system(("umount " + check).c_str());

    // The record is appended apart from the window, a moment after each line ends.
    ASSERT_EVENTUALLY(RecordLines(record).size() == 5u, 5000);
    std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(LinesWith(lines, "CARDONE,DEV-0001,,,,set.lab (244 bytes),written and read back"),
              1u);
    EXPECT_EQ(LinesWith(lines, "CARDTWO,DEV-0002,,,,set.lab (244 bytes),write-protected"), 1u);
    EXPECT_EQ(LinesWith(lines, "DEV-0003,,,,set.lab (244 bytes),not kept: "), 1u);
    EXPECT_EQ(LinesWith(lines, "CARDFOUR,DEV-0004,,,,set.lab (244 bytes),written and read back"),
              1u);

    // Retry: the card that keeps nothing now keeps what it gets; only the failed cards are
    // written again.
    lying->Keep();
    Click(CardsIds::RetryFailed);
    ASSERT_EVENTUALLY(ResultOf("DEV-0003") == "written and read back", 30000);
    ASSERT_EVENTUALLY(AllEnded(4), 30000);
    EXPECT_EQ(ResultOf("DEV-0002"), "write-protected");
    // The lying card and the write-protected one again.
    ASSERT_EVENTUALLY(RecordLines(record).size() == 7u, 5000);
    lines = RecordLines(record);
    EXPECT_EQ(LinesWith(lines, "DEV-0001"), 1u);
    EXPECT_EQ(LinesWith(lines, "DEV-0004"), 1u);
    EXPECT_EQ(Table()->rowCount(), 4);

    Click(CardsIds::Stop);
    EXPECT_TRUE(Get<QPushButton>(CardsIds::WriteEveryCard)->isEnabled());
}

// The command line on the same cards: one result line per card, the exit code of the worst card
// (the one that did not keep what was written).
TEST_F(ManyCardsWithTheDiskService, TheCommandLineWritesEveryCardAndExitsWithTheWorst) {
    std::string home = s.dir / "home";
    fs::create_directories(home);
    std::string command = "HOME=" + home + " XDG_DATA_HOME=" + std::string(s.dir / "data") +
                          " " LUDRIN_PROGRAM " store --every-card --yes --labels " +
                          std::string(s.dir / "set.lab") + " </dev/null 2>&1; echo \"exit $?\"";
    std::string output = CommandOutput(command);
    EXPECT_NE(output.find("CARDONE: written and read back\n"), std::string::npos) << output;
    EXPECT_NE(output.find("CARDTWO: write-protected\n"), std::string::npos) << output;
    EXPECT_NE(output.find(": not kept: The SD card did not keep"), std::string::npos) << output;
    EXPECT_NE(output.find("exit 2\n"), std::string::npos) << output;
    std::vector<std::string> lines = RecordLines(record);
    EXPECT_EQ(lines.size(), 4u) << Joined(lines) << output;
    EXPECT_EQ(LinesWith(lines, "DEV-0003"), 1u);
}

}  // namespace
