// A card's whole life on its job: a card nobody mounted is mounted, written and ejected on the
// card's own thread. The thread that drives the batch (the window's) is never held up by the
// disk service: while a mount waits, Step returns and the other lines go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "batch/card_batch.h"
#include "batch/card_set.h"
#include "card/volume_drives.h"
#include "labels/labels_file.h"
#include "support/fake_disk_service.h"
#include "support/test_services.h"

namespace {

// A disk service whose mounts wait until the test lets them go.
class HeldDiskService : public FakeDiskService {
public:
    bool Mount(const std::string& object, std::string& mountPoint, std::string& error) override {
        entered = true;
        released.wait_for(std::chrono::seconds(10));  // not for ever, should Step hold it
        left = true;
        return FakeDiskService::Mount(object, mountPoint, error);
    }
    std::atomic<bool> entered{false}, left{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

class EndedLines : public CardBatchView {
public:
    void CardAdded(size_t, const CardLine&) override {}
    void CardChanged(size_t, const CardLine&) override {}
    void CardMessage(size_t, const CardLine&, const std::string&) override {}
    void CardEnded(size_t, const CardLine& line) override {
        ended.push_back(line.card + " " + ResultText(line));
    }
    std::vector<std::string> ended;
};

TEST(CardLife, AMountThatWaitsHoldsUpNeitherTheDrivingThreadNorTheCard) {
    TestServices s;
    HeldDiskService service;
    service.mountRoot = s.dir / "media";
    service.volumes = {{"/card", "/dev/sdb1", "4A2B-11CD", "SDCARD", "", "/drive/reader", true}};
    VolumeDrives drives(s.settings, service);
    ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(DefaultLabels())), 0);
    PreparedSet prepared;
    ASSERT_TRUE(PrepareSet(CardSet{"", "", {}, s.dir / "set.lab"}, prepared, s.prompt));
    EndedLines view;
    CardBatch batch(prepared, drives, view, s.dir / "cards.csv");
    batch.Step();  // takes the card; its job mounts it
    batch.TakeNoNewCards();
    for (int i = 0; i < 500 && !service.entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(service.entered);
    // The mount waits, and the driving thread goes on.
    EXPECT_FALSE(service.left);
    batch.Step();
    EXPECT_TRUE(batch.Busy());
    EXPECT_TRUE(view.ended.empty());
    service.release.set_value();
    for (int i = 0; i < 1000 && batch.Busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        batch.Step();
    }
    ASSERT_FALSE(batch.Busy());
    EXPECT_EQ(view.ended, std::vector<std::string>{"D: written and read back"});
    std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Mount /card", "Unmount /card",
                                                       "PowerOff /drive/reader"}));
    EXPECT_EQ(std::filesystem::file_size(service.mountRoot + "/SDCARD/labels.dat"), 244u);
}

}  // namespace
