/*
 * Tests ReplaceFile, which fills a temporary file through a writer callback, syncs it, puts it in
 * place of the target and syncs the folder. It also tests the pattern save, which takes the same
 * FileDurability hooks. The two Record functions below are those hooks, and they append to
 * g_synced so each test can check which syncs ran and in what order. SetUp writes "old" into the
 * target, so a failure test can check that the target kept its bytes and that no temporary file is
 * left.
 */
#include "core/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "abstract/abstract.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// What the durability calls saw, in order: "file" for a file synced, the
// folder's name for a folder. Function pointers carry no state, hence a global.
std::vector<std::string> g_synced;
// Setting this makes RecordFileSync report failure. It outlives every test, so SetUp and each loop
// case reset it.
bool g_fileSyncFails = false;

// The call is recorded before the outcome is reported, so a failed sync still shows as "file" in
// g_synced.
bool RecordFileSync(std::FILE*) {
    g_synced.emplace_back("file");
    return !g_fileSyncFails;
}
void RecordFolderSync(const std::string& folder) { g_synced.push_back(folder); }

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_synced.clear();
        g_fileSyncFails = false;
        test::WriteFileBytes(Target(), "old");
    }
    std::string Target() const { return home_.File("target.txt"); }
    std::string Temp() const { return Target() + ".tmp"; }
    // The writer always writes "new" and then returns writerSucceeds, so a false result means
    // ReplaceFile must discard bytes that really were written.
    ReplaceResult Replace(bool writerSucceeds) {
        return ReplaceFile(Target(), Temp(),
                           [writerSucceeds](std::FILE* file) {
                               std::fputs("new", file);
                               return writerSucceeds;
                           },
                           FileDurability{RecordFileSync, RecordFolderSync});
    }

    test::TempHome home_;
};

TEST_F(ReplaceFileTest, AWholeFileIsSyncedRenamedAndItsFolderSynced) {
    EXPECT_EQ(Replace(true), ReplaceResult::kReplaced);
    EXPECT_EQ(test::ReadFileBytes(Target()), "new");
    EXPECT_FALSE(fs::exists(Temp()));
    // The file sync must come before the folder sync, and the folder passed must be the target's
    // parent; another order or an extra sync fails here.
    EXPECT_EQ(g_synced, (std::vector<std::string>{"file", home_.Path().string()}));
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileAndNoTemporaryOne) {
    // Each failure expects only the syncs made before it: none when the writer fails, and just the
    // file's when its sync fails; the folder is never synced.
    const struct {
        const char* what;
        bool writerSucceeds;
        bool syncFails;
        ReplaceResult result;
        std::vector<std::string> synced;
    } cases[] = {
        {"the writer failed", false, false, ReplaceResult::kWriteFailed, {}},
        {"the sync failed", true, true, ReplaceResult::kFlushFailed, {"file"}},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole loop, so the record and the flag are reset here for each
        // case.
        g_synced.clear();
        g_fileSyncFails = c.syncFails;
        EXPECT_EQ(Replace(c.writerSucceeds), c.result) << c.what;
        EXPECT_EQ(test::ReadFileBytes(Target()), "old") << c.what;
        EXPECT_FALSE(fs::exists(Temp())) << c.what;
        EXPECT_EQ(g_synced, c.synced) << c.what;
    }
}

TEST_F(ReplaceFileTest, ATemporaryFileThatCannotBeMadeIsReported) {
    // The temporary path lies in a folder that does not exist, so opening it fails before the
    // writer or any sync runs.
    EXPECT_EQ(ReplaceFile(Target(), home_.File("no-such-folder/x.tmp"), [](std::FILE*) { return true; },
                          FileDurability{RecordFileSync, RecordFolderSync}),
              ReplaceResult::kOpenFailed);
    EXPECT_EQ(test::ReadFileBytes(Target()), "old");
    EXPECT_TRUE(g_synced.empty());
}

// A saved pattern is as durable as the configuration file: a power cut right
// after SAVE must not lose it.
TEST_F(ReplaceFileTest, TheAbstractSaveSyncsTheFileAndItsFolder) {
    // The save returns to the working directory it found, so there must be one.
    std::error_code error;
    // The error_code overload keeps a missing working directory from throwing, and start is
    // restored at the end only if it was read.
    const fs::path start = fs::current_path(error);
    fs::current_path(home_.Path());
    Abstract pattern;
    const std::string path = home_.File("pattern.abs");
    ASSERT_EQ(pattern.WriteDefinitionFile(path, home_.Path().string(), false,
                                          FileDurability{RecordFileSync, RecordFolderSync}),
              1);
    EXPECT_EQ(g_synced, (std::vector<std::string>{"file", home_.Path().string()}));

    g_synced.clear();
    // With the file sync failing, the save returns 0 instead of 1, the folder is not synced, and a
    // log line names the path.
    g_fileSyncFails = true;
    EXPECT_EQ(pattern.WriteDefinitionFile(path, home_.Path().string(), false,
                                          FileDurability{RecordFileSync, RecordFolderSync}),
              0);
    EXPECT_EQ(g_synced, std::vector<std::string>{"file"});
    const std::vector<std::string> log = home_.LogLines();
    const std::string failure = "CAbstractControl::OnButtonAbsSave(): Can't write next entry to file " + path;
    EXPECT_NE(std::find(log.begin(), log.end(), failure), log.end());
    if (!error) fs::current_path(start, error);
}

}  // namespace
}  // namespace vyr
