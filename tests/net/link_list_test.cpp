/*
 * Checks how a line of links.txt becomes a URL and what the user is told when it can't. Each test
 * puts a links file in the test's own folder, calls LinkList or OpenUpdatePage, then compares the
 * URL, the prompt texts and the opened addresses. Both functions report through the prompt that
 * TestServices records, so an empty list of texts means success without a message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "firmware/update_check.h"
#include "net/link_list.h"
#include "support/test_services.h"

namespace {

class Links : public ::testing::Test {
protected:
    // A test that never calls this has no links.txt in s.dir; the missing-file checks rely on
    // that.
    void Write(const std::string& text) { WriteText(s.dir / "links.txt", text); }
    TestServices s;
};

TEST_F(Links, LineRules) {
    // A line is taken in pieces of at most 255 characters, and index counts pieces: 300 gives 255
    // at index 0 and the other 45 at index 1, ahead of "second".
    std::string longLine(300, 'a');
    struct Case {
        const char* name;
        std::string file;
        int index;
        bool ok;
        std::string url;
    } cases[] = {
        {"scheme added", "www.example.com/upd\r\nx\r\n", 0, true, "http://www.example.com/upd"},
        {"capital scheme kept", "a\r\nHTTP://Example.com/d.txt\r\n", 1, true,
         "HTTP://Example.com/d.txt"},
        {"secure scheme kept", "a\nhttps://e.com/x\n", 1, true, "https://e.com/x"},
        {"port is no scheme", "host:8080/x\n", 0, true, "http://host:8080/x"},
        {"scheme after a path", "host/a://b\n", 0, true, "http://host/a://b"},
        {"LF only", "first\nsecond\n", 1, true, "http://second"},
        {"no line end at the end", "first\nsecond", 1, true, "http://second"},
        {"trailing spaces kept", "host/p  \n", 0, true, "http://host/p  "},
        {"one-line file", "only\n", 1, false, ""},
        {"leading space", "a\n host/x\n", 1, false, ""},
        {"empty line", "\nhost\n", 0, false, ""},
        {"control character", "\thost\n", 0, false, ""},
        {"code above 127", "\xe9host\n", 0, false, ""},
        {"300 characters, first piece", longLine + "\nsecond\n", 0, true,
         "http://" + longLine.substr(0, 255)},
        {"300 characters, rest", longLine + "\nsecond\n", 1, true,
         "http://" + longLine.substr(255)},
    };
    for (const Case& c : cases) {
        Write(c.file);
        // The texts pile up over the loop; without this a failing case would also see the messages
        // of earlier ones.
        s.prompt.texts.clear();
        std::string url = "unchanged";
        EXPECT_EQ(LinkList(c.index, url, s.prompt), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(url, c.url) << c.name;
            EXPECT_TRUE(s.prompt.texts.empty()) << c.name;
        } else {
            // The whole list is compared, so a second message fails too. The url left after a
            // failure is not checked.
            EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Sorry, link text file error"})
                << c.name;
        }
    }
}

TEST_F(Links, MissingFile) {
    std::string url;
    EXPECT_FALSE(LinkList(0, url, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Sorry, link text file not found"});
}

TEST_F(Links, FoundBesideExecutableWhateverTheCurrentDirectory) {
    Write("host/page\n");
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir("/"), 0);
    std::string url;
    // The result is kept and checked only after the directory is restored, since the working
    // directory belongs to the whole process and later tests share it.
    bool ok = LinkList(0, url, s.prompt);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(url, "http://host/page");
}

TEST_F(Links, InstalledProgramFindsItInItsDataFolderUnlessOneLiesBesideIt) {
    std::string data = s.dir / "share";
    std::filesystem::create_directories(data);
    WriteText(data + "/links.txt", "installed/page\n");
    services().installedDataDir = data;
    std::string url;
    ASSERT_TRUE(LinkList(0, url, s.prompt));
    EXPECT_EQ(url, "http://installed/page");
    // The installed file still exists here, so this shows which one wins, and that the second call
    // looks again.
    Write("beside/page\n");
    ASSERT_TRUE(LinkList(0, url, s.prompt));
    EXPECT_EQ(url, "http://beside/page");
}

TEST_F(Links, UpdatePageOpensFirstLineOrNothing) {
    OpenUpdatePage(s.prompt, services().openUrl);
    EXPECT_TRUE(s.openedUrls.empty());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Sorry, link text file not found"});
    Write("www.example.com/updates\nsecond\n");
    OpenUpdatePage(s.prompt, services().openUrl);
    EXPECT_EQ(s.openedUrls, std::vector<std::string>{"http://www.example.com/updates"});
    // Still the one message from the first call: success adds none.
    EXPECT_EQ(s.prompt.texts.size(), 1u);
}

TEST_F(Links, UpdatePageThatCannotBeOpenedIsReportedWithItsAddress) {
    Write("www.example.com/updates\n");
    s.browserOpens = false;
    OpenUpdatePage(s.prompt, services().openUrl);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{
                  "The update page could not be opened:\nhttp://www.example.com/updates"});
}

}  // namespace
