/*
 * Checks how a set of label texts becomes a fixed 244-byte record and back, and how that record
 * travels through a file. The record is two marks, two reserved bytes and fifteen 16-byte slots
 * filled up with zeros. Encoding cuts texts to their limits, while decoding takes what the bytes
 * hold, so some tests patch an encoded record by hand to reach states that encoding does not
 * produce.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "cardstore/replacing_file.h"
#include "labels/labels_file.h"
#include "support/temp_dir.h"

namespace {

// Slot i starts at 4 + 16 * i, so slot 5 is bytes 84 to 99. Keep i within 0 to 14, or the range
// leaves the record.
std::vector<uint8_t> Slot(const LabelsRecord& r, int i) {
    return {r.begin() + 4 + 16 * i, r.begin() + 20 + 16 * i};
}

TEST(LabelsRecord, DefaultSetIsByteExact) {
    LabelsRecord r = EncodeLabels(DefaultLabels());
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 4), (std::vector<uint8_t>{8, 1, 0, 0}));
    std::vector<uint8_t> ambient = {'a', 'm', 'b', 'i', 'e', 'n', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Slot(r, 0), ambient);
    std::string ready = "Ready to use";
    // Slot 14, the last one, begins at 4 + 16 * 14 = 228; its twelve characters end at 240 and
    // four zeros fill the record up to 244.
    EXPECT_EQ(std::string(r.begin() + 228, r.begin() + 240), ready);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 240, r.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Each default text sits in its own slot.
    LabelSet d = DefaultLabels();
    for (int i = 0; i < LABEL_COUNT; ++i)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[4 + 16 * i])), d[i]) << i;
}

TEST(LabelsRecord, FullTextsCutAtLimitAndRoundTrip) {
    LabelSet s = DefaultLabels();
    s[0] = "0123456789";
    s[13] = "ABCDEFGHIJKLMNO";
    s[14] = "";
    s[5] = "\xe4\xf6\xfc\xdf";  // bytes above 127 travel unchanged
    s[6] = "0123456789XYZ";     // longer than its slot allows
    LabelsRecord r = EncodeLabels(s);
    // Slot 0 holds ten characters and slot 13 fifteen, so the zeros that end them sit at offsets
    // 10 and 15 of their slots.
    EXPECT_EQ(r[4 + 10], 0);
    EXPECT_EQ(r[4 + 16 * 13 + 15], 0);
    EXPECT_EQ(Slot(r, 14), std::vector<uint8_t>(16, 0));
    auto back = DecodeLabels(r.data(), r.size());
    ASSERT_TRUE(back);
    s[6] = "0123456789";
    EXPECT_EQ(*back, s);
}

TEST(LabelsRecord, RejectsWrongMarksAcceptsAnyReservedBytes) {
    LabelsRecord r = EncodeLabels(DefaultLabels());
    struct {
        int at;
        uint8_t value;
        bool accepted;
    } cases[] = {{0, 9, false}, {1, 2, false}, {2, 0xFF, true}, {3, 0x7F, true}};
    for (const auto& c : cases) {
        LabelsRecord m = r;
        m[c.at] = c.value;
        EXPECT_EQ(DecodeLabels(m.data(), m.size()).has_value(), c.accepted) << "byte " << c.at;
    }
}

TEST(LabelsRecord, SlotWithoutZeroRunsIntoTheNext) {
    LabelsRecord r = EncodeLabels(DefaultLabels());
    for (int k = 0; k < 16; ++k) r[4 + 16 * 5 + k] = 'a' + k;
    auto s = DecodeLabels(r.data(), r.size());
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[5], "abcdefghijklmnopclassic");
    EXPECT_EQ((*s)[6], "classic");
    for (int k = 228; k < 244; ++k) r[k] = 'z';
    s = DecodeLabels(r.data(), r.size());
    EXPECT_EQ((*s)[14], std::string(16, 'z'));  // ends at the record's end
}

TEST(LabelsRecord, ShortDataReadsMissingBytesAsZero) {
    LabelsRecord r = EncodeLabels(DefaultLabels());
    // 24 bytes are the 4 in front, the 16 of slot 0 and 4 of slot 1.
    auto s = DecodeLabels(r.data(), 24);  // slot 1 cut after "chil"
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[0], "ambient");
    EXPECT_EQ((*s)[1], "chil");
    EXPECT_EQ((*s)[2], "");
    EXPECT_EQ((*s)[14], "");
    // Both marks have to be present: one byte is refused, two are enough.
    EXPECT_FALSE(DecodeLabels(r.data(), 1));
    EXPECT_FALSE(DecodeLabels(r.data(), 0));
    EXPECT_TRUE(DecodeLabels(r.data(), 2));
}

TEST(LabelsFile, WriteThenReadGivesSameRecordAndIgnoresExtraBytes) {
    TempDir dir;
    LabelsRecord r = EncodeLabels(DefaultLabels());
    ASSERT_EQ(WriteLabelsFile(dir / "labels.dat", r), 0);
    EXPECT_EQ(ReadBytes(dir / "labels.dat").size(), 244u);
    std::vector<uint8_t> longer(r.begin(), r.end());
    longer.insert(longer.end(), 50, 'x');
    WriteBytes(dir / "long.dat", longer);
    LabelsRecord back;
    size_t size = 0;
    ASSERT_TRUE(ReadLabelsFile(dir / "long.dat", back, size));
    EXPECT_EQ(size, 244u);
    EXPECT_EQ(back, r);
}

TEST(LabelsFile, FailuresAreReported) {
    TempDir dir;
    LabelsRecord r{};
    size_t size = 0;
    EXPECT_FALSE(ReadLabelsFile(dir / "missing.dat", r, size));
    EXPECT_NE(WriteLabelsFile(dir / "no/dir/labels.dat", r), 0);
    // A full medium: the old file stays, and it is a write error.
    WriteText(dir / "labels.dat", "old");
    CardFileCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_NE(WriteLabelsFile(dir / "labels.dat", r), 0);
    // The replaced call outlives this test, so it is put back before other tests write files. The
    // check above is an EXPECT, not an ASSERT, so that a failure still gets here.
    CardFileCalls() = SystemFileCalls();
    EXPECT_EQ(ReadText(dir / "labels.dat"), "old");
    // A directory is no labels file.
    EXPECT_FALSE(ReadLabelsFile(dir.path(), r, size));
}

}  // namespace
