/*
 * Tests ReadWholeFile, which fills a string with a file's bytes and tells a failure to open from a
 * failure to read. Both tests fill the output with "left over" first, to show that it is replaced
 * rather than appended to, and that it is emptied when reading fails.
 */
#include "core/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_home.h"

namespace vyr {
namespace {

TEST(WholeFile, ReadsEveryByteOfFilesLargerThanOneBuffer) {
    test::TempHome home;
    std::string content;
    // 7 shares no factor with 256, so i * 7 cast to char runs through every byte value, 0, 10 and
    // 13 among them.
    for (int i = 0; i < 40000; ++i) content.push_back(static_cast<char>(i * 7));  // NULs and CR LF among them
    test::WriteFileBytes(home.File("big.bin"), content);
    std::string bytes = "left over";
    EXPECT_EQ(ReadWholeFile(home.File("big.bin"), bytes), WholeFileRead::kRead);
    EXPECT_EQ(bytes, content);
}

TEST(WholeFile, FailuresTellOpeningFromReading) {
    test::TempHome home;
    test::WriteFileBytes(home.File("empty.txt"), "");
    std::filesystem::create_directory(home.File("folder"));
    struct Case {
        const char* name;
        std::string path;
        WholeFileRead result;
    };
    const Case cases[] = {
        {"an empty file reads as no bytes", home.File("empty.txt"), WholeFileRead::kRead},
        {"a missing file", home.File("missing.txt"), WholeFileRead::kOpenFailed},
        {"a file inside a missing folder", home.File("none/missing.txt"), WholeFileRead::kOpenFailed},
        // A folder opens for reading here but gives no bytes.
        {"a folder", home.File("folder"), WholeFileRead::kReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "left over";
        EXPECT_EQ(ReadWholeFile(c.path, bytes), c.result);
        EXPECT_EQ(bytes, "");
    }
}

}  // namespace
}  // namespace vyr
