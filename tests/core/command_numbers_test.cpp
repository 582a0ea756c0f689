// The README tells `--at` users the command numbers; these tests hold its
// words to the numbers the player defines, so that a number moved in the
// header and not in the README (or a typo in the README) fails here.
#include "core/command_numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vyr {
namespace {

std::string ReadReadme() {
    std::ifstream in(std::filesystem::path(VYR_TESTS_DIR).parent_path() / "README.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's bullet of `--at`, with its line breaks and indents as single spaces.
std::string AtParagraph(const std::string& readme) {
    const std::size_t start = readme.find("- `--at TICK:COMMAND`");
    if (start == std::string::npos) return {};
    const std::size_t end = readme.find("\n- `", start + 1);
    const std::string raw = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return std::regex_replace(raw, std::regex("\\s+"), " ");
}

bool InRange(int n, int first, int count) { return n >= first && n < first + count; }

// Every number the player takes as a command, from the header.
bool IsCommand(int n) {
    const std::set<int> single = {
        kCmdOpenIlda, kCmdOpenClv, kCmdOpenAbs, kCmdOpenCts, kCmdOpenText, kCmdCloseTrackList, kCmdPlay, kCmdPause,
        kCmdSelectPort, kCmdPreferences, kCmdRewindScript, kCmdRecord, kCmdAbout, kCmdExit, kCmdViewToolbar,
        kCmdViewStatusBar, kIdPalettePangolin, kIdPaletteLaserIllusions, kIdPaletteX29, kIdPaletteIlda, kIdReverse,
        kIdBeamView, kIdPointsOnly, kIdDisplayCoordinates, kCmdIncreaseDelay, kCmdDecreaseDelay, kCmdResetCamera,
        kCmdIncreaseFrameRepeat, kCmdDecreaseFrameRepeat, kCmdIncreaseTrackScale, kCmdDecreaseTrackScale,
        kCmdIncreaseBlankingDelay, kCmdDecreaseBlankingDelay, kCmdZoomIn, kCmdZoomOut, kCmdMoveIncrementUp,
        kCmdMoveIncrementDown, kCmdZoomIncrementUp, kCmdZoomIncrementDown, kCmdRotateIncrementUp,
        kCmdRotateIncrementDown, kCmdLaserScaleUp, kCmdLaserScaleDown, kCmdMoveForward, kCmdMoveBackward,
        kCmdLiveClose, kCmdLiveNextPage, kCmdLivePreviousPage};
    return single.count(n) != 0 || InRange(n, kIdTrackArm1, 4) || InRange(n, kIdTrackDisplay1, 4) ||
           InRange(n, kIdTrackFocus1, 4) || InRange(n, kIdTrackEffects1, 4) || InRange(n, kIdRotateAboutZero1, 4) ||
           InRange(n, kCmdRotateFromXPlus, 6) || InRange(n, kCmdRotateBothXMinus, 6) ||
           InRange(n, kCmdMoveFromXPlus, 6) || InRange(n, kCmdMoveAtXPlus, 6) ||
           (n >= kCmdLiveButtonFirst && n <= kCmdLiveButtonLast);
}

TEST(CommandNumbersInTheReadme, TheAtParagraphNamesEachCommandByItsNumber) {
    const std::string readme = ReadReadme();
    if (readme.empty()) GTEST_SKIP() << "no README beside the tests";
    const std::string paragraph = AtParagraph(readme);
    ASSERT_FALSE(paragraph.empty()) << "the README has no --at bullet";
    auto n = [](int number) { return std::to_string(number); };
    const std::vector<std::string> phrases = {
        n(kCmdPlay) + " Play",
        n(kCmdPause) + " Pause",
        n(kCmdCloseTrackList) + " Close Track List",
        n(kCmdRewindScript) + " Rewind the script",
        "keys " + n(kCmdLiveButtonFirst) + ".." + n(kCmdLiveButtonLast) + " (F1..F12",
        "buttons 1.." + std::to_string(kCmdLiveButtonLast - kCmdLiveButtonFirst + 1) + " of the current page",
        n(kCmdLiveNextPage) + " and " + n(kCmdLivePreviousPage) + " (Tab and Shift+Tab",
        n(kCmdLiveClose) + " (its CLOSE)",
        n(kCmdRotateFromXPlus + 2) + " turns the effect tracks about Y",
        n(kIdTrackEffects1) + " flips slot 1's Track Effects box",
    };
    for (const std::string& phrase : phrases) EXPECT_NE(paragraph.find(phrase), std::string::npos) << phrase;
}

TEST(CommandNumbersInTheReadme, EveryNumberTheReadmeGivesAsACommandIsOne) {
    const std::string readme = ReadReadme();
    if (readme.empty()) GTEST_SKIP() << "no README beside the tests";
    std::vector<int> numbers;
    // The numbers of the --at bullet (four or five digits; a tick before a colon is no command) ...
    const std::string paragraph = AtParagraph(readme);
    const std::regex number("\\b(\\d{4,5})(?![\\d:])");
    for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), number), end; it != end; ++it) {
        numbers.push_back(std::stoi((*it)[1].str()));
    }
    // ... and of every example run anywhere in the README.
    const std::regex at("--at \\d+:(\\d+)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), at), end; it != end; ++it) {
        numbers.push_back(std::stoi((*it)[1].str()));
    }
    ASSERT_GE(numbers.size(), 10u) << "the README lost its command numbers";
    for (int command : numbers) EXPECT_TRUE(IsCommand(command)) << command;
}

// The families whose numbers are arithmetic in the code (a slot's box is the
// first box plus the slot, a live button the first plus its index) stay
// clear of each other.
TEST(CommandNumbers, TheFamiliesDoNotOverlap) {
    const std::vector<std::pair<int, int>> ranges = {
        {kIdTrackArm1, 4},        {kIdTrackDisplay1, 4},    {kIdTrackFocus1, 4},
        {kIdTrackEffects1, 4},    {kIdRotateAboutZero1, 4}, {kCmdRotateFromXPlus, 6},
        {kCmdRotateBothXMinus, 6}, {kCmdMoveFromXPlus, 6},   {kCmdMoveAtXPlus, 6},
        {kCmdLiveButtonFirst, kCmdLiveButtonLast - kCmdLiveButtonFirst + 1},
    };
    std::set<int> seen;
    for (const auto& [first, count] : ranges) {
        for (int i = first; i < first + count; ++i) EXPECT_TRUE(seen.insert(i).second) << i;
    }
    for (int single : std::vector<int>{kCmdLiveClose, kCmdLiveNextPage, kCmdLivePreviousPage, kCmdZoomIn, kCmdZoomOut}) {
        EXPECT_EQ(seen.count(single), 0u) << single;
    }
}

}  // namespace
}  // namespace vyr
