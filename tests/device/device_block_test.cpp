/*
 * Checks how a block of typed records is read from a file, indexed, changed in memory and written
 * back. Records lie end to end in at most 280 bytes, and the first byte of a record is its type,
 * which alone fixes its length, so a bad type byte ends the walk through the bytes. The fixture
 * reads raw bytes from a temporary file into a fresh block, while the later tests fill blocks with
 * the reserve and put calls. The offsets expected are sums of the lengths pinned by the first
 * test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "cardstore/replacing_file.h"
#include "device/device_block.h"
#include "support/temp_dir.h"

namespace {

// A record of the type with every body byte set to `fill`.
std::vector<uint8_t> Record(int type, uint8_t fill = 0xAA) {
    std::vector<uint8_t> r(RecordLength(type), fill);
    r[0] = static_cast<uint8_t>(type);
    return r;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class DeviceBlockFile : public ::testing::Test {
protected:
    // The code is checked with EXPECT, not ASSERT, so the block is returned after a mismatch too
    // and the caller can still look at what the read kept.
    DeviceBlock ReadFrom(const std::vector<uint8_t>& bytes, int expected) {
        WriteBytes(dir / "block.dat", bytes);
        DeviceBlock b;
        EXPECT_EQ(DeviceBlockRead(b, dir / "block.dat"), expected);
        return b;
    }
    TempDir dir;
};

TEST(RecordLength, FixedPerTypeAndZeroOutside) {
    // Indexed by type: slots 0 and 8 are the neighbours just outside the valid types 1 to 7.
    const int expected[] = {0, 25, 8, 49, 41, 34, 29, 53, 0};
    for (int t = 0; t <= 8; ++t) EXPECT_EQ(RecordLength(t), expected[t]) << "type " << t;
}

TEST_F(DeviceBlockFile, EmptyFileGivesEmptyBlock) {
    DeviceBlock b = ReadFrom({}, DB_OK);
    EXPECT_EQ(b.used, 0);
    EXPECT_EQ(DeviceBlockListTypes(b, nullptr), 0);
}

TEST_F(DeviceBlockFile, MissingFileIsOpenErrorAndEmptiesBlock) {
    DeviceBlock b;
    // The block starts out filled, so the checks below prove that the failed open cleared both the
    // used length and the index.
    DeviceBlockReserve(b, 4);
    EXPECT_EQ(DeviceBlockRead(b, dir / "none.dat"), DB_ERR_OPEN);
    EXPECT_EQ(b.used, 0);
    EXPECT_EQ(DeviceBlockOffset(b, 4), -1);
}

TEST_F(DeviceBlockFile, SingleParameterRecord) {
    DeviceBlock b = ReadFrom(Record(4), DB_OK);
    EXPECT_EQ(b.used, 41);
    uint8_t types[7];
    ASSERT_EQ(DeviceBlockListTypes(b, types), 1);
    EXPECT_EQ(types[0], 4);
    EXPECT_EQ(DeviceBlockOffset(b, 4), 0);
}

struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int keptUsed;
    std::vector<int> present;
};

TEST_F(DeviceBlockFile, MalformedRecordKeepsValidPrefix) {
    std::vector<uint8_t> type9Third = Concat({Record(1), Record(2), Record(1)});
    type9Third[33] = 9;  // third record's type byte
    std::vector<uint8_t> type7Cut = Concat({Record(1), Record(5), Record(7)});  // 7 at 59
    type7Cut.resize(100);
    std::vector<uint8_t> typeZero = Concat({Record(4), {0, 1, 2}});
    // The walk stops at the record it cannot accept, and the records before it stay used and
    // indexed. In the second case the type 7 begins at 25 + 34 = 59 and would end at 112, but the
    // file has 100 bytes.
    const MalformedCase cases[] = {
        {"type byte 9 in third record", type9Third, 33, {1, 2}},
        {"record runs past the end", type7Cut, 59, {1, 5}},
        {"type byte 0", typeZero, 41, {4}},
    };
    for (const auto& c : cases) {
        DeviceBlock b = ReadFrom(c.bytes, DB_ERR_FORMAT);
        EXPECT_EQ(b.used, c.keptUsed) << c.name;
        uint8_t types[7];
        int n = DeviceBlockListTypes(b, types);
        EXPECT_EQ(std::vector<int>(types, types + n), c.present) << c.name;
    }
}

TEST_F(DeviceBlockFile, LongerFileReadAsFirst280Bytes) {
    // 5 x 53 = 265, then a type-4 record crossing byte 280.
    std::vector<uint8_t> bytes =
        Concat({Record(7), Record(7), Record(7), Record(7), Record(7), Record(4)});
    // The file has 306 bytes and is cut to 280. The type 4 record at 265 needs 41 bytes and would
    // end at 306, so it is refused and the five whole records remain.
    DeviceBlock b = ReadFrom(bytes, DB_ERR_FORMAT);
    EXPECT_EQ(b.used, 265);
    EXPECT_EQ(DeviceBlockOffset(b, 7), 4 * 53);  // last occurrence indexed

    std::vector<uint8_t> exact = Concat({Record(1), Record(2), Record(3), Record(4), Record(5),
                                         Record(6), Record(7), Record(1)});  // 264 bytes
    exact.resize(300, 0x55);
    b = ReadFrom(exact, DB_ERR_FORMAT);  // byte 264 is 0x55, not a type
    EXPECT_EQ(b.used, 264);
}

TEST_F(DeviceBlockFile, RecordEndingExactlyAtUsedIsValid) {
    DeviceBlock b = ReadFrom(Concat({Record(5), Record(7)}), DB_OK);
    EXPECT_EQ(b.used, 87);
    EXPECT_EQ(DeviceBlockOffset(b, 7), 34);
}

TEST_F(DeviceBlockFile, RepeatedTypeIndexesLastAndWritesBoth) {
    std::vector<uint8_t> first = Record(1, 0x11), second = Record(1, 0x22);
    DeviceBlock b = ReadFrom(Concat({first, Record(2), second}), DB_OK);
    // The records lie at 0, 25 and 33. The index holds the last type 1, so get and put both work
    // on the one at 33 and leave the one at 0 as it was read.
    EXPECT_EQ(DeviceBlockOffset(b, 1), 33);
    uint8_t out[53];
    ASSERT_EQ(DeviceBlockGetRecord(b, 1, out), 25);
    EXPECT_EQ(out[1], 0x22);

    std::vector<uint8_t> replacement = Record(1, 0x33);
    ASSERT_EQ(DeviceBlockPutRecord(b, replacement.data(), 25), DB_OK);
    ASSERT_EQ(DeviceBlockWrite(b, dir / "out.dat"), DB_OK);
    EXPECT_EQ(ReadBytes(dir / "out.dat"), Concat({first, Record(2), replacement}));
}

TEST_F(DeviceBlockFile, WriteEmptyBlockCreatesEmptyFile) {
    DeviceBlock b;
    EXPECT_EQ(DeviceBlockWrite(b, dir / "empty.dat"), DB_OK);
    EXPECT_TRUE(Exists(dir / "empty.dat"));
    EXPECT_TRUE(ReadBytes(dir / "empty.dat").empty());
}

TEST_F(DeviceBlockFile, WriteIntoMissingDirectoryIsOpenError) {
    DeviceBlock b;
    DeviceBlockReserve(b, 4);
    EXPECT_EQ(DeviceBlockWrite(b, dir / "no/such/dir.dat"), DB_ERR_OPEN);
}

TEST(DeviceBlockFull, WriteToFullMediumIsWriteErrorAndKeepsTheOldFile) {
    TempDir dir;
    WriteText(dir / "velparam.dat", "old");
    DeviceBlock b;
    DeviceBlockReserve(b, 4);
    // The write call sits in a table shared with other code in the process, so it must be set back
    // below, or later writes to a card would fail as well.
    CardFileCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_EQ(DeviceBlockWrite(b, dir / "velparam.dat"), DB_ERR_WRITE);
    CardFileCalls() = SystemFileCalls();
    EXPECT_EQ(ReadText(dir / "velparam.dat"), "old");
}

TEST(DeviceBlockRead, ADirectoryOrAReadErrorIsNoShortFile) {
    TempDir dir;
    DeviceBlock b;
    EXPECT_EQ(DeviceBlockRead(b, dir.path()), DB_ERR_OPEN);
    // Reading this process's memory from address 0 fails after the open has worked.
    if (Exists("/proc/self/mem")) {
        EXPECT_EQ(DeviceBlockRead(b, "/proc/self/mem"), DB_ERR_OPEN);
    }
    EXPECT_EQ(b.used, 0);
}

TEST(DeviceBlockPlace, RecordsAppendInOrderOfPlacing) {
    DeviceBlock b;
    for (int t : {3, 4, 7}) ASSERT_EQ(DeviceBlockReserve(b, t), DB_OK);
    EXPECT_EQ(b.used, 143);
    EXPECT_EQ(DeviceBlockOffset(b, 3), 0);
    EXPECT_EQ(DeviceBlockOffset(b, 4), 49);
    EXPECT_EQ(DeviceBlockOffset(b, 7), 90);
    EXPECT_EQ(b.bytes[49], 4);
    ASSERT_EQ(DeviceBlockReserve(b, 4), DB_OK);  // present: nothing moves
    EXPECT_EQ(b.used, 143);
}

TEST(DeviceBlockPlace, CapacityBoundary) {
    struct {
        int used;
        int result;
        int usedAfter;
    } cases[] = {{240, DB_ERR_SIZE, 240}, {227, DB_OK, 280}};
    for (const auto& c : cases) {
        DeviceBlock b;
        // Setting the used length directly reaches the limit without building records: 240 + 53 =
        // 293 does not fit into 280, while 227 + 53 = 280 fills the block exactly.
        b.used = c.used;
        EXPECT_EQ(DeviceBlockReserve(b, 7), c.result) << "used " << c.used;
        EXPECT_EQ(b.used, c.usedAfter);
        EXPECT_EQ(DeviceBlockOffset(b, 7) >= 0, c.result == DB_OK);
    }
}

TEST(DeviceBlockPlace, PutRecordChecksTypeThenLength) {
    DeviceBlock b;
    std::vector<uint8_t> r = Record(4);
    // A valid type with 40 bytes instead of 41 is a size error. With type 0 the same wrong length
    // gives the absent error, which shows that the type is looked at first.
    EXPECT_EQ(DeviceBlockPutRecord(b, r.data(), 40), DB_ERR_SIZE);
    r[0] = 0;
    EXPECT_EQ(DeviceBlockPutRecord(b, r.data(), 40), DB_ERR_ABSENT);
    EXPECT_EQ(DeviceBlockPutRecord(b, r.data(), 41), DB_ERR_ABSENT);
    r[0] = 8;
    EXPECT_EQ(DeviceBlockPutRecord(b, r.data(), 41), DB_ERR_ABSENT);
    EXPECT_EQ(b.used, 0);
}

TEST(DeviceBlockPlace, GetRecordOutsideTypesCopiesNothing) {
    DeviceBlock b;
    DeviceBlockReserve(b, 1);
    uint8_t out[53];
    std::fill(std::begin(out), std::end(out), 0x77);
    // Types 0 and 8 are out of range and type 2 is valid but not placed. The length returned is 0
    // for all three, and the fill byte shows that the buffer was not touched.
    EXPECT_EQ(DeviceBlockGetRecord(b, 0, out), 0);
    EXPECT_EQ(DeviceBlockGetRecord(b, 8, out), 0);
    EXPECT_EQ(DeviceBlockGetRecord(b, 2, out), 0);
    EXPECT_EQ(out[0], 0x77);
}

TEST(DeviceBlockIndex, ListTypesAscendingWhateverTheOrder) {
    DeviceBlock b;
    for (int t : {7, 2, 5}) DeviceBlockReserve(b, t);
    uint8_t types[7];
    ASSERT_EQ(DeviceBlockListTypes(b, types), 3);
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{2, 5, 7}));
}

}  // namespace
