/*
 * Checks the translation between raw record bytes and named fields, and the text summary built
 * from them. The tests put hand-made bytes into a block and decode them, or encode fields and
 * compare the bytes at the record's offset, so layout and byte order are pinned from both sides.
 * Numbers wider than their place in the record lose their high bits without an error, and decoding
 * an absent record reports that and leaves the caller's fields alone. The summary tests rebuild
 * the slots from whichever records the block holds at that moment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/identity_records.h"
#include "device/parameter_records.h"
#include "support/test_services.h"

namespace {

// The type must be present: DeviceBlockOffset gives -1 for an absent one, and the copy would then
// begin before the array.
std::vector<uint8_t> RecordBytes(const DeviceBlock& b, int type) {
    int at = DeviceBlockOffset(b, type);
    return {b.bytes + at, b.bytes + at + RecordLength(type)};
}

// ASSERT needs a function returning void and leaves only this helper when it fails, so the calling
// test goes on after a record that did not fit.
void Put(DeviceBlock& b, std::vector<uint8_t> r) {
    ASSERT_EQ(DeviceBlockPutRecord(b, r.data(), static_cast<int>(r.size())), DB_OK);
}

// A counter record built byte by byte as the dispenser writes it.
std::vector<uint8_t> CounterRecordBytes(const char* sw, const char* hw,
                                        std::vector<uint8_t> firstUse,
                                        std::vector<uint32_t> totals) {
    // Byte 0 is the type, 1 to 6 and 7 to 12 are the two texts, 13 to 15 the first use, and 16 to
    // 33 six totals of three bytes each, low byte first. The total 0x2710 is stored as 10 27 00.
    std::vector<uint8_t> r(34, 0);
    r[0] = 5;
    // A text of six characters fills its place with no terminator behind it, as "V01.23" does, so
    // the decoder has to end the string itself. Shorter texts are padded by the zeros already in
    // the record.
    std::memcpy(&r[1], sw, std::min<size_t>(6, std::strlen(sw)));
    std::memcpy(&r[7], hw, std::min<size_t>(6, std::strlen(hw)));
    for (int i = 0; i < 3; ++i) r[13 + i] = firstUse[i];
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k) r[16 + 3 * i + k] = static_cast<uint8_t>(totals[i] >> (8 * k));
    return r;
}

TEST(CounterRecord, DecodesTextsNumbersAndTriples) {
    DeviceBlock b;
    auto r = CounterRecordBytes("V01.23", "H1", {5, 3, 13}, {0x2710, 0xFFFFFF, 1, 2, 3, 4});
    Put(b, r);
    CounterFields f;
    ASSERT_EQ(DecodeCounterRecord(b, f), DB_OK);
    EXPECT_STREQ(f.softwareVersion, "V01.23");
    EXPECT_STREQ(f.hardwareVersion, "H1");
    EXPECT_EQ(f.firstUse[2], 13);
    EXPECT_EQ(f.totalRuntime, 10000);
    EXPECT_EQ(f.ambient, 16777215);
    EXPECT_EQ(f.operatingTime, 4);
    // Encoding the decoded form gives back the same bytes.
    DeviceBlock again;
    ASSERT_EQ(EncodeCounterRecord(again, f), DB_OK);
    EXPECT_EQ(RecordBytes(again, 5), r);
}

TEST(CounterRecord, EncodeDropsBitsAbove24) {
    DeviceBlock b;
    CounterFields f;
    // 16777216 is 2 to the power of 24, one more than three bytes can hold, so zeros are stored.
    // In 0x01ABCDEF the top byte 01 is dropped.
    f.hot = 16777216;
    f.chilled = 0x01ABCDEF;
    ASSERT_EQ(EncodeCounterRecord(b, f), DB_OK);
    auto r = RecordBytes(b, 5);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 28, r.begin() + 31),
              (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 22, r.begin() + 25),
              (std::vector<uint8_t>{0xEF, 0xCD, 0xAB}));
}

TEST(IdentityRecord, TwelveCharacterCodeReadWholeAndEncodeCopiesFullField) {
    DeviceBlock b;
    std::vector<uint8_t> r(25, 0);
    r[0] = 1;
    // Twelve characters fill bytes 1 to 12 completely, and the second text starts right behind
    // them at 13. A decoder looking for a terminator would run on into it.
    std::memcpy(&r[1], "ABCDEFGHIJKL", 12);
    std::memcpy(&r[13], "second", 6);
    Put(b, r);
    IdentityFields f;
    ASSERT_EQ(DecodeIdentityRecord(b, f), DB_OK);
    EXPECT_STREQ(f.deviceCode, "ABCDEFGHIJKL");
    EXPECT_STREQ(f.extraText, "second");

    IdentityFields g;
    std::memcpy(g.deviceCode, "AB\0XYZ", 6);  // bytes after a terminator are copied too
    DeviceBlock c;
    ASSERT_EQ(EncodeIdentityRecord(c, g), DB_OK);
    EXPECT_EQ(c.bytes[4], 'X');
}

TEST(WordTableRecord, AppendsOnceThenRewritesInPlace) {
    DeviceBlock b;
    DeviceBlockReserve(b, 1);
    WordTableFields f;
    // The record is 1 type byte, 10 single bytes and 9 words of two bytes, 29 in all. The first
    // word therefore starts at byte 11, low byte first: 0x1234 gives 34, then 12.
    for (int i = 0; i < 10; ++i) f.bytes[i] = i + 1;
    for (int i = 0; i < 9; ++i) f.words[i] = 0x1234 + i;
    ASSERT_EQ(EncodeWordTableRecord(b, f), DB_OK);
    EXPECT_EQ(b.used, 25 + 29);
    auto first = RecordBytes(b, 6);
    EXPECT_EQ(first[11], 0x34);
    EXPECT_EQ(first[12], 0x12);
    ASSERT_EQ(EncodeWordTableRecord(b, f), DB_OK);
    EXPECT_EQ(b.used, 54);
    EXPECT_EQ(RecordBytes(b, 6), first);
    WordTableFields back;
    ASSERT_EQ(DecodeWordTableRecord(b, back), DB_OK);
    EXPECT_EQ(back.words[8], 0x1234 + 8);
}

TEST(SevenByteRecord, RoundTripsAndReportsAbsence) {
    DeviceBlock b;
    SevenByteFields f, untouched;
    untouched.values[0] = 99;
    EXPECT_EQ(DecodeSevenByteRecord(b, untouched), DB_ERR_ABSENT);
    EXPECT_EQ(untouched.values[0], 99);
    for (int i = 0; i < 7; ++i) f.values[i] = 250 + i;  // 256 and up lose their high bits
    ASSERT_EQ(EncodeSevenByteRecord(b, f), DB_OK);
    SevenByteFields back;
    ASSERT_EQ(DecodeSevenByteRecord(b, back), DB_OK);
    EXPECT_EQ(back.values[5], 255);
    EXPECT_EQ(back.values[6], 0);
}

TEST(Encoders, NoRoomLeavesBlockUnchanged) {
    DeviceBlock b;
    // A counter record of 34 bytes would end at 304, beyond the 280 the block can hold. Byte 270
    // is where its type would go, so a zero there shows that nothing was written before the size
    // check.
    b.used = 270;
    std::memset(b.bytes, 0, sizeof b.bytes);
    CounterFields f;
    EXPECT_EQ(EncodeCounterRecord(b, f), DB_ERR_SIZE);
    EXPECT_EQ(b.used, 270);
    EXPECT_EQ(b.bytes[270], 0);
}

ParameterFields Defaults() {
    ParameterFields f;
    // Entries go in pairs, two for a day: even ones hold 6:00 and odd ones 23:00, which gives the
    // bytes 6, 0, 23, 0 seven times over.
    for (int i = 0; i < 14; ++i) {
        f.workingTimes[i][0] = i % 2 ? 23 : 6;
        f.workingTimes[i][1] = 0;
    }
    f.CwTemp = 8;
    f.HwTemp = 70;
    f.HwPreTemp = 70;
    f.Portion = 200;
    f.TouchTones = 1;
    f.WorkingTimer = 1;
    return f;
}

TEST(ParameterRecord, DefaultsEncodeToDocumentedBytes) {
    DeviceBlock b;
    ASSERT_EQ(EncodeParameterRecord(b, Defaults()), DB_OK);
    std::vector<uint8_t> expected = {4};
    for (int d = 0; d < 7; ++d) expected.insert(expected.end(), {6, 0, 23, 0});
    // These twelve bytes start at 1 + 7 * 4 = 29. The portion takes two of them, 32 and 33, low
    // byte first; the zeros that follow come from fields Defaults does not set.
    expected.insert(expected.end(), {8, 70, 70, 200, 0, 0, 0, 0, 0, 1, 0, 1});
    EXPECT_EQ(RecordBytes(b, 4), expected);
}

TEST(ParameterRecord, WideValuesLoseHighBits) {
    DeviceBlock b;
    ParameterFields f = Defaults();
    struct {
        int32_t portion;
        uint8_t lo, hi;
    } cases[] = {{1500, 220, 5}, {65536, 0, 0}};
    // 1500 is 5 * 256 + 220, so the bytes are 220 and 5, while 65536 needs a third byte and leaves
    // two zeros. Likewise 300 is kept as 44 and -1 as 255, which decodes as 255 and not as -1.
    for (const auto& c : cases) {
        f.Portion = c.portion;
        f.workingTimes[0][0] = 300;
        f.Language = -1;
        ASSERT_EQ(EncodeParameterRecord(b, f), DB_OK);
        auto r = RecordBytes(b, 4);
        EXPECT_EQ(r[32], c.lo);
        EXPECT_EQ(r[33], c.hi);
        EXPECT_EQ(r[1], 44);
        EXPECT_EQ(r[39], 255);
    }
    ParameterFields back;
    ASSERT_EQ(DecodeParameterRecord(b, back), DB_OK);
    EXPECT_EQ(back.Language, 255);
}

TEST(ParameterRecord, AbsentRecordLeavesFieldsUnchanged) {
    DeviceBlock b;
    ParameterFields f = Defaults();
    EXPECT_EQ(DecodeParameterRecord(b, f), DB_ERR_ABSENT);
    EXPECT_EQ(f.CwTemp, 8);
}

TEST(ExtraParameterRecord, FiftyBytesSurviveDecodeAndEncode) {
    DeviceBlock b;
    std::vector<uint8_t> r(53);
    r[0] = 7;
    // Multiplying by the odd number 7 gives a different value in each of the 52 places, even after
    // wrapping at 256, so a swapped or shifted byte shows up in the comparison.
    for (int i = 1; i < 53; ++i) r[i] = static_cast<uint8_t>(i * 7);
    Put(b, r);
    ExtraParameterFields f;
    ASSERT_EQ(DecodeExtraParameterRecord(b, f), DB_OK);
    EXPECT_EQ(f.ExtraHotTemp, 7);
    EXPECT_EQ(f.EcoModeDelay, 14);
    DeviceBlock c;
    ASSERT_EQ(EncodeExtraParameterRecord(c, f), DB_OK);
    EXPECT_EQ(RecordBytes(c, 7), r);
}

TEST(AltParameterRecord, KeptInStepOnlyWhenPresent) {
    DeviceBlock b;
    std::vector<uint8_t> r(49);
    r[0] = 3;
    // The fill gives 200 to 249, which none of the values expected in bytes 1 to 31 share. Byte 32
    // holds 232 and must keep it, although the other parameter record has its portion there.
    for (int i = 1; i < 49; ++i) r[i] = static_cast<uint8_t>(200 + i % 50);
    Put(b, r);
    ParameterFields f = Defaults();
    KeepAltParameterRecordInStep(b, f);
    auto after = RecordBytes(b, 3);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 32, after.end()),
              std::vector<uint8_t>(r.begin() + 32, r.end()));
    EXPECT_EQ(after[1], 6);
    EXPECT_EQ(after[3], 23);
    EXPECT_EQ(after[29], 8);
    EXPECT_EQ(after[30], 70);
    EXPECT_EQ(after[31], 70);

    DeviceBlock without;
    KeepAltParameterRecordInStep(without, f);
    EXPECT_EQ(without.used, 0);
}

class Summary : public ::testing::Test {
protected:
    Summary() { DeviceBlockReset(bench.deviceBlock); }
    // Kept together so that a test can refill the block and rebuild the same summary. The
    // constructor resets the block only.
    struct {
        DeviceBlock deviceBlock;
        DeviceSummary summary;
    } bench;
};

TEST_F(Summary, SlotsFromIdentityAndCounter) {
    DeviceBlock& b = bench.deviceBlock;
    std::vector<uint8_t> id(25, 0);
    id[0] = 1;
    std::memcpy(&id[1], "VEL-000123AB", 12);
    Put(b, id);
    Put(b, CounterRecordBytes("V01.23", "HW2", {5, 3, 13}, {4711, 100, 200, 300, 400, 77}));
    RebuildDeviceSummary(bench.summary, bench.deviceBlock);
    // Slot 5 is the sum of the four totals shown after it, 100 + 200 + 300 + 400 = 1000. The
    // runtime in slot 4 and the operating time in slot 10 are not part of it.
    const char* expected[] = {"VEL-000123AB", "V01.23", "HW2", "05.03.13", "4711", "1000",
                              "100",          "200",    "300", "400",      "77"};
    for (int i = 0; i < SUMMARY_SLOTS; ++i)
        EXPECT_EQ(bench.summary.Slot(i), expected[i]) << "slot " << i;
}

TEST_F(Summary, FirstUseFormats) {
    struct {
        std::vector<uint8_t> parts;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, "00.00.0"}, {{255, 255, 255}, "255.255.255"}, {{31, 12, 99}, "31.12.99"}};
    // The first two parts are padded to two digits and the third is not, so three zeros give
    // 00.00.0.
    for (const auto& c : cases) {
        DeviceBlockReset(bench.deviceBlock);
        Put(bench.deviceBlock, CounterRecordBytes("", "", c.parts, {0, 0, 0, 0, 0, 0}));
        RebuildDeviceSummary(bench.summary, bench.deviceBlock);
        EXPECT_EQ(bench.summary.Slot(3), c.text);
    }
}

TEST_F(Summary, LargestSumFitsItsSlot) {
    Put(bench.deviceBlock,
        CounterRecordBytes("", "", {1, 1, 1}, {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}));
    RebuildDeviceSummary(bench.summary, bench.deviceBlock);
    // Four times 16777215 is 67108860, eight digits, so the slot needs room for nine characters
    // with the terminator.
    EXPECT_EQ(bench.summary.Slot(5), "67108860");
}

TEST_F(Summary, IdentityWithoutCounterUpdatesSlotZeroOnly) {
    // Text planted in slot 1 shows whether a rebuild without a counter record clears the slot or
    // leaves it; it must be left.
    std::strcpy(bench.summary.texts[1], "old");
    std::vector<uint8_t> id(25, 0);
    id[0] = 1;
    id[1] = 'X';
    Put(bench.deviceBlock, id);
    RebuildDeviceSummary(bench.summary, bench.deviceBlock);
    EXPECT_EQ(bench.summary.Slot(0), "X");
    EXPECT_EQ(bench.summary.Slot(1), "old");
}

}  // namespace
