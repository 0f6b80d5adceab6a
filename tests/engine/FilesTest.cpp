/*
 * Checks reading, writing, listing and removing files, and the choice and permissions of the data
 * folder, against real folders on disk. Each FilesTest case works in a temporary folder of its
 * own, made before it and removed with its content after it. Outcomes are read from return values,
 * the captured log and the permission bits. The data folder path is set through static calls, so
 * the cases that change it set it back to empty before they end.
 */
#include "engine/data/Files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "engine/core/Log.h"
#include "tests/support/HeadlessEngine.h"

namespace fs = std::filesystem;
using eng::DataFolder;
using eng::Files;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so it needs a buffer it may change and
        // not a literal.
        std::string pattern = (fs::temp_directory_path() / "pp-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

int warnings(const eng::LogCapture& log) {
    int n = 0;
    for (auto& line : log.lines()) n += line.level != eng::LogLevel::Info;
    return n;
}

TEST_F(FilesTest, MissingPathsGiveSafeValuesQuietly) {
    eng::LogCapture log;
    fs::path missing = dir / "nope" / "file.txt";
    EXPECT_FALSE(Files::exists(missing));
    EXPECT_EQ(Files::length(missing), -1);
    EXPECT_FALSE(Files::readText(missing).has_value());
    EXPECT_FALSE(Files::readBytes(missing).has_value());
    EXPECT_TRUE(Files::list(dir / "nope").empty());
    // Nothing to remove counts as success.
    EXPECT_TRUE(Files::remove(missing));
    EXPECT_EQ(warnings(log), 0);
}

TEST_F(FilesTest, FolderIsNotReadAsAFile) {
    eng::LogCapture log;
    EXPECT_TRUE(Files::exists(dir));
    EXPECT_EQ(Files::length(dir), -1);
    EXPECT_FALSE(Files::readText(dir).has_value());
}

TEST_F(FilesTest, WriteAtomicRoundTripsAndLeavesNoTemporaries) {
    fs::path file = dir / "sub" / "deeper" / "data.bin";
    // Zeros at the start, in the middle and at the end would cut the data short if it were handled
    // as C text.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 0, 255, '\n', 0};
    ASSERT_TRUE(Files::writeAtomic(file, bytes));
    EXPECT_EQ(Files::readBytes(file), bytes);
    EXPECT_EQ(Files::length(file), 7);

    ASSERT_TRUE(Files::writeAtomic(file, std::string_view("replaced")));
    EXPECT_EQ(Files::readText(file), "replaced");
    // The listing shows hidden names too, so a temporary left by either write would appear here.
    EXPECT_EQ(Files::list(file.parent_path()), std::vector<std::string>{"data.bin"});

    // An empty write still leaves a file: readText gives "" and not the empty optional of a
    // missing path.
    ASSERT_TRUE(Files::writeAtomic(file, std::string_view()));
    EXPECT_EQ(Files::readText(file), "");
}

TEST_F(FilesTest, FailedWriteIsLoggedAndKeepsNothingHalfWritten) {
    ASSERT_TRUE(Files::writeAtomic(dir / "plain", std::string_view("x")));
    eng::LogCapture log;
    // The parent "folder" is a file.
    EXPECT_FALSE(Files::writeAtomic(dir / "plain" / "child", std::string_view("y")));
    // The target is a non-empty folder: the rename fails after the temporary was written.
    ASSERT_TRUE(Files::createFolders(dir / "folder" / "inner"));
    EXPECT_FALSE(Files::writeAtomic(dir / "folder", std::string_view("z")));
    EXPECT_GE(warnings(log), 2);
    EXPECT_EQ(Files::list(dir), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(Files::readText(dir / "plain"), "x");
}

TEST_F(FilesTest, ListRemoveAndStaleTemporaries) {
    ASSERT_TRUE(Files::writeAtomic(dir / "b.json", std::string_view("1")));
    ASSERT_TRUE(Files::writeAtomic(dir / "a.json", std::string_view("2")));
    ASSERT_TRUE(Files::writeAtomic(dir / ".b.json.tmp-123-4", std::string_view("half")));
    ASSERT_TRUE(Files::writeAtomic(dir / ".a.json.tmp-9-9", std::string_view("other")));
    // Only temporaries of the named target go: .b.json.tmp-123-4 matches b.json, while the one of
    // a.json stays.
    Files::removeStaleTemporaries(dir / "b.json");
    // Sorted by name, not by the order of writing: the dot comes before the letters.
    EXPECT_EQ(Files::list(dir), (std::vector<std::string>{".a.json.tmp-9-9", "a.json", "b.json"}));

    EXPECT_TRUE(Files::remove(dir / "a.json"));
    EXPECT_FALSE(Files::exists(dir / "a.json"));
    ASSERT_TRUE(Files::createFolders(dir / "full"));
    ASSERT_TRUE(Files::writeAtomic(dir / "full" / "x", std::string_view("x")));
    eng::LogCapture log;
    EXPECT_FALSE(Files::remove(dir / "full"));  // never recursive
    EXPECT_TRUE(Files::exists(dir / "full" / "x"));
}

// The first absolute path wins, in the order xdg, home, account; null, empty and relative values
// are passed over. So (null, "relative", "/acct") ends under the account's .local/share, while an
// xdg path is used without that part. With none usable the result is an empty path.
TEST(DataFolderTest, DefaultFollowsTheDesktopRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* account;
        fs::path expected;
    } cases[] = {
        {"/xdg/data", "/home/kid", "/acct", "/xdg/data/puzzle-parade"},
        {"relative/ignored", "/home/kid", "/acct", "/home/kid/.local/share/puzzle-parade"},
        {"", "/home/kid", nullptr, "/home/kid/.local/share/puzzle-parade"},
        {nullptr, "/home/kid", nullptr, "/home/kid/.local/share/puzzle-parade"},
        {nullptr, nullptr, "/acct", "/acct/.local/share/puzzle-parade"},
        {nullptr, "", "/acct", "/acct/.local/share/puzzle-parade"},
        {nullptr, "relative", "/acct", "/acct/.local/share/puzzle-parade"},
        {nullptr, nullptr, nullptr, ""},
        {"rel", "rel", "rel", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataFolder::defaultPath(c.xdg, c.home, c.account), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

int modeOf(const fs::path& p) {
    struct stat st {};
    // lstat looks at a link itself, not at its target. The mask keeps the nine permission bits, so
    // 0100600 gives 0600; the -1 of a failure equals no mode.
    return ::lstat(p.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST_F(FilesTest, DataIsForItsUserAlone) {
    // New folders and files: another local user can neither list nor read them.
    fs::path folder = dir / "data" / "puzzle-parade";
    ASSERT_TRUE(Files::writeAtomic(folder / "my_app_data" / "install.json", "{}"));
    EXPECT_EQ(modeOf(dir / "data"), 0700);
    EXPECT_EQ(modeOf(folder / "my_app_data"), 0700);
    EXPECT_EQ(modeOf(folder / "my_app_data" / "install.json"), 0600);

    // A folder an older version left open is mended; a link inside is neither changed nor followed.
    fs::path outside = dir / "outside.txt";
    // Opened to 0644 below, so that a followed link would show: this file would then come out as
    // 0600.
    ASSERT_TRUE(Files::writeAtomic(outside, "x"));
    ::chmod(outside.c_str(), 0644);
    fs::create_symlink(outside, folder / "link");
    for (const fs::path& p : {folder, folder / "my_app_data"}) ::chmod(p.c_str(), 0755);
    ::chmod((folder / "my_app_data" / "install.json").c_str(), 0644);
    // Folders and files get different modes: 0755 becomes 0700, since a folder needs its execute
    // bit to be entered, and 0644 becomes 0600.
    DataFolder::keepPrivate(folder);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(folder / "my_app_data"), 0700);
    EXPECT_EQ(modeOf(folder / "my_app_data" / "install.json"), 0600);
    EXPECT_EQ(modeOf(outside), 0644);
}

TEST_F(FilesTest, EngineStartMendsAnOpenDataFolder) {
    fs::path folder = dir / "old";
    ASSERT_TRUE(Files::writeAtomic(folder / "prefs.json", "{}"));
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder / "prefs.json").c_str(), 0644);
    {
        // The constructor alone must mend the modes: no frame is stepped before they are checked.
        testsupport::HeadlessEngine engine(testsupport::HeadlessOptions{.dataDir = folder});
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(folder / "prefs.json"), 0600);
    }
    // Set back once the engine is gone, so later cases do not see a folder that TearDown deletes.
    DataFolder::setPath({});
}

TEST_F(FilesTest, DataFolderIsCreatedOnFirstUse) {
    fs::path folder = dir / "data" / "puzzle-parade";
    // Neither level of this folder exists yet, so the parent has to be made too.
    DataFolder::setPath(folder);
    EXPECT_EQ(DataFolder::path(), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    DataFolder::setPath({});
}

}  // namespace
