/*
 * Tests how a text of defaults becomes parameter values and how that text is fetched over HTTP.
 * Some cases hand a string straight to ApplyDefaultsText, with a callback that either counts its
 * runs or refreshes the page whose controls are then inspected. Others set up a server on the
 * local machine and run DownloadDefaults alone or the whole CheckFactorySettings path, which takes
 * the address from links.txt. Results are read from the recorded prompts, the parameter fields and
 * the number of callback runs.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "pages/parameter_page.h"
#include "params/factory_defaults.h"
#include "params/parameter_set.h"
#include "support/loopback_server.h"
#include "support/page_fixture.h"
#include "workbench/workbench.h"

namespace {

class Defaults : public ::testing::Test {
protected:
    void SetUp() override { SetInternalDefaults(bench.parameters); }
    bool Apply(const std::string& text) {
        return ApplyDefaultsText(bench.parameters, text, s.prompt, [this] { ++fills; });
    }
    TestServices s;
    Workbench bench;
    int fills = 0;
};

TEST_F(Defaults, ApplyTable) {
    struct Case {
        const char* name;
        // Numbers follow C notation: 0x1F4 is 500, and a leading zero means octal. That is why
        // 08:00 is refused while 7:30 passes: 8 is no octal digit.
        std::string text;
        bool ok;
        // Null means that no prompt at all may appear. Keys are found inside longer words too: in
        // the second row "Portion" first matches within "PortionCust", where "Cust=1" follows
        // instead of a number, and "Language" likewise matches within "Content-Language: en".
        const char* message;
    } cases[] = {
        {"separators", "CwTemp = 9\nHwTemp\t65\r\nPortion=0x1F4", true, nullptr},
        {"PortionCust before Portion", "PortionCust=1\nPortion=300", false,
         "Sorry, defaults file contains invalid integer values"},
        {"Content-Language header", "HTTP/1.0 200 OK\r\nContent-Language: en\r\n\r\nLanguage=2",
         false, "Sorry, defaults file contains invalid integer values"},
        {"only a start time", "MonStart=7:30", true, nullptr},
        {"octal 08 refused as time", "MonStart=08:00", false,
         "Sorry, defaults file contains invalid time"},
        {"no key", "nothing to see here", false,
         "Sorry, defaults file does not contain valid data"},
        {"empty", "", false, "Sorry, defaults file does not contain valid data"},
        {"key at the very end", "CwTemp", false,
         "Sorry, defaults file does not contain valid data"},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so a row must not inherit values, prompts or counts from the
        // one before; the prompt list is compared as a whole below.
        SetInternalDefaults(bench.parameters);
        s.prompt.texts.clear();
        fills = 0;
        EXPECT_EQ(Apply(c.text), c.ok) << c.name;
        EXPECT_EQ(fills, c.ok ? 1 : 0) << c.name;
        if (c.message)
            EXPECT_EQ(s.prompt.texts, std::vector<std::string>{c.message}) << c.name;
        else
            EXPECT_TRUE(s.prompt.texts.empty()) << c.name;
    }
}

TEST_F(Defaults, ValuesTakenOver) {
    // Here the shorter names stand before the longer ones that contain them (Portion, ExtraHot,
    // EcoMode), so the first match is the right one. A blank works as separator as well as an
    // equals sign, as in "EcoMode 1".
    ASSERT_TRUE(
        Apply("Portion=300 PortionCust=2 ExtraHot=1 ExtraHotTemp=90 EcoMode 1 EcoModeDelay=010 "
              "Language=-3 CwTemp=5kg SunEnd=22:15 TueStart=5:0"));
    ParameterSet& p = bench.parameters;
    EXPECT_EQ(p.fields.Portion, 300);
    EXPECT_EQ(p.fields.PortionCust, 2);
    EXPECT_EQ(p.fields.ExtraHot, 1);
    EXPECT_EQ(p.extra.ExtraHotTemp, 90);
    EXPECT_EQ(p.fields.EcoMode, 1);
    EXPECT_EQ(p.extra.EcoModeDelay, 8);  // octal
    EXPECT_EQ(p.fields.Language, -3);
    // Reading ends at the first non-digit, so "5kg" gives 5; a value that starts with a letter is
    // refused instead.
    EXPECT_EQ(p.fields.CwTemp, 5);
    // Texts are stored as written, two per day from Monday: the index is day * 2, plus 1 for the
    // end. Sunday's end is 6 * 2 + 1 = 13 and Tuesday's start 1 * 2 = 2.
    EXPECT_EQ(p.workingTimeTexts[13], "22:15");
    EXPECT_EQ(p.workingTimeTexts[2], "5:0");
}

TEST_F(Defaults, FailureKeepsValuesOfEarlierKeys) {
    // Keys take effect one after another and nothing is rolled back: CwTemp is stored before the
    // "x" of HwTemp makes the call fail.
    EXPECT_FALSE(Apply("CwTemp=4 HwTemp=x"));
    EXPECT_EQ(bench.parameters.fields.CwTemp, 4);
}

class DefaultsOnThePage : public ::testing::Test, public PageFixture<CParameterPage> {};

TEST_F(DefaultsOnThePage, WorkingTimerZeroChecksTheBox) {
    Open();
    ASSERT_TRUE(
        ApplyDefaultsText(bench.parameters, "WorkingTimer=0", s.prompt, [this] { page->Show(); }));
    // The box shows the inverse of the value: 0 checks it and disables the edit field for Monday's
    // start.
    EXPECT_TRUE(Get<QCheckBox>(1296)->isChecked());
    EXPECT_FALSE(Edit(1278)->isEnabled());
}

TEST_F(DefaultsOnThePage, TimeOf25IsReportedByThePageAndStillSucceeds) {
    Open();
    WriteText(s.dir / "links.txt", "x\nhttp://127.0.0.1:1/\n");
    // Applying the text does not check the range of a time. The page does so when the callback
    // shows it, hence a prompt although the call returns true.
    ASSERT_TRUE(
        ApplyDefaultsText(bench.parameters, "MonEnd=25:00", s.prompt, [this] { page->Show(); }));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Error in time 25:0 at char 1"});
    EXPECT_EQ(Edit(1279)->text(), "25:00");
}

TEST_F(DefaultsOnThePage, MonStartShownNormalised) {
    Open();
    ASSERT_TRUE(
        ApplyDefaultsText(bench.parameters, "MonStart=7:30", s.prompt, [this] { page->Show(); }));
    EXPECT_EQ(Edit(1278)->text(), "07:30");
}

class Download : public ::testing::Test {
protected:
    void Links(uint16_t port) {
        WriteText(s.dir / "links.txt",
                  "update\nhttp://127.0.0.1:" + std::to_string(port) + "/defaults.txt\n");
    }
    void Check() {
        CheckFactorySettings(bench.parameters, s.prompt, [this] { ++fills; }, services().nowSeconds);
    }
    TestServices s;
    Workbench bench;
    int fills = 0;
};

TEST_F(Download, DefaultsDownloadedAndSet) {
    SetInternalDefaults(bench.parameters);
    LoopbackServer server;
    Links(server.port());
    std::string body = "CwTemp=11\r\nHwTemp=66\r\n";
    server.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body);
    Check();
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Defaults successfully downloaded and set"});
    EXPECT_EQ(bench.parameters.fields.CwTemp, 11);
    EXPECT_EQ(fills, 1);
}

TEST_F(Download, CutShortTransferAppliesNothingAndOffersBuiltInDefaults) {
    SetInternalDefaults(bench.parameters);
    LoopbackServer server;
    Links(server.port());
    server.Send("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\nCwTemp=33\r\n");
    server.Close();
    s.prompt.answers = {PromptAnswer::Ok, PromptAnswer::No};
    Check();
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"Sorry, download of defaults incomplete",
                                                        "Set internal defaults?"}));
    EXPECT_EQ(s.prompt.buttons.back(), PromptButtons::YesNo);
    // Still the built-in 8: the 33 did get sent, but 11 of 500 announced bytes are not applied.
    EXPECT_EQ(bench.parameters.fields.CwTemp, 8);
    EXPECT_EQ(fills, 0);
}

TEST_F(Download, UnreachableServerGivesNoDataThenYesSetsDefaults) {
    Links(UnusedPort());
    s.prompt.answers = {PromptAnswer::Ok, PromptAnswer::Yes};
    Check();
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"Sorry, defaults file does not contain valid data",
                                        "Set internal defaults?"}));
    EXPECT_EQ(bench.parameters.fields.CwTemp, 8);
    EXPECT_EQ(fills, 1);
}

TEST_F(Download, LinkProblemsLeadToTheQuestion) {
    Check();
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"Sorry, link text file not found",
                                                        "Set internal defaults?"}));
    WriteText(s.dir / "links.txt", "update\nexample.com\n");  // no path
    s.prompt.texts.clear();
    Check();
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"Sorry, link is no valid URL", "Set internal defaults?"}));
}

TEST_F(Download, SilentServerTimesOut) {
    LoopbackServer server;
    Links(server.port());
    // The clock double jumps 11 seconds at every reading after the first.
    long long clock = 0;
    // Readings run 0, 11, 22, so the second already lies beyond the limit of about ten seconds and
    // the case needs no real ten-second wait.
    services().nowSeconds = [&clock] {
        long long now = clock;
        clock += 11;
        return now;
    };
    std::string text;
    EXPECT_FALSE(DownloadDefaults("http://127.0.0.1:" + std::to_string(server.port()) + "/d", text,
                                  s.prompt,
                                  services().nowSeconds));
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Sorry, timeout while downloading defaults"});
}

TEST_F(Download, MoreThanAMegabyteIsRefusedAsIncomplete) {
    LoopbackServer server;
    std::string body = "CwTemp=11\r\n" + std::string(2 << 20, ' ');
    server.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body);
    std::string text;
    EXPECT_FALSE(DownloadDefaults("http://127.0.0.1:" + std::to_string(server.port()) + "/d", text,
                                  s.prompt,
                                  services().nowSeconds));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Sorry, download of defaults incomplete"});
    EXPECT_LT(text.size(), (1u << 20) + 8192);
}

// With the real clock: the limit is about 10 seconds, and "ends" is checked with room to spare.
class DownloadInRealTime : public Download {
protected:
    // Runs after s is constructed, so this clock is the one in force during the case.
    void SetUp() override {
        services().nowSeconds = [] { return static_cast<long long>(std::time(nullptr)); };
    }
    template <typename Run>
    double Seconds(Run run) {
        auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(DownloadInRealTime, AServerThatStreamsWithoutEndIsLeftWithinTheLimit) {
    LoopbackServer server;
    server.Send("HTTP/1.0 200 OK\r\nContent-Length: 999999999\r\n\r\n");
    std::atomic<bool> stop{false};
    std::thread feeder([&] {  // a slow trickle: far from the size limit in ten seconds
        // At most 3000 pieces of 100 bytes make 300,000 bytes, well under a megabyte, and the
        // pauses add up to 30 seconds. So it is the time limit that has to end the download.
        for (int i = 0; i < 3000 && !stop; ++i) {
            server.Send(std::string(100, 'x'));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::string text;
    bool downloaded = true;
    double seconds = Seconds([&] {
        downloaded = DownloadDefaults("http://127.0.0.1:" + std::to_string(server.port()) + "/d",
                                      text, s.prompt,
                                  services().nowSeconds);
    });
    // The thread uses server and stop by reference, so it must be joined before the case returns;
    // a std::thread still joinable at its destruction ends the program.
    stop = true;
    feeder.join();
    EXPECT_FALSE(downloaded);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Sorry, timeout while downloading defaults"});
    EXPECT_GT(text.size(), 1000u);  // data did keep arriving
    EXPECT_LT(seconds, 15.0);
}

TEST_F(DownloadInRealTime, ConnectingToAnAddressThatDoesNotAnswerCountsAgainstTheLimit) {
    // A listener whose accept queue is full: further connects wait unanswered, as they do on a
    // host that drops them.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose a free port; getsockname then writes the chosen one into
    // address for the fillers and the URL.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 keeps the queue as short as the system allows, and as nothing here calls
    // accept, it does not empty.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string text;
    double seconds = Seconds([&] {
        DownloadDefaults("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/d", text,
                         s.prompt,
                                  services().nowSeconds);
    });
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    EXPECT_EQ(text, "");
    EXPECT_GT(seconds, 5.0);  // it did wait for the connection
    EXPECT_LT(seconds, 15.0);
}

// Against a real HTTP server process on 127.0.0.1.
TEST_F(Download, RealServer) {
    if (system("python3 -c 'import http.server' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed; the real-server test is skipped";
    WriteText(s.dir / "defaults.txt", "CwTemp=12\nHwPreTemp=60\nMonStart=6:30\n");
    uint16_t port = UnusedPort();
    pid_t child = fork();
    if (child == 0) {
        std::string p = std::to_string(port);
        execlp("python3", "python3", "-m", "http.server", p.c_str(), "--bind", "127.0.0.1",
               "--directory", s.dir.path().c_str(), static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    Links(port);
    std::string text;
    bool downloaded = false;
    // The server needs time to start, so up to 50 tries are made, each after a pause of 100 ms.
    // Prompts of a failed try are cleared, and finding "CwTemp" shows that the file itself
    // arrived.
    for (int attempt = 0; attempt < 50 && !downloaded; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text.clear();
        s.prompt.texts.clear();
        downloaded = DownloadDefaults("http://127.0.0.1:" + std::to_string(port) + "/defaults.txt",
                                      text, s.prompt,
                                  services().nowSeconds) &&
                     text.find("CwTemp") != std::string::npos;
    }
    // Stops and reaps the child before the ASSERT that can return early, so a failed download
    // leaves no server process behind.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(downloaded);
    EXPECT_TRUE(ApplyDefaultsText(bench.parameters, text, s.prompt, [] {}));
    EXPECT_EQ(bench.parameters.fields.CwTemp, 12);
    EXPECT_EQ(bench.parameters.fields.HwPreTemp, 60);
    EXPECT_EQ(bench.parameters.workingTimeTexts[0], "6:30");
}

}  // namespace
