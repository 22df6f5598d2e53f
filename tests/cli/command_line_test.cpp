// The command line's commands, run as a user runs them: the built program without a display,
// on real card volumes (tmpfs under /media, and the block-device card that keeps nothing), its
// standard error and JSON lines read back, its exit code checked; and what it stores compared
// byte for byte with what the pages' stores write. Also over the real disk service, with a card
// nobody mounted in what looks like a USB reader.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include "cli/cli_output.h"

#include <FreeImage.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/parameter_records.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "slideshow/ordered_import.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/device_file.h"
#include "support/disk_service_stack.h"
#include "support/loop_card.h"
#include "support/program_run.h"
#include "support/test_services.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SavePicture(const std::string& path, int shade) {
    FIBITMAP* p = FreeImage_Allocate(480, 640, 24);
    for (unsigned y = 0; y < 640; ++y) {
        BYTE* line = FreeImage_GetScanLine(p, int(y));
        for (unsigned x = 0; x < 480 * 3; ++x) line[x] = BYTE(shade + x / 7 + y / 5);
    }
    FreeImage_Save(FIF_PNG, p, path.c_str());
    FreeImage_Unload(p);
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the command line's card tests are skipped";
        card = std::make_unique<TmpfsCard>("32m", "cli");
        if (!card->mounted()) GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
        home = s.dir / "home";
        fs::create_directories(home);
        // The parts a technician would store: a package, a parameter file, pictures, labels.
        package = s.dir / "fw";
        fs::create_directories(package);
        WriteText(package + "/app.bin", std::string(70000, 'a'));
        WriteText(package + "/LOGO.BMP", "logo");
        DeviceBlock block;
        ParameterSet parameters;
        ASSERT_EQ(StoreParameters(block, parameters, s.dir / "set.par"), DB_OK);
        LabelSet labels = DefaultLabels();
        labels[0] = "\x80uro";  // "€uro" in the card's code page
        ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(s.dir / ("p" + std::to_string(i) + ".png"));
            SavePicture(pictures.back(), 40 * i);
        }
    }
    std::vector<std::string> StoreAll() {
        std::vector<std::string> a{
            "store",        "--card",          card->path(), "--firmware",      package,
            "--parameters", s.dir / "set.par", "--labels",   s.dir / "set.lab", "--slideshow"};
        a.insert(a.end(), pictures.begin(), pictures.end());
        return a;
    }
    // `store` onto the test's card ("--card") or onto every card ("--every-card"), with `parts`.
    std::vector<std::string> StoreIn(const std::string& mode, std::vector<std::string> parts) {
        std::vector<std::string> target = mode == "--card"
                                              ? std::vector<std::string>{"--card", card->path()}
                                              : std::vector<std::string>{"--every-card", "--yes"};
        parts.insert(parts.begin(), target.begin(), target.end());
        parts.insert(parts.begin(), "store");
        return parts;
    }
    TestServices s;
    std::unique_ptr<TmpfsCard> card;
    std::string home, package;
    std::vector<std::string> pictures;
};

TEST_F(CommandLine, CardsListsTheCardWithItsMountPoint) {
    ProgramRun run = Ludrin({"cards"}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(run.out.find("\t" + card->path() + "\twritable\n"), std::string::npos) << run.out;
    ProgramRun json = Ludrin({"cards", "--json"}, home);
    bool found = false;
    for (const std::string& line : EventsOf(json, "card"))
        if (Field(line, "mountPoint") == card->path()) {
            found = true;
            EXPECT_EQ(Field(line, "writeProtected"), "false");
            EXPECT_EQ(Field(line, "letter").size(), 2u);
        }
    EXPECT_TRUE(found) << json.out;
}

TEST_F(CommandLine, DeviceShowsWhatTheDevicePageShows) {
    std::vector<uint8_t> device = DeviceFileBytes("VEL-4711");
    std::ofstream(card->path() + "/device.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(device.data()), std::streamsize(device.size()));
    ProgramRun run = Ludrin({"device", "--card", card->path()}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(run.out.find("Device code\tVEL-4711\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Software version\tV1.02\n"), std::string::npos) << run.out;
    // With --json: one event, a stable key a field.
    ProgramRun json = Ludrin({"device", "--card", card->path(), "--json"}, home);
    EXPECT_EQ(json.exit, 0) << json.err;
    ASSERT_EQ(json.lines.size(), 1u) << json.out;
    EXPECT_EQ(Field(json.lines[0], "event"), "device");
    EXPECT_EQ(Field(json.lines[0], "deviceCode"), "VEL-4711");
    EXPECT_EQ(Field(json.lines[0], "softwareVersion"), "V1.02");
    for (const char* key :
         {"card", "hardwareVersion", "firstUse", "totalRuntime", "totalWaterOutput"})
        EXPECT_NE(json.lines[0].find(std::string("\"") + key + "\":"), std::string::npos) << key;
    fs::remove(card->path() + "/device.dat");
    ProgramRun none = Ludrin({"device", "--card", card->path()}, home);
    EXPECT_EQ(none.exit, 1);
    // The file and why, as every "Could not read file!" of the command line.
    EXPECT_EQ(none.err.rfind("Could not read file! '", 0), 0u) << none.err;
    EXPECT_NE(none.err.find("\\device.dat': No such file or directory\n"), std::string::npos)
        << none.err;
}

// All four parts, in the pages' order, with the pages' files: the same bytes as the pages'
// own stores write onto a card of the test.
TEST_F(CommandLine, StoreWritesWhatThePagesWrite) {
    std::vector<std::string> arguments = StoreAll();
    arguments.push_back("--json");
    ProgramRun run = Ludrin(arguments, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    std::vector<std::string> results = EventsOf(run, "result");
    ASSERT_EQ(results.size(), 5u) << run.out;
    const char* order[] = {"prepare", "firmware", "parameters", "slideshow", "labels"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Field(results[size_t(i)], "job"), order[i]);
        EXPECT_EQ(Field(results[size_t(i)], "ok"), "true") << results[size_t(i)];
    }
    EXPECT_FALSE(EventsOf(run, "progress").empty());
    EXPECT_NE(run.err.find("2 files saved to SD card\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Parameters written successfully\n"), std::string::npos);
    EXPECT_NE(run.err.find("Labels written successfully\n"), std::string::npos);

    // The pages' stores, in this process, onto a card of the test.
    std::string pages = s.AddCard('E');
    StoreFirmwarePackage(package, "E:", s.prompt);
    DeviceBlock block;
    ParameterSet parameters;
    DeviceSummary summary;
    ASSERT_TRUE(LoadParameters(block, parameters, summary, s.dir / "set.par", s.prompt));
    StoreParametersOnCard(block, parameters, "E:", s.prompt);
    SlideList slides;
    ImportSlides(slides, pictures, s.prompt, [] {});
    SaveSlideshowOnCard(slides, "E:", s.prompt);
    LabelSet labels = DefaultLabels();
    ASSERT_TRUE(LoadLabels(s.dir / "set.lab", labels, s.prompt));
    SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt);
    for (const char* file : {"firmware/app.bin", "firmware/img/LOGO.BMP", "velparam.dat",
                             "pictures/pict0000.bmp", "pictures/pict0002.bmp", "labels.dat"})
        EXPECT_EQ(Bytes(card->path() + "/" + file), Bytes(pages + "/" + file)) << file;
    // The play lists name the same pictures from the same sources.
    EXPECT_EQ(ReadText(card->path() + "/pictures/slidshow.txt"),
              ReadText(pages + "/pictures/slidshow.txt"));
    EXPECT_EQ(Bytes(card->path() + "/labels.dat")[4], 0x80);
}

// A folder of pictures without a play list is its pictures in the order of their names.
TEST_F(CommandLine, AFolderOfPicturesWithoutAPlayListIsImportedInNameOrder) {
    std::string folder = s.dir / "holiday";
    fs::create_directories(folder);
    for (const char* name : {"c.png", "a.png", "b.png"})
        fs::copy_file(pictures[0], folder + "/" + name);
    WriteText(folder + "/notes.txt", "not a picture");
    ProgramRun run = Ludrin({"store", "--card", card->path(), "--slideshow", folder}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    std::string list = ReadText(card->path() + "/pictures/slidshow.txt");
    EXPECT_EQ(list, "Time=5\r\npict0000.bmp[" + folder + "/a.png]\r\npict0001.bmp[" + folder +
                        "/b.png]\r\npict0002.bmp[" + folder + "/c.png]\r\n");
}

// A file that cannot be read is named, with the reason; every part given gets its result event,
// also when there is no card or it is write-protected; progress events name their phase; a
// message of several lines is one line on standard error and whole in its JSON event.
TEST_F(CommandLine, EveryPartIsAccountedForAndEveryFailureNamed) {
    ProgramRun unreadable =
        Ludrin({"store", "--card", card->path(), "--labels", s.dir / "none.lab"}, home);
    EXPECT_EQ(unreadable.exit, 1);
    EXPECT_EQ(unreadable.err, "Could not read file! '" + std::string(s.dir / "none.lab") +
                                  "': No such file or directory\n");

    // A set that cannot be prepared: the preparation's result, then each part's.
    ProgramRun notReady = Ludrin({"store", "--card", card->path(), "--parameters",
                                  s.dir / "set.par", "--labels", s.dir / "none.lab", "--json"},
                                 home);
    std::vector<std::string> prepared = EventsOf(notReady, "result");
    ASSERT_EQ(prepared.size(), 3u) << notReady.out;
    const char* jobs[] = {"prepare", "parameters", "labels"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Field(prepared[i], "job"), jobs[i]);
        EXPECT_EQ(Field(prepared[i], "code"), "1");
    }

    ProgramRun noCard = Ludrin({"store", "--card", "Q:", "--parameters", s.dir / "set.par",
                                "--labels", s.dir / "set.lab", "--json"},
                               home);
    EXPECT_EQ(noCard.exit, 4);
    std::vector<std::string> results = EventsOf(noCard, "result");
    ASSERT_EQ(results.size(), 2u) << noCard.out;
    EXPECT_EQ(Field(results[0], "job"), "parameters");
    EXPECT_EQ(Field(results[1], "job"), "labels");
    for (const std::string& r : results) EXPECT_EQ(Field(r, "code"), "4");
    std::vector<std::string> said = EventsOf(noCard, "message");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(Field(said[0], "job"), "parameters");  // the first part's, not nobody's

    ::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    ProgramRun locked = Ludrin({"store", "--card", card->path(), "--firmware", package, "--labels",
                                s.dir / "set.lab", "--json"},
                               home);
    ::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT, nullptr);
    EXPECT_EQ(locked.exit, 4);
    results = EventsOf(locked, "result");
    ASSERT_EQ(results.size(), 3u) << locked.out;  // prepare, firmware, labels
    EXPECT_EQ(Field(results[1], "job"), "firmware");
    EXPECT_EQ(Field(results[2], "job"), "labels");
    EXPECT_EQ(Field(results[1], "code"), "4");
    EXPECT_EQ(Field(results[2], "code"), "4");

    ProgramRun stored =
        Ludrin({"store", "--card", card->path(), "--firmware", package, "--json"}, home);
    EXPECT_EQ(stored.exit, 0) << stored.err;
    std::vector<std::string> phases;
    for (const std::string& p : EventsOf(stored, "progress"))
        if (Field(p, "job") == "firmware" && (phases.empty() || phases.back() != Field(p, "phase")))
            phases.push_back(Field(p, "phase"));
    EXPECT_EQ(phases, (std::vector<std::string>{"writing", "reading back"}));

    // The eject of a card whose reader cannot be ejected here: a message of two lines.
    ProgramRun eject = Ludrin({"eject", "--card", card->path()}, home);
    EXPECT_EQ(eject.err,
              "The SD card could not be ejected: the card's reader can not be ejected here\n");
    // With --json its result says whether the card may be pulled.
    ProgramRun ejectJson = Ludrin({"eject", "--card", card->path(), "--json"}, home);
    std::vector<std::string> ejectResults = EventsOf(ejectJson, "result");
    ASSERT_EQ(ejectResults.size(), 1u) << ejectJson.out;
    EXPECT_EQ(Field(ejectResults[0], "job"), "eject");
    EXPECT_NE(ejectResults[0].find("\"mayBeRemoved\":false"), std::string::npos) << ejectResults[0];
}

TEST(CommandLineOutput, AMessageOfSeveralLinesIsOneLineOnStandardErrorAndWholeInJson) {
    CliOutput out(/*json=*/true);
    out.BeginJob("labels");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    out.Ask("The SD card did not keep what was written.\nNothing was changed.", PromptButtons::Ok);
    std::string json = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "The SD card did not keep what was written. Nothing was changed.\n");
    EXPECT_EQ(json,
              "{\"event\":\"message\",\"job\":\"labels\",\"text\":\"The SD card did not keep what "
              "was written.\\nNothing was changed.\"}\n");
}

// With --every-card each part gets its result event on each card, as with --card, and then the
// card its own ("job":"card"): also the parts a write-protected card never began.
TEST_F(CommandLine, EveryCardGivesEachPartItsResultOnEachCard) {
    struct Case {
        bool locked;
        std::vector<std::string> codes;  // parameters, labels, card
    } cases[] = {{false, {"0", "0", "0"}}, {true, {"4", "4", "4"}}};
    for (const Case& c : cases) {
        if (c.locked)
            ::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        ProgramRun run = Ludrin(StoreIn("--every-card", {"--parameters", s.dir / "set.par",
                                                         "--labels", s.dir / "set.lab", "--json"}),
                                home);
        if (c.locked) ::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT, nullptr);
        // This card's events (a machine may have other mounts that look like cards).
        std::vector<std::string> results;
        for (const std::string& r : EventsOf(run, "result"))
            if (Field(r, "job") == "prepare" ||
                r.find(JsonString(card->path())) != std::string::npos)
                results.push_back(r);
        ASSERT_EQ(results.size(), 4u) << run.out;
        EXPECT_EQ(Field(results[0], "job"), "prepare");
        const char* jobs[] = {"parameters", "labels", "card"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Field(results[i + 1], "job"), jobs[i]) << c.locked;
            EXPECT_EQ(Field(results[i + 1], "code"), c.codes[i]) << c.locked << " " << jobs[i];
        }
    }
}

// What happened on the card is told in the same words and given as the same event by both ways
// of storing: a labels.dat that is a link off the card refuses the labels, the PC's file stays.
TEST_F(CommandLine, WhatHappenedOnTheCardIsTheSameEventOnEveryFrontEnd) {
    std::string pcFile = s.dir / "pc-labels.dat";
    WriteText(pcFile, "the PC's own");
    fs::create_symlink(pcFile, card->path() + "/labels.dat");
    for (const std::string mode : {"--card", "--every-card"}) {
        ProgramRun run = Ludrin(StoreIn(mode, {"--labels", s.dir / "set.lab", "--json"}), home);
        EXPECT_EQ(run.exit, 1) << mode << run.err;
        EXPECT_NE(run.err.find("\\labels.dat' on the SD card is a link that leads out of the "
                               "card. Nothing was written."),
                  std::string::npos)
            << mode << run.err;
        std::string labels;
        for (const std::string& r : EventsOf(run, "result"))
            if (Field(r, "job") == "labels") labels = r;
        EXPECT_NE(labels.find("\"events\":[{\"kind\":\"link-leaves-card\",\"files\":[\""),
                  std::string::npos)
            << mode << labels;
        EXPECT_NE(labels.find("\\\\labels.dat\"],\"errno\":0}]"), std::string::npos)
            << mode << labels;
        EXPECT_EQ(ReadText(pcFile), "the PC's own") << mode;
    }
}

// A .par the Parameter page would refuse refuses the set, with the page's words and the file:
// exit 1, and no card gets any of it.
TEST_F(CommandLine, ParametersThePageRefusesAreNeverStored) {
    struct Case {
        int32_t cold, hour, minute;
        std::string said;
    } cases[] = {
        {200, 6, 0, "cold water temperature 200. Please enter an integer between 0 and 100."},
        {20, 25, 77, "Error in time 25:77 at char 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        DeviceBlock block;
        ParameterSet bad;
        bad.fields.CwTemp = c.cold;
        bad.fields.workingTimes[0][0] = c.hour;
        bad.fields.workingTimes[0][1] = c.minute;
        std::string par = s.dir / "bad.par";
        ASSERT_EQ(StoreParameters(block, bad, par), DB_OK);
        for (const std::string mode : {"--card", "--every-card"}) {
            ProgramRun run =
                Ludrin(StoreIn(mode, {"--parameters", par, "--labels", s.dir / "set.lab"}), home);
            EXPECT_EQ(run.exit, 1) << mode << run.out << run.err;
            EXPECT_NE(run.err.find("The parameters in '" + par + "' are refused: " + c.said),
                      std::string::npos)
                << mode << run.err;
            EXPECT_FALSE(Exists(card->path() + "/velparam.dat")) << mode;
            EXPECT_FALSE(Exists(card->path() + "/labels.dat")) << mode;
        }
    }
}

// A card without room for the whole set gets none of it, and says so before the first part: on
// its line, in the record and in --json; the cards with room get the set.
TEST_F(CommandLine, ACardWithoutRoomForTheWholeSetGetsNoneOfIt) {
    TmpfsCard small("2m", "small");
    if (!small.mounted()) GTEST_SKIP() << "no second tmpfs here";
    std::vector<std::string> parts{"--firmware", package, "--parameters", s.dir / "set.par",
                                   "--slideshow"};
    for (int i = 0; i < 12; ++i) parts.push_back(pictures[0]);
    parts.push_back("--json");
    ProgramRun run = Ludrin(StoreIn("--every-card", parts), home);
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    std::string result;
    for (const std::string& line : EventsOf(run, "result"))
        if (Field(line, "job") == "card" &&
            line.find(JsonString(small.path())) != std::string::npos)
            result = Field(line, "result");
    EXPECT_EQ(result.rfind("failed: Not enough room on the SD card: the set needs ", 0), 0u)
        << run.out;
    EXPECT_NE(result.find("Nothing was changed."), std::string::npos) << result;
    EXPECT_FALSE(Exists(small.path() + "/velparam.dat"));
    EXPECT_FALSE(Exists(small.path() + "/firmware"));
    EXPECT_TRUE(Exists(card->path() + "/velparam.dat"));  // the card with room has the set
    std::string record = ReadText(home + "/.local/share/ludrin/cards.csv");
    EXPECT_NE(record.find("failed: Not enough room on the SD card: the set needs "),
              std::string::npos)
        << record;
}

// --every-card names the cards and asks first, on a terminal; --yes answers for a script, and
// without a terminal and without --yes nothing is read or written: a usage error that says so.
TEST_F(CommandLine, EveryCardAsksOnATerminalAndNeedsYesWithoutOne) {
    ProgramRun bare = Ludrin({"store", "--every-card", "--labels", s.dir / "set.lab"}, home);
    EXPECT_EQ(bare.exit, 64) << bare.err;
    EXPECT_EQ(bare.err,
              "ludrin: store --every-card names the cards and asks first: run it on a terminal, or "
              "give --yes (see ludrin --help)\n");
    EXPECT_FALSE(Exists(card->path() + "/labels.dat"));
    struct Case {
        const char* answer;
        int exit;
        bool written;
    } cases[] = {{"n", 3, false}, {"", 3, false}, {"y", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer '") + c.answer + "'");
        fs::remove(card->path() + "/labels.dat");
        // The answer typed at a terminal of its own (script gives the program one).
        std::string command = "printf '" + std::string(c.answer) + "\\n' | HOME=" + home +
                              " XDG_CONFIG_HOME=" + home + "/.config DBUS_SYSTEM_BUS_ADDRESS=" +
                              "unix:path=/nonexistent script -qec '" LUDRIN_PROGRAM
                              " store --every-card --labels " +
                              std::string(s.dir / "set.lab") + "' /dev/null; echo \"exit $?\"";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
        EXPECT_NE(output.find("Write the set onto these drives?"), std::string::npos) << output;
        EXPECT_NE(output.find(card->path()), std::string::npos) << output;
        EXPECT_NE(output.find("exit " + std::to_string(c.exit)), std::string::npos) << output;
        EXPECT_EQ(Exists(card->path() + "/labels.dat"), c.written) << output;
        if (!c.written) {
            EXPECT_NE(output.find("Nothing was written."), std::string::npos) << output;
        }
    }
}

// An option's value may follow an "=", as the usual tools take it; a slideshow folder that is
// not there says so, not that it is no picture.
TEST_F(CommandLine, OptionsTakeTheirValueAfterAnEqualsAndAMissingFolderIsSaidMissing) {
    ProgramRun run =
        Ludrin({"store", "--card=" + card->path(), "--labels=" + s.dir / "set.lab"}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(Exists(card->path() + "/labels.dat"));
    std::string missing = s.dir / "no-such-folder";
    ProgramRun gone = Ludrin({"store", "--card", card->path(), "--slideshow", missing}, home);
    EXPECT_EQ(gone.exit, 1) << gone.err;
    EXPECT_EQ(gone.err, "Could not read file! '" + missing + "': No such file or directory\n");
    EXPECT_FALSE(Exists(card->path() + "/pictures"));
}

// A .par that cannot be read is named with why, not with a bare "Could not read file!".
TEST_F(CommandLine, AParameterFileThatCannotBeReadIsNamedWithWhy) {
    std::string folder = s.dir / "a-folder.par", garbage = s.dir / "garbage.par",
                empty = s.dir / "empty.par";
    fs::create_directories(folder);
    WriteText(garbage, std::string(300, '\xff'));
    WriteText(empty, "");
    const std::pair<std::string, std::string> cases[] = {
        {folder, "Could not read file! '" + folder + "': Is a directory\n"},
        {garbage,
         "Could not read file! '" + garbage + "': not a parameter file (its records do not fit)\n"},
        {empty, "No correct parameters in file! '" + empty + "'\n"},
    };
    for (const auto& [file, said] : cases) {
        ProgramRun run = Ludrin({"store", "--card", card->path(), "--parameters", file}, home);
        EXPECT_EQ(run.exit, 1) << file;
        EXPECT_EQ(run.err, said);
        EXPECT_FALSE(Exists(card->path() + "/velparam.dat"));
    }
}

// A disk of the machine's own is never a card for --every-card: a backup disk under /mnt and a
// volume the machine's table mounts under /media keep their pictures, while the card is written.
TEST_F(CommandLine, EveryCardNeverWritesADiskOfTheMachinesOwn) {
    TmpfsCard backup("8m", "backup", "/mnt");
    if (!backup.mounted()) GTEST_SKIP() << "mounting a tmpfs under /mnt is not allowed here";
    fs::create_directories(backup.path() + "/pictures");
    WriteText(backup.path() + "/pictures/holiday.bmp", "the owner's picture");
    ProgramRun run = Ludrin(
        StoreIn("--every-card", {"--labels", s.dir / "set.lab", "--slideshow", pictures[0]}), home);
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find(backup.path()), std::string::npos) << run.out;
    EXPECT_EQ(ReadText(backup.path() + "/pictures/holiday.bmp"), "the owner's picture");
    EXPECT_FALSE(Exists(backup.path() + "/labels.dat"));
    EXPECT_TRUE(Exists(card->path() + "/labels.dat"));
    EXPECT_TRUE(Exists(card->path() + "/pictures/pict0000.bmp"));
    // It stays choosable by name.
    ProgramRun named =
        Ludrin({"store", "--card", backup.path(), "--labels", s.dir / "set.lab"}, home);
    EXPECT_EQ(named.exit, 0) << named.out << named.err;
    EXPECT_TRUE(Exists(backup.path() + "/labels.dat"));
}

// The same set through `store --card` and `store --every-card` leaves the same card, byte for
// byte, as the pages' own stores do: among the parts a .par without record 7, which the pages
// load over their defaults (extra hot 80, eco delay 30), never over zeros.
TEST_F(CommandLine, EveryFrontEndLeavesTheSameCard) {
    DeviceBlock only4;
    ParameterFields fields;
    fields.CwTemp = 6;
    fields.Portion = 150;
    ASSERT_EQ(EncodeParameterRecord(only4, fields), DB_OK);
    ASSERT_EQ(DeviceBlockWrite(only4, s.dir / "no7.par"), DB_OK);

    // The reference: the pages' stores onto a card of the test.
    std::string pages = s.AddCard('E');
    ASSERT_TRUE(StoreFirmwarePackage(package, "E:", s.prompt));
    DeviceBlock block;
    ParameterSet parameters;
    SetInternalDefaults(parameters);  // as the Parameter page holds them when it first opens
    DeviceSummary summary;
    ASSERT_TRUE(LoadParameters(block, parameters, summary, s.dir / "no7.par", s.prompt));
    EXPECT_EQ(parameters.extra.ExtraHotTemp, 80);
    ASSERT_TRUE(StoreParametersOnCard(block, parameters, "E:", s.prompt));
    SlideList slides;
    ImportSlides(slides, pictures, s.prompt, [] {});
    ASSERT_TRUE(SaveSlideshowOnCard(slides, "E:", s.prompt));
    LabelSet labels = DefaultLabels();
    ASSERT_TRUE(LoadLabels(s.dir / "set.lab", labels, s.prompt));
    ASSERT_TRUE(SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt));

    const char* files[] = {
        "firmware/app.bin",      "firmware/img/LOGO.BMP", "velparam.dat", "pictures/pict0000.bmp",
        "pictures/pict0002.bmp", "pictures/slidshow.txt", "labels.dat"};
    for (const char* mode : {"--card", "--every-card"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(card->path() + "/firmware");
        fs::remove_all(card->path() + "/pictures");
        fs::remove(card->path() + "/velparam.dat");
        fs::remove(card->path() + "/labels.dat");
        std::vector<std::string> arguments = StoreAll();
        arguments[4 + 2] = s.dir / "no7.par";  // after "store --card CARD --firmware PACKAGE"
        ASSERT_EQ(arguments[5], "--parameters");
        if (std::string(mode) == "--every-card") {
            arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
            arguments.insert(arguments.begin() + 1, {"--every-card", "--yes"});
        }
        ProgramRun run = Ludrin(arguments, home);
        // Every card present is written; a machine may have other mounts that look like cards.
        if (std::string(mode) == "--card")
            EXPECT_EQ(run.exit, 0) << run.err;
        else
            EXPECT_NE(run.err.find(card->path() + ": written and read back\n"), std::string::npos)
                << run.err;
        if (std::string(mode) == "--every-card") {  // the run ends with how the cards ended
            EXPECT_NE(run.err.find("\n1 written and read back"), std::string::npos) << run.err;
        }
        for (const char* file : files)
            EXPECT_EQ(Bytes(card->path() + "/" + file), Bytes(pages + "/" + file)) << file;
        DeviceBlock stored;
        ASSERT_EQ(DeviceBlockRead(stored, card->path() + "/velparam.dat"), DB_OK);
        ExtraParameterFields extra;
        ASSERT_EQ(DecodeExtraParameterRecord(stored, extra), DB_OK);
        EXPECT_EQ(extra.ExtraHotTemp, 80);
        EXPECT_EQ(extra.EcoModeDelay, 30);
    }
}

// A picture that is refused refuses the whole set, before any card is touched: no part of it
// is written, no card is recorded, and the exit code is 1.
TEST_F(CommandLine, ARefusedPictureRefusesTheSetBeforeAnyCard) {
    WriteText(s.dir / "bad.jpg", "this is text, not a picture");
    std::string record = home + "/.local/share/ludrin/cards.csv";
    for (const char* mode : {"--card", "--every-card"}) {
        SCOPED_TRACE(mode);
        ProgramRun run = Ludrin(StoreIn(mode, {"--labels", s.dir / "set.lab", "--slideshow",
                                               pictures[0], s.dir / "bad.jpg"}),
                                home);
        EXPECT_EQ(run.exit, 1) << run.err;
        EXPECT_NE(run.err.find("bad.jpg"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("written and read back"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(card->path() + "/pictures")) << run.err;
        EXPECT_FALSE(fs::exists(card->path() + "/labels.dat")) << run.err;
        EXPECT_FALSE(fs::exists(record)) << run.err;
    }
}

// A package with a damaged member refuses the set while it is prepared: neither the package's
// good members nor the other parts reach a card, in either mode.
TEST_F(CommandLine, ADamagedPackageRefusesTheSetBeforeAnyCard) {
    std::string zip = s.dir / "damaged.zip";
    zipFile out = zipOpen(zip.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(out, nullptr);
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"a.bin", "first"},
                                     {"b.bin", std::string(5000, 'b')}}) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(out, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(out, data.data(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(out), ZIP_OK);
    }
    ASSERT_EQ(zipClose(out, nullptr), ZIP_OK);
    std::vector<uint8_t> bytes = Bytes(zip);
    std::string all(bytes.begin(), bytes.end());
    bytes[all.find("b.bin") + 5 + 3] ^= 0x01;  // b.bin's data no longer matches its CRC
    std::ofstream(zip, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (const char* mode : {"--card", "--every-card"}) {
        SCOPED_TRACE(mode);
        ProgramRun run =
            Ludrin(StoreIn(mode, {"--firmware", zip, "--labels", s.dir / "set.lab"}), home);
        EXPECT_EQ(run.exit, 1) << run.err;
        EXPECT_EQ(run.err.rfind("The firmware package is damaged: 'b.bin'", 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(card->path() + "/firmware")) << run.err;
        EXPECT_FALSE(fs::exists(card->path() + "/labels.dat")) << run.err;
    }
}

// Two saved slideshows given are put together, in the order given, without a question printed
// and answered by itself.
TEST_F(CommandLine, SlideshowsGivenAreAppendedWithoutAQuestion) {
    SlideList first, second;
    ImportSlides(first, {pictures[0], pictures[1]}, s.prompt, [] {});
    ImportSlides(second, {pictures[2]}, s.prompt, [] {});
    fs::create_directories(s.dir / "showA");
    fs::create_directories(s.dir / "showB");
    ASSERT_TRUE(WriteSlideshow(first, s.dir / "showA/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    ASSERT_TRUE(
        WriteSlideshow(second, s.dir / "showB/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    ProgramRun run = Ludrin(
        {"store", "--card", card->path(), "--slideshow", s.dir / "showA", s.dir / "showB"}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.err.find("Delete current image list?"), std::string::npos) << run.err;
    std::string list = ReadText(card->path() + "/pictures/slidshow.txt");
    EXPECT_NE(list.find("pict0002.bmp"), std::string::npos) << list;
    EXPECT_EQ(list.find("pict0003.bmp"), std::string::npos) << list;
    EXPECT_LT(list.find(pictures[1]), list.find(pictures[2])) << list;
}

TEST_F(CommandLine, EveryExitCodeHasItsCase) {
    WriteText(s.dir / "bad.lab", "no labels");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exit;
        const char* message;  // the start of the message on standard error
    } cases[] = {
        {"no such card",
         {"store", "--card", "/media/none", "--labels", "x"},
         4,
         "No card drive '/media/none'"},
        {"a failing file",
         {"store", "--card", card->path(), "--labels", s.dir / "bad.lab"},
         1,
         "Wrong labels file!"},
        {"no parts", {"store", "--card", card->path()}, 64, "ludrin: store needs"},
        {"an unknown option", {"cards", "--frobnicate"}, 64, "ludrin: unknown argument"},
        {"a part given twice",
         {"store", "--card", card->path(), "--labels", "a", "--labels", "b"},
         64,
         "ludrin: option --labels given twice (see ludrin --help)\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Ludrin(c.arguments, home);
        EXPECT_EQ(run.exit, c.exit) << c.name << ": " << run.err;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
    }
}

// A label or mount point holding a tab or a line break keeps the columns of `cards`.
TEST_F(CommandLine, CardsEscapesTabsAndLineBreaksInItsFields) {
    std::string odd = "/media/ludrin-test-" + std::to_string(getpid()) + "-a\tb\nc";
    fs::create_directories(odd);
    ASSERT_EQ(::mount("tmpfs", odd.c_str(), "tmpfs", 0, "size=1m"), 0);
    ProgramRun run = Ludrin({"cards"}, home);
    ::umount2(odd.c_str(), MNT_DETACH);
    fs::remove(odd);
    EXPECT_EQ(run.exit, 0);
    std::string escaped = "/media/ludrin-test-" + std::to_string(getpid()) + "-a\\tb\\nc";
    EXPECT_NE(run.out.find("\t" + escaped + "\twritable\n"), std::string::npos) << run.out;
    for (std::istringstream lines(run.out); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        if (!line.empty()) {
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
        }
    }
}

TEST_F(CommandLine, AWriteProtectedCardIsRefusedWithFour) {
    ASSERT_EQ(::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    ProgramRun run = Ludrin(StoreAll(), home);
    EXPECT_EQ(run.exit, 4);
    EXPECT_EQ(run.err.rfind("The SD card is write-protected", 0), 0u) << run.err;
    ProgramRun cards = Ludrin({"cards"}, home);
    EXPECT_NE(cards.out.find("\t" + card->path() + "\twrite-protected\n"), std::string::npos);
    ::mount(nullptr, card->path().c_str(), nullptr, MS_REMOUNT, nullptr);
}

// Ctrl+C while the slideshow is saved: it stops at the next picture as Cancel does, and the
// card keeps no part of the new slideshow.
TEST_F(CommandLine, CtrlCStopsAtTheNextStepAndExitsWithThree) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back(pictures[size_t(i % 3)]);
    std::vector<std::string> arguments{"store", "--card", card->path(), "--json", "--slideshow"};
    arguments.insert(arguments.end(), many.begin(), many.end());
    ProgramRun run = Ludrin(arguments, home, /*interruptAfter=*/3);
    EXPECT_EQ(run.exit, 3) << run.err;
    EXPECT_FALSE(fs::exists(card->path() + "/pictures/slidshow.txt")) << run.err;
    // Stopped while the set was prepared: the preparation and the slideshow both say so.
    std::vector<std::string> results = EventsOf(run, "result");
    ASSERT_EQ(results.size(), 2u) << run.out;
    EXPECT_EQ(Field(results[0], "job"), "prepare");
    EXPECT_EQ(Field(results[1], "job"), "slideshow");
    for (const std::string& r : results) EXPECT_EQ(Field(r, "code"), "3");
}

// Ctrl+C from a terminal reaches the program's whole process group during an import: the
// picture workers, in a group of their own, go on with their pictures; the program stops the
// import itself and blames no picture.
TEST_F(CommandLine, CtrlCFromTheTerminalDuringAnImportBlamesNoPicture) {
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back(pictures[size_t(i % 3)]);
    std::vector<std::string> arguments{"store", "--card", card->path(), "--json", "--slideshow"};
    arguments.insert(arguments.end(), many.begin(), many.end());
    ProgramRun run = Ludrin(arguments, home, /*interruptAfter=*/2, false, /*wholeGroup=*/true);
    EXPECT_EQ(run.exit, 3) << run.err;
    EXPECT_EQ(run.err.find("can not be loaded"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(card->path() + "/pictures/slidshow.txt"));
    // The import was under way when the Ctrl+C came.
    std::vector<std::string> progress = EventsOf(run, "progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(std::stoi(Field(progress.back(), "done")), 300);
}

TEST(CommandLineOnALyingCard, ACardThatKeepsNothingExitsWithTwo) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: skipped";
    LoopCard card(LoopCard::Format::Ext4, 48 << 20, /*lying=*/true);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    ::sync();
    card.Forget();
    TestServices s;
    std::string home = s.dir / "home";
    fs::create_directories(home);
    LabelSet labels = DefaultLabels();
    ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
    ProgramRun run = Ludrin({"store", "--card", card.path(), "--labels", s.dir / "set.lab"}, home);
    EXPECT_EQ(run.exit, 2) << run.err;
    EXPECT_EQ(run.err.rfind("The SD card did not keep what was written", 0), 0u) << run.err;
}

// A card in a USB reader that nobody mounted, found by its label through the real disk service:
// listed as not mounted, mounted by the first command that needs it, stored on and ejected.
TEST(CommandLineWithTheDiskService, FindsMountsStoresOnAndEjectsACardByItsLabel) {
    DiskServiceStack stack;
    std::string whyNot = stack.Start();
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    TestServices s;
    std::string home = s.dir / "home";
    fs::create_directories(home);
    std::vector<uint8_t> device = DeviceFileBytes("USB-0815");
    std::string image = MakeCardImage(s.dir / "usb-card.img", "VELCARD",
                                      {{"device.dat", std::string(device.begin(), device.end())}});
    ASSERT_FALSE(image.empty());
    ServiceLoop loop(image);
    ASSERT_FALSE(loop.device().empty()) << loop.setUpOutput();

    ProgramRun cards;
    for (int i = 0; i < 30; ++i) {
        cards = Ludrin({"cards"}, home, -1, true);
        if (cards.out.find("\tVELCARD\tnot mounted\twritable\n") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(cards.out.find("\tVELCARD\tnot mounted\twritable\n"), std::string::npos)
        << cards.out << cards.err;

    ProgramRun shown = Ludrin({"device", "--card", "VELCARD"}, home, -1, true);
    EXPECT_EQ(shown.exit, 0) << shown.err;
    EXPECT_NE(shown.out.find("Device code\tUSB-0815\n"), std::string::npos) << shown.out;

    LabelSet labels = DefaultLabels();
    labels[3] = "Wasser";
    ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
    ProgramRun stored =
        Ludrin({"store", "--card", "VELCARD", "--labels", s.dir / "set.lab"}, home, -1, true);
    EXPECT_EQ(stored.exit, 0) << stored.err;
    EXPECT_EQ(stored.err, "Labels written successfully\n");
    std::string mountPoint = CommandOutput("findmnt -n -o TARGET " + loop.device());
    ASSERT_FALSE(mountPoint.empty());
    mountPoint.pop_back();
    EXPECT_EQ(Bytes(mountPoint + "/labels.dat"), Bytes(s.dir / "set.lab"));

    ProgramRun ejected = Ludrin({"eject", "--card", "VELCARD", "--json"}, home, -1, true);
    EXPECT_EQ(ejected.exit, 0) << ejected.err;
    EXPECT_NE(ejected.out.find("\"job\":\"eject\",\"ok\":true,\"code\":0,\"mayBeRemoved\":true"),
              std::string::npos)
        << ejected.out;
    EXPECT_EQ(CommandOutput("findmnt -n -o TARGET " + loop.device()), "");
}

}  // namespace
