/*
 * Checks the SHA-256 code against known digests, then the device identifier built on it, the idle
 * timer switch and the system strings. The identifier tests lean on the hash being right, as they
 * compute their expected value with it. The machine identifier path and the idle timer are
 * process-wide, so the tests that change them set them again before ending.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Input/DeviceSettings.h"
#include "Runtime/Input/SystemInfo.h"
#include "Runtime/Utilities/Sha256.h"
#include "Tests/TestSupport/TempFolder.h"

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256::HexDigest(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Sha256::HexDigest("abc"));
    // This message is 56 bytes long. With the padding byte and the 8-byte length it needs 65, one
    // more than a block, so padding spills into a second block.
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              Sha256::HexDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    // A million a's, fed in uneven pieces, crosses block edges everywhere.
    Sha256 hash;
    // 997 is odd, so each piece starts at a new offset in the 64-byte block until all 64 have come
    // up. The loop feeds 1003 pieces, 999991 bytes, and the last Update adds the remaining 9.
    const std::string piece(997, 'a');
    size_t fed = 0;
    while (fed + piece.size() <= 1000000)
    {
        hash.Update(piece);
        fed += piece.size();
    }
    hash.Update(std::string(1000000 - fed, 'a'));
    uint8_t digest[32];
    hash.Finish(digest);
    EXPECT_EQ(0xcd, digest[0]);
    EXPECT_EQ(0xc7, digest[1]);
    EXPECT_EQ(0x6e, digest[2]);
    EXPECT_EQ(0x5c, digest[3]);
    EXPECT_EQ(0xd0, digest[31]);
}

TEST(DeviceSettings, TheIdentifierIsASaltedHashOfTheMachineIdentifier)
{
    TempFolder folder;
    const std::string machineID = "0123456789abcdef0123456789abcdef";
    TempFolder::WriteFile(folder / "machine-id", machineID + "\n");
    iphone::SetMachineIDPath(folder / "machine-id");
    const std::string identifier = iphone::GetDeviceUniqueIdentifier();
    EXPECT_EQ(Sha256::HexDigest(kDeviceIdentifierSalt + machineID), identifier);
    // 32 digest bytes at two hex digits each.
    EXPECT_EQ(64u, identifier.size());
    EXPECT_EQ(std::string::npos, identifier.find(machineID));
    EXPECT_NE(Sha256::HexDigest(machineID), identifier);
    // Kept once read.
    TempFolder::WriteFile(folder / "machine-id", "ffffffffffffffffffffffffffffffff\n");
    EXPECT_EQ(identifier, iphone::GetDeviceUniqueIdentifier());

    // Setting a path must drop the kept identifier; otherwise the old one would come back here
    // instead of an empty string.
    iphone::SetMachineIDPath(folder / "missing");
    EXPECT_EQ(std::string(), iphone::GetDeviceUniqueIdentifier());
    iphone::SetMachineIDPath("");
}

TEST(DeviceSettings, IdleTimerSwitch)
{
    // Expects the timer to start switched on, so any test that turns it off has to turn it on
    // again.
    EXPECT_TRUE(iphone::IsIdleTimerEnabled());
    iphone::SetIdleTimerEnabled(false);
    EXPECT_FALSE(iphone::IsIdleTimerEnabled());
    iphone::SetIdleTimerEnabled(true);
}

TEST(DeviceSettings, SystemStringsAreThere)
{
    EXPECT_STREQ("Linux", iphone::GetDeviceSystemName());
    EXPECT_STRNE("", iphone::GetDeviceSystemVersion());
    EXPECT_STRNE("", iphone::GetDeviceModel());
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    EXPECT_GT(systeminfo::GetPhysicalMemoryMB(), 0);
    EXPECT_FALSE(systeminfo::GetProcessorType().empty());
    // Position 0 means the text begins with "Linux ", not merely that it contains it.
    EXPECT_EQ(0u, systeminfo::GetOperatingSystem().find("Linux "));
}
