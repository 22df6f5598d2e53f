// The set is taken once: every card gets the package as it was when the set was prepared,
// whatever happens to its source between two cards.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/card_job.h"
#include "batch/card_set.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

// Builds an archive holding one deflated entry. The ASSERT macros return from this helper only, so
// after a failure here the calling test still runs on.
void MakeZip(const std::string& path, const std::string& name, const std::string& data) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    // Closing writes the central directory, without which the zip cannot be opened as an archive.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

TEST(SetSnapshot, EveryCardGetsThePackageAsItWasTaken) {
    TestServices s;
    std::string first = s.AddCard('E'), second = s.AddCard('F');
    struct Case {
        const char* kind;
        bool folder;
    } cases[] = {{"a zip replaced between two cards", false},
                 {"a folder removed between two cards", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string package = c.folder ? s.dir / "fw" : s.dir / "fw.zip";
        if (c.folder) {
            fs::create_directories(package);
            WriteText(package + "/app.bin", "version 2.10");
        } else {
            MakeZip(package, "app.bin", "version 2.10");
        }
        // Declared outside the block so that the path can still be checked once `prepared` is
        // destroyed.
        std::string copy;
        {
            PreparedSet prepared;
            ASSERT_TRUE(PrepareSet(CardSet{package, "", {}, ""}, prepared, s.prompt));
            copy = prepared.firmware->Path();
            EXPECT_TRUE(WriteSetOnCard(prepared, "E:", s.prompt, {}).Stored());
            // The source changes after E is written and before F is. A second read of it would
            // find no folder, or would put "version 9.99" on F, and the checks on F below would
            // fail.
            if (c.folder) {
                fs::remove_all(package);
            } else {
                fs::remove(package);
                MakeZip(package, "app.bin", "version 9.99");
            }
            EXPECT_TRUE(WriteSetOnCard(prepared, "F:", s.prompt, {}).Stored());
        }
        // The copy goes with the set.
        EXPECT_FALSE(fs::exists(fs::path(copy).parent_path())) << copy;
        EXPECT_EQ(ReadText(first + "/firmware/app.bin"), "version 2.10");
        EXPECT_EQ(ReadText(second + "/firmware/app.bin"), "version 2.10");
        // Both cases use the same two cards. Without this clearing, the folder case could pass on
        // the files that the zip case left. In the folder case the package is already gone, and
        // remove_all accepts a missing path.
        fs::remove_all(first + "/firmware");
        fs::remove_all(second + "/firmware");
        fs::remove_all(package);
    }
}

}  // namespace
