// The parameters stored onto a card carry that card's own identity and counters, whatever card
// the block in hand was read from.
#include <gtest/gtest.h>

#include <string>

#include "device/device_block.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "support/device_file.h"
#include "support/test_services.h"

namespace {

std::string Bytes(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ParametersOnCard, TheCardsOwnIdentityGoesWithThem) {
    TestServices s;
    std::string first = s.AddCard('E'), second = s.AddCard('F');
    WriteBytes(first + "/device.dat", DeviceFileBytes("VEL-1001"));
    WriteBytes(second + "/device.dat", DeviceFileBytes("VEL-7777"));
    DeviceBlock block;
    ASSERT_EQ(DeviceBlockRead(block, "E:\\device.dat"), DB_OK);  // the first card's data in hand
    ParameterSet set;
    set.fields.CwTemp = 7;
    EXPECT_TRUE(StoreParametersOnCard(block, set, "F:", s.prompt).Stored());
    std::string written = Bytes(second + "/velparam.dat");
    EXPECT_NE(written.find("VEL-7777"), std::string::npos);
    EXPECT_EQ(written.find("VEL-1001"), std::string::npos);
    // A card without device data gets the block in hand, as before.
    std::string blank = s.AddCard('G');
    EXPECT_TRUE(StoreParametersOnCard(block, set, "G:", s.prompt).Stored());
    EXPECT_NE(Bytes(blank + "/velparam.dat").find("VEL-7777"), std::string::npos);
}

}  // namespace
