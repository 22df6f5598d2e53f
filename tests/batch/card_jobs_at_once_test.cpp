// Card jobs run side by side, each on its own thread and its own card: what the platform layer
// shares between them (the temporaries' names) must not be touched by two at once. The
// ThreadSanitizer build runs this too, where any shared state without a lock is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/staged_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(CardJobsAtOnce, FourJobsStageAndSwitchTheirFilesTogether) {
    TempDir dir;
    constexpr int kJobs = 4, kFiles = 40;
    std::atomic<bool> go{false};
    std::vector<int> committed(kJobs, 0);
    std::vector<std::thread> jobs;
    for (int j = 0; j < kJobs; ++j) {
        std::string card = dir / ("card" + std::to_string(j));
        fs::create_directories(card);
        jobs.emplace_back([&, j, card] {
            while (!go) std::this_thread::yield();
            CardSession pc;
            StagedFiles store(pc);
            for (int f = 0; f < kFiles; ++f) {
                std::string bytes(100 + f, char('a' + j));
                if (!store.Stage(card + "/file" + std::to_string(f), bytes.data(), bytes.size()))
                    return;
            }
            committed[size_t(j)] = store.Commit() ? 1 : 0;
        });
    }
    go = true;
    for (std::thread& job : jobs) job.join();
    for (int j = 0; j < kJobs; ++j) {
        EXPECT_EQ(committed[size_t(j)], 1) << j;
        std::string card = dir / ("card" + std::to_string(j));
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(card)) {
            ++count;
            EXPECT_EQ(entry.path().filename().string().rfind(".ludrin-", 0), std::string::npos)
                << "a temporary stayed: " << entry.path();
        }
        EXPECT_EQ(count, size_t(kFiles)) << j;
        std::ifstream in(card + "/file7");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::string(107, char('a' + j)));
    }
}
