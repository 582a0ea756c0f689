// The output device keys kept after the positional ones.

#include <gtest/gtest.h>

#include <string>

#include "app/config_file.h"
#include "core/settings.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::ReadFileBytes;
using test::TempHome;
using test::WriteFileBytes;

// Each test gets a fresh TempHome; Ini() is the configuration file inside it.
class ConfigOutputDevices : public ::testing::Test {
protected:
    std::string Ini() const { return home.File(kConfigurationFileName); }
    TempHome home;
};

TEST_F(ConfigOutputDevices, AbsentKeysReadAndWriteExactlyAsBefore) {
    // Default Settings write no device or buffer key, so the file ends with the last fixed key:
    // the 19 bytes "USE_SERIAL_PORT=0\r\n".
    ASSERT_TRUE(WriteConfiguration(Ini(), Settings{}));
    const std::string plain = ReadFileBytes(Ini());
    EXPECT_EQ(plain.find("OUTPUT_DEVICE"), std::string::npos);
    EXPECT_EQ(plain.find("DAC_BUFFER_MS"), std::string::npos);
    EXPECT_EQ(plain.substr(plain.size() - 19), "USE_SERIAL_PORT=0\r\n");
    Settings read;
    ASSERT_TRUE(ReadConfiguration(Ini(), read));
    // Absent keys read back as empty slots and the class default buffer.
    for (const std::string& device : read.OUTPUT_DEVICE) EXPECT_EQ(device, "");
    EXPECT_EQ(read.DAC_BUFFER_MS, Settings::kDefaultDacBufferMs);
}

TEST_F(ConfigOutputDevices, KeysAfterThePositionalOnesRoundTrip) {
    Settings s;
    // Slots are zero-based here but one-based in the key names. Index 0 writes OUTPUT_DEVICE_1,
    // index 2 writes OUTPUT_DEVICE_3, and the empty index 1 writes no line.
    s.OUTPUT_DEVICE[0] = "etherdream:127.0.0.1:40000";
    s.OUTPUT_DEVICE[2] = "none";
    s.DAC_BUFFER_MS = 80;
    s.LASER_SCALE = 70;
    ASSERT_TRUE(WriteConfiguration(Ini(), s));
    const std::string bytes = ReadFileBytes(Ini());
    EXPECT_NE(bytes.find("USE_SERIAL_PORT=0\r\nOUTPUT_DEVICE_1=etherdream:127.0.0.1:40000\r\n"
                         "OUTPUT_DEVICE_3=none\r\nDAC_BUFFER_MS=80\r\n"),
              std::string::npos);
    Settings read;
    ASSERT_TRUE(ReadConfiguration(Ini(), read));
    EXPECT_EQ(read.OUTPUT_DEVICE[0], "etherdream:127.0.0.1:40000");
    EXPECT_EQ(read.OUTPUT_DEVICE[1], "");
    EXPECT_EQ(read.OUTPUT_DEVICE[2], "none");
    EXPECT_EQ(read.DAC_BUFFER_MS, 80);
    EXPECT_EQ(read.LASER_SCALE, 70);
}

TEST_F(ConfigOutputDevices, NamedKeysInAnyOrderWithLfOrCrLfAndUnknownKeysIgnored) {
    ASSERT_TRUE(WriteConfiguration(Ini(), Settings{}));
    // Appended after a normal file: an unknown key on an LF-only line, a value padded with spaces,
    // a device text whose colons and brackets must stay whole, an OUTPUT_DEVICE_9 key, and a last
    // line with no line end.
    WriteFileBytes(Ini(), ReadFileBytes(Ini()) +
                              "SOMETHING_ELSE=1\nDAC_BUFFER_MS= 120 \r\nOUTPUT_DEVICE_4=idn:[::1]/2\r\n"
                              "OUTPUT_DEVICE_9=none");
    Settings read;
    ASSERT_TRUE(ReadConfiguration(Ini(), read));
    EXPECT_EQ(read.OUTPUT_DEVICE[3], "idn:[::1]/2");
    EXPECT_EQ(read.DAC_BUFFER_MS, 120);
}

TEST_F(ConfigOutputDevices, ABufferTargetOutOfRangeKeepsTheDefaultWithALogLine) {
    // Zero, a negative, 10001, letters and an empty value each keep the default and log a line,
    // while the read still succeeds.
    for (const char* value : {"0", "-5", "10001", "fast", ""}) {
        ASSERT_TRUE(WriteConfiguration(Ini(), Settings{}));
        WriteFileBytes(Ini(), ReadFileBytes(Ini()) + "DAC_BUFFER_MS=" + value + "\r\n");
        Settings read;
        ASSERT_TRUE(ReadConfiguration(Ini(), read)) << value;
        EXPECT_EQ(read.DAC_BUFFER_MS, Settings::kDefaultDacBufferMs) << value;
        // The log grows over the loop, so the whole text is searched for this value's line.
        EXPECT_NE(home.LogText().find(std::string("OnInitialUpdate(): Invalid value DAC_BUFFER_MS=") + value +
                                                 " in VYR_Player.ini, using its default."),
                  std::string::npos)
            << value;
    }
}

}  // namespace
}  // namespace vyr
