#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "identity/device_id.h"
#include "identity/uuid.h"
#include "tests/support/temp_dir.h"

namespace stowmark {
namespace {

using test_support::TempDir;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Reference values from the Rust standard library's DefaultHasher (SipHash-1-3, zero keys),
// computed with rustc 1.95:
//   let mut h = DefaultHasher::new(); h.write(bytes); h.finish()      -> "raw" rows
//   let mut h = DefaultHasher::new(); s.hash(&mut h); h.finish()      -> rows ending in \xff
// (hashing a str writes its bytes and then one 0xFF byte).
TEST(SipHash13, MatchesReferenceVectors) {
  std::string zero_to_63;
  for (int i = 0; i < 64; ++i) zero_to_63.push_back(static_cast<char>(i));
  const struct {
    std::string bytes;
    uint64_t expected;
  } cases[] = {
      {"", 0xd1fba762150c532cULL},
      {"a", 0x407448d2b89b1813ULL},
      {"abcdefg", 0x6db12aae9070f506ULL},          // 7 bytes: tail only
      {"abcdefgh", 0x3f7b849c0b8e35eaULL},         // exactly one block
      {"abcdefghijklmno", 0x1fd27a29b0e9dc7aULL},  // one block and a 7-byte tail
      {zero_to_63, 0x75e05fd5bbc870c6ULL},         // eight blocks
      {std::string("\xff", 1), 0x30406ea523c53defULL},
      {"hello\xff", 0xe037876b880b8ed9ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(siphash13(c.bytes), c.expected) << "length " << c.bytes.size();
  }
}

TEST(SystemInfoDeviceId, HashesTextWithTerminatorAndDropsLeadingZeros) {
  EXPECT_EQ(system_info_device_id("cpu-AMD EPYC|12|\"/dev/sda1\""), "sys-78f8b306d1358cf2");
  // The hash of this text is 0x0a5a5761ec0e84c6: fifteen hex digits, not sixteen.
  EXPECT_EQ(system_info_device_id("cpu-0"), "sys-a5a5761ec0e84c6");
}

// Reference: python3 -c "import hmac,hashlib;
//   print(hmac.new(b'StowmarkByLarkspan', b'<machine id>', hashlib.sha256).hexdigest()[:32])"
TEST(HardwareDeviceId, IsKeyedHashOfMachineIdFormattedAsUuid) {
  EXPECT_EQ(hardware_device_id("0123456789abcdef0123456789abcdef"),
            "hw-e6e30291-ea9c-03c0-ac19-1ffcbca319a9");
  EXPECT_EQ(hardware_device_id("fedcba9876543210fedcba9876543210"),
            "hw-21f72ef0-3c1b-ec88-c649-3d6d0d81dd07");
}

TEST(NewUuid, IsVersion4LowerCaseAndFresh) {
  const std::string a = new_uuid_v4();
  EXPECT_THAT(a,
              MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_NE(a, new_uuid_v4());
}

class DeviceIdStrategies : public ::testing::Test {
 protected:
  DeviceIdSources sources() const {
    return {dir / "machine-id", dir / "dbus-machine-id", dir / "cpuinfo", dir / "os-release",
            dir / "mounts"};
  }
  std::string run(std::vector<std::string>* lines) const {
    std::ostringstream progress;
    std::string id = get_device_unique_id(sources(), progress);
    std::istringstream in(progress.str());
    for (std::string line; std::getline(in, line);) lines->push_back(line);
    return id;
  }
  void write_system_facts() const {
    dir.write("cpuinfo",
              "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC\n\n"
              "processor\t: 1\nmodel name\t: Other CPU\n");
    dir.write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n");
    dir.write("mounts",
              "proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw,relatime 0 0\n"
              "/dev/sdb1 /home ext4 rw 0 0\n");
  }
  TempDir dir;
};

TEST_F(DeviceIdStrategies, MachineIdGivesStableHardwareId) {
  dir.write("machine-id", "0123456789abcdef0123456789abcdef\n");
  write_system_facts();
  std::vector<std::string> lines;
  const std::string id = run(&lines);
  EXPECT_EQ(id, "hw-e6e30291-ea9c-03c0-ac19-1ffcbca319a9");
  EXPECT_THAT(lines, ElementsAre("[Analytics] Starting device ID generation process",
                                 "[Analytics] Successfully generated hardware ID: " + id));
  std::vector<std::string> again;
  EXPECT_EQ(run(&again), id);
}

TEST_F(DeviceIdStrategies, FallsBackToDbusMachineIdWhenPrimaryMissingOrEmpty) {
  dir.write("dbus-machine-id", "fedcba9876543210fedcba9876543210");
  std::vector<std::string> lines;
  EXPECT_EQ(run(&lines), "hw-21f72ef0-3c1b-ec88-c649-3d6d0d81dd07");
  dir.write("machine-id", "  \n");
  lines.clear();
  EXPECT_EQ(run(&lines), "hw-21f72ef0-3c1b-ec88-c649-3d6d0d81dd07");
}

TEST_F(DeviceIdStrategies, SystemInfoStrategyCombinesCpuOsAndRootVolume) {
  write_system_facts();
  std::vector<std::string> lines;
  const std::string id = run(&lines);
  EXPECT_EQ(id, "sys-78f8b306d1358cf2");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[Analytics] Starting device ID generation process");
  EXPECT_THAT(lines[1],
              MatchesRegex("\\[Analytics\\] Error getting .*, trying alternative methods"));
  EXPECT_EQ(lines[2], "[Analytics] Trying system info strategy");
  EXPECT_EQ(lines[3], "[Analytics] Adding CPU info: cpu-AMD EPYC");
  EXPECT_EQ(lines[4], "[Analytics] Adding OS info: 12");
  EXPECT_EQ(lines[5], "[Analytics] Adding disk info: \"/dev/sda1\"");
  EXPECT_EQ(lines[6], "[Analytics] Combined system info: cpu-AMD EPYC|12|\"/dev/sda1\"");
  EXPECT_EQ(lines[7], "[Analytics] Generated system-based device ID: sys-78f8b306d1358cf2");
}

TEST_F(DeviceIdStrategies, RootVolumeIsLastRootMountDecodedAndQuoted) {
  // The later mount on "/" hides the first; "\040" is a space, "\134" a backslash.
  dir.write("mounts", "rootfs / rootfs rw 0 0\n/dev/my\\040disk\\134x / ext4 rw 0 0\n");
  std::vector<std::string> lines;
  run(&lines);
  EXPECT_THAT(lines, ::testing::Contains("[Analytics] Adding disk info: \"/dev/my disk\\\\x\""));
}

TEST_F(DeviceIdStrategies, OnlyTheFactsThatCanBeReadArePartsOfTheHash) {
  dir.write("cpuinfo", "processor\t: 0\nmodel name\t: 0\n");
  dir.write("os-release", "NAME=Debian\n");  // no VERSION_ID
  std::vector<std::string> lines;
  EXPECT_EQ(run(&lines), "sys-a5a5761ec0e84c6");
  EXPECT_THAT(lines, ::testing::Contains("[Analytics] Combined system info: cpu-0"));
}

TEST_F(DeviceIdStrategies, RandomIdentifierWhenNothingCanBeRead) {
  std::vector<std::string> lines;
  const std::string id = run(&lines);
  EXPECT_THAT(
      id, MatchesRegex("gen-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "[Analytics] All strategies failed, generating random UUID as last resort");
  EXPECT_EQ(lines.back(), "[Analytics] Generated fallback device ID: " + id);
}

}  // namespace
}  // namespace stowmark
