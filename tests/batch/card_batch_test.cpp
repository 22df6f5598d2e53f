// One set onto many cards at once, over card folders of the test: every card gets the set or
// its one failure, a card inserted while the batch takes cards is written, a card written is
// not written again while it stays, Retry writes only the cards that failed, and the record
// gets one whole line per card.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FreeImage.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/card_batch.h"
#include "batch/card_record.h"
#include "batch/card_set.h"
#include "cardstore/card_lock.h"
#include "device/device_block.h"
#include "device/parameter_records.h"
#include "labels/labels_file.h"
#include "slideshow/slideshow_files.h"
#include "support/device_file.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(Bytes(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the batch told, as the page's table would show it.
struct RecordedView : CardBatchView {
    void CardAdded(size_t, const CardLine& line) override { added.push_back(line.card); }
    void CardChanged(size_t, const CardLine&) override {}
    void CardMessage(size_t, const CardLine& line, const std::string& text) override {
        messages.push_back(line.card + " " + text);
    }
    void CardEnded(size_t, const CardLine& line) override {
        ended.push_back(line.card + " " + ResultText(line));
    }
    std::vector<std::string> added, messages, ended;
};

class ManyCards : public ::testing::Test {
protected:
    void SetUp() override {
        LabelSet labels = DefaultLabels();
        labels[0] = "Batch";
        ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
        set.labels = s.dir / "set.lab";
        record = s.dir / "data/ludrin/cards.csv";
    }
    std::string Card(char letter, const std::string& deviceCode = "") {
        std::string root = s.AddCard(letter);
        s.drives.descriptions[letter] = std::string("CARD") + letter;
        if (!deviceCode.empty()) WriteBytes(root + "/device.dat", DeviceFileBytes(deviceCode));
        return root;
    }
    void Prepare() { ASSERT_TRUE(PrepareSet(set, prepared, s.prompt)); }
    // Steps the batch as the page's timer does until no job runs and every card's record line is
    // appended.
    void RunToEnd(CardBatch& batch) {
        batch.Step();
        for (int i = 0; i < 1000 && (batch.Busy() || batch.Recording()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            batch.Step();
        }
        ASSERT_FALSE(batch.Busy());
        ASSERT_FALSE(batch.Recording());
    }
    TestServices s;
    CardSet set;
    PreparedSet prepared;
    RecordedView view;
    std::string record;
};

TEST_F(ManyCards, EveryCardGetsTheSetOrItsOneFailureAndALineInTheRecord) {
    std::string e = Card('E', "DEV-0001");
    std::string f = Card('F', "DEV-0002");
    std::string g = Card('G');
    s.drives.writeProtected.insert('F');
    Prepare();
    CardBatch batch(prepared, s.drives, view, record);
    RunToEnd(batch);

    EXPECT_EQ(Bytes(e + "/labels.dat"), Bytes(set.labels));
    EXPECT_EQ(Bytes(g + "/labels.dat"), Bytes(set.labels));
    EXPECT_FALSE(fs::exists(f + "/labels.dat"));
    std::sort(view.ended.begin(), view.ended.end());
    EXPECT_EQ(view.ended,
              (std::vector<std::string>{"E: written and read back", "F: write-protected",
                                        "G: written and read back"}));
    EXPECT_EQ(batch.Worst(), STORE_WRITE_PROTECTED);
    EXPECT_TRUE(s.prompt.texts.empty());  // nothing went into a message box

    std::vector<std::string> lines = Lines(record);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines[0],
        "time,volume UUID,label,device code,firmware,parameters,slideshow,labels,result,check");
    std::sort(lines.begin() + 1, lines.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.find(",CARD")) < b.substr(b.find(",CARD"));
    });
    // No card was checked: the check column is empty.
    const char* ends[] = {",CARDE,DEV-0001,,,,set.lab (244 bytes),written and read back,",
                          ",CARDF,DEV-0002,,,,set.lab (244 bytes),write-protected,",
                          ",CARDG,no device data,,,,set.lab (244 bytes),written and read back,"};
    for (int i = 0; i < 3; ++i) {
        const std::string& line = lines[size_t(i) + 1];
        EXPECT_EQ(line.substr(line.find(",CARD")), ends[i]) << line;
    }
}

// The record is appended apart from the thread that steps the cards; a line that cannot be
// appended (its folder is a file) is told on its card's line, and the card is still written.
TEST_F(ManyCards, ARecordThatCannotBeWrittenIsToldOnTheCardsLine) {
    std::string e = Card('E', "DEV-0001");
    WriteText(s.dir / "data", "a file where the record's folder would be");
    Prepare();
    CardBatch batch(prepared, s.drives, view, record);
    RunToEnd(batch);
    EXPECT_EQ(Bytes(e + "/labels.dat"), Bytes(set.labels));
    EXPECT_EQ(view.ended, std::vector<std::string>{"E: written and read back"});
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{
                  "E: Labels written successfully",
                  "E: The record '" + record + "' could not be written: Not a directory"}));
}

TEST_F(ManyCards, ACardInsertedIsWrittenOnceWhileItStaysAndAgainWhenInsertedAgain) {
    Card('E', "DEV-0001");
    Prepare();
    CardBatch batch(prepared, s.drives, view, record);
    RunToEnd(batch);
    std::string f = Card('F', "DEV-0002");
    RunToEnd(batch);  // F came while the batch takes cards
    RunToEnd(batch);  // nothing new: E and F are not written again
    EXPECT_EQ(view.added, (std::vector<std::string>{"E:", "F:"}));
    EXPECT_EQ(Bytes(f + "/labels.dat"), Bytes(set.labels));
    EXPECT_EQ(Lines(record).size(), 3u);

    // Gone for a moment only (as while the disk service ejects it): the same card, not written
    // again.
    s.drives.roots.erase('F');
    batch.Step();
    s.drives.roots['F'] = f;
    RunToEnd(batch);
    EXPECT_EQ(view.added, (std::vector<std::string>{"E:", "F:"}));

    s.drives.roots.erase('F');  // pulled, for longer than an eject's moment
    batch.Step();
    std::this_thread::sleep_for(kGoneAfter + std::chrono::milliseconds(100));
    batch.Step();
    fs::remove(f + "/labels.dat");
    s.drives.roots['F'] = f;  // and inserted again
    RunToEnd(batch);
    EXPECT_EQ(view.added, (std::vector<std::string>{"E:", "F:", "F:"}));
    EXPECT_EQ(Bytes(f + "/labels.dat"), Bytes(set.labels));

    batch.TakeNoNewCards();
    Card('G');
    RunToEnd(batch);
    EXPECT_EQ(view.added.size(), 3u);  // G came after the batch stopped taking cards
}

TEST_F(ManyCards, RetryWritesOnlyTheCardsThatFailed) {
    std::string e = Card('E', "DEV-0001");
    std::string f = Card('F', "DEV-0002");
    s.drives.writeProtected.insert('F');
    Prepare();
    CardBatch batch(prepared, s.drives, view, record);
    RunToEnd(batch);
    ASSERT_FALSE(fs::exists(f + "/labels.dat"));
    fs::remove(e + "/labels.dat");
    s.drives.writeProtected.clear();  // the lock switch slid back
    batch.RetryFailed();
    RunToEnd(batch);
    EXPECT_EQ(Bytes(f + "/labels.dat"), Bytes(set.labels));
    EXPECT_FALSE(fs::exists(e + "/labels.dat"));  // E was written already: not again
    EXPECT_EQ(batch.Worst(), STORE_OK);
    EXPECT_EQ(Lines(record).size(), 4u);  // E, F refused, F written
    EXPECT_NE(Lines(record).back().find("CARDF,DEV-0002"), std::string::npos);
}

TEST_F(ManyCards, ASetThatCannotBeReadWritesNoCard) {
    std::string e = Card('E');
    WriteText(s.dir / "bad.lab", "no labels");
    set.labels = s.dir / "bad.lab";
    EXPECT_FALSE(PrepareSet(set, prepared, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Wrong labels file!"});
    EXPECT_TRUE(fs::is_empty(e));
}

TEST_F(ManyCards, AFirmwarePackageThatIsNotThereWritesNoCard) {
    std::string e = Card('E');
    set.firmware = s.dir / "nonexist.zip";
    EXPECT_FALSE(PrepareSet(set, prepared, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Failed to open '" + set.firmware + "'"});
    EXPECT_TRUE(fs::is_empty(e));
}

// A play list saved under another name than slidshow.txt is taken as it is.
TEST_F(ManyCards, APlayListOfAnyNameIsTheSlideshow) {
    std::string shown = s.dir / "shown";
    fs::create_directories(shown);
    SlideList slides;
    FIBITMAP* picture = FreeImage_Allocate(240, 320, 24);
    slides.Append(MakeDisplayText("a.png"), OwnedPicture(picture));
    ASSERT_TRUE(WriteSlideshow(slides, shown + "/slideshow.txt", SlideshowTarget::Pc, s.prompt));
    s.prompt.texts.clear();
    SlideList collected;
    CollectSlides({shown + "/slideshow.txt"}, collected, s.prompt);
    EXPECT_EQ(collected.Count(), 1u);
    EXPECT_TRUE(s.prompt.texts.empty()) << s.prompt.texts.front();
}

// The window closing while a card waits (here for another job's lock): the card's job stops
// and the card still gets its record line.
TEST_F(ManyCards, StopAndWaitEndsEveryJobAndRecordsEveryCard) {
    std::string e = Card('E', "DEV-0001");
    Prepare();
    std::atomic<bool> holding{false}, release{false};
    std::thread other([&] {
        CardLock held(e, nullptr);
        holding = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        CardBatch batch(prepared, s.drives, view, record);
        batch.Step();
        ASSERT_TRUE(batch.Busy());
        batch.StopAndWait();
        EXPECT_FALSE(batch.Busy());
        EXPECT_EQ(batch.Lines()[0].result, CardResult::Stopped);
    }
    release = true;
    other.join();
    EXPECT_FALSE(fs::exists(e + "/labels.dat"));
    std::vector<std::string> lines = Lines(record);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("CARDE,DEV-0001,,,,set.lab (244 bytes),stopped"), std::string::npos)
        << lines[1];
}

// Stop while the slideshow goes onto the card: the firmware and the parameters are on it, and
// the record says so.
TEST_F(ManyCards, AStoppedCardIsRecordedWithThePartsStoredBeforeTheStop) {
    std::string e = Card('E', "DEV-0001");
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", std::string(5000, 'a'));
    DeviceBlock block;
    ASSERT_EQ(EncodeParameterRecord(block, ParameterFields{}), DB_OK);
    ASSERT_EQ(DeviceBlockWrite(block, s.dir / "set.par"), DB_OK);
    set.firmware = package;
    set.parameters = s.dir / "set.par";
    Prepare();
    // Slides enough that the slideshow takes a while on the card.
    prepared.set.slideshow = {s.dir / "slides"};
    for (int i = 0; i < 150; ++i)
        prepared.slides.Append(MakeDisplayText("p" + std::to_string(i) + ".bmp"),
                               OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    struct StepsSeen : RecordedView {
        void CardChanged(size_t, const CardLine& line) override { step = line.step; }
        std::string step;
    } steps;
    CardBatch batch(prepared, s.drives, steps, record);
    batch.Step();
    for (int i = 0; i < 20000 && steps.step != "Saving slideshow..." && batch.Busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        batch.Step();
    }
    ASSERT_EQ(steps.step, "Saving slideshow...");
    batch.Stop();
    RunToEnd(batch);

    EXPECT_EQ(steps.ended, std::vector<std::string>{"E: stopped after firmware, parameters"});
    EXPECT_TRUE(fs::exists(e + "/firmware/app.bin"));
    EXPECT_TRUE(fs::exists(e + "/velparam.dat"));
    EXPECT_FALSE(fs::exists(e + "/labels.dat"));
    std::vector<std::string> lines = Lines(record);
    ASSERT_EQ(lines.size(), 2u);
    const std::string result = ",\"stopped after firmware, parameters\",";
    ASSERT_GT(lines[1].size(), result.size());
    EXPECT_EQ(lines[1].substr(lines[1].size() - result.size()), result) << lines[1];
}

// A card pulled and inserted again gets a second line; what the page counts is each card's
// latest line.
TEST_F(ManyCards, EachCardCountsByItsLatestLine) {
    std::string e = Card('E', "DEV-0001");
    Card('F', "DEV-0002");
    s.drives.writeProtected.insert('E');
    Prepare();
    CardBatch batch(prepared, s.drives, view, record);
    RunToEnd(batch);
    s.drives.roots.erase('E');  // pulled, its lock switch slid back, inserted again
    batch.Step();
    std::this_thread::sleep_for(kGoneAfter + std::chrono::milliseconds(100));
    batch.Step();
    s.drives.writeProtected.clear();
    s.drives.roots['E'] = e;
    RunToEnd(batch);
    ASSERT_EQ(batch.Lines().size(), 3u);  // E refused, F, E written
    CardCounts all = CountResults(batch.Lines());
    EXPECT_EQ(all.written + all.notWritten, 3u);
    std::vector<CardLine> latest = batch.LatestLines();
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_EQ(latest[0].card, "F:");
    EXPECT_EQ(latest[1].card, "E:");
    CardCounts counts = CountResults(latest);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.notWritten, 0u);
    EXPECT_EQ(counts.writing, 0u);
}

TEST(CardRecord, FieldsAreQuotedWhereTheyMustBe) {
    struct Case {
        std::vector<std::string> fields;
        std::string line;
    } cases[] = {
        {{"a", "b"}, "a,b\n"},
        {{"one, two", "say \"hi\""}, "\"one, two\",\"say \"\"hi\"\"\"\n"},
        {{"line\nbreak", ""}, "\"line\nbreak\",\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvLine(c.fields), c.line);
}

// Two programs appending at once to a record of before cards were checked: its header is brought
// up to date once, its line kept, every new line whole.
TEST(CardRecord, AppendsOfTwoProgramsAtOnceNeverInterleave) {
    TestServices s;
    std::string path = s.dir / "cards.csv";
    const std::string oldLine = "2026-01-01T10:00:00+0100,u,OLD,,,,,,written and read back";
    WriteText(path,
              "time,volume UUID,label,device code,firmware,parameters,slideshow,labels,result\n" +
                  oldLine + "\n");
    constexpr int kEach = 300;
    std::string longText(3000, 'x');
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            CardRecordLine line;
            line.label = std::string(1, char('A' + c));
            line.slideshow = longText;
            line.result = "written and read back";
            for (int i = 0; i < kEach; ++i)
                if (!AppendCardRecord(path, line).empty()) _exit(1);
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), size_t(2 + 2 * kEach));
    EXPECT_EQ(
        lines[0],
        "time,volume UUID,label,device code,firmware,parameters,slideshow,labels,result,check");
    EXPECT_EQ(lines[1], oldLine);
    for (size_t i = 2; i < lines.size(); ++i)
        ASSERT_TRUE(lines[i] == ",,A,,,," + longText + ",,written and read back," ||
                    lines[i] == ",,B,,,," + longText + ",,written and read back,")
            << "line " << i << " is broken";
}

}  // namespace
