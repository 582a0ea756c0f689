#include "content/script_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace vyr {
namespace {

using WordResult = ScriptStream::WordResult;

// How words and numbers read is the scanner's (tests/core/scanner_test.cpp);
// here, what the stream adds: its position over the whole script.

TEST(ScriptStream, SkipLinePassesTheLineEndAndStopsAtTheEndOfTheBytes) {
    ScriptStream in("// rest of line\r\nJD 1\n// last");
    std::string_view word;
    in.ReadWord(4, word);
    in.SkipLine();
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "JD");
    in.ReadWord(4, word);
    in.ReadWord(4, word);
    EXPECT_EQ(word, "//");
    in.SkipLine();
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kEnd);
}

TEST(ScriptStream, PositionsAreByteOffsets) {
    ScriptStream in("BL 3 JD");
    std::string_view word;
    std::int32_t count = 0;
    in.ReadWord(4, word);
    ASSERT_TRUE(in.ReadInt(count));
    const std::size_t loop = in.Tell();
    in.ReadWord(4, word);
    EXPECT_TRUE(in.Seek(loop));
    in.ReadWord(4, word);
    EXPECT_EQ(word, "JD");
    EXPECT_FALSE(in.Seek(in.Bytes().size() + 1));
    EXPECT_TRUE(in.Seek(in.Bytes().size()));
    in.Rewind();
    EXPECT_EQ(in.Tell(), 0u);
}

}  // namespace
}  // namespace vyr
