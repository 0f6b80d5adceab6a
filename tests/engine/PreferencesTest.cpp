/*
 * Checks the Preferences store against real files in temporary folders: typed values, deletes,
 * reloads, damaged input and a writer killed while saving. Tests mostly change one store, save it,
 * and build a second one on the same path, because only a fresh load shows what reached the disk.
 * Loading happens in the constructor, so a LogCapture that checks load messages has to exist
 * before the store does.
 */
#include "engine/data/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/data/Files.h"

namespace fs = std::filesystem;
using eng::Files;
using eng::Preferences;

namespace {

// Each test gets its own new folder, so files set aside by one test can't be counted by another.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so the pattern must be a writable
        // string; afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "pp-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only the path is set here; the file does not exist until a test writes it.
        file = dir / Preferences::kFileName;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Matches by prefix because the rest of a set-aside name varies. The results are bare names,
    // so callers join them to dir.
    std::vector<std::string> corruptCopies() const {
        std::vector<std::string> out;
        for (auto& name : Files::list(dir))
            if (name.rfind("prefs.json.corrupt-", 0) == 0) out.push_back(name);
        return out;
    }
    fs::path dir;
    fs::path file;
};

TEST_F(PreferencesTest, ValuesRoundTripThroughTheFile) {
    {
        Preferences p(file);
        p.setInt("stars", 42);
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating that literal would give a wider type.
        p.setInt("min", -2147483647 - 1);
        p.setFloat("volume", 0.1f);
        // A quote, a newline and a multi-byte UTF-8 character all have to survive JSON escaping.
        p.setString("name", "Ha\"nna \xE3\x81\x82\n");
        p.setString("empty", "");
        ASSERT_TRUE(p.save());
    }
    Preferences p(file);
    EXPECT_EQ(p.getInt("stars"), 42);
    EXPECT_EQ(p.getInt("min"), -2147483647 - 1);
    EXPECT_EQ(p.getFloat("volume"), 0.1f);  // exact, not merely close
    EXPECT_EQ(p.getString("name"), "Ha\"nna \xE3\x81\x82\n");
    EXPECT_TRUE(p.hasKey("empty"));
    EXPECT_EQ(p.getString("missing", "dflt"), "dflt");
    EXPECT_EQ(p.getInt("missing", 7), 7);
}

TEST_F(PreferencesTest, AKeyHoldsOneTypeAtATime) {
    Preferences p(file);
    p.setInt("k", 3);
    p.setFloat("k", 2.5f);
    // A getter of another type gives its default instead of converting, so the 2.5 is not read
    // back as 2.
    EXPECT_EQ(p.getInt("k", -1), -1);
    EXPECT_EQ(p.getString("k", "d"), "d");
    EXPECT_EQ(p.getFloat("k"), 2.5f);
    p.setString("k", "s");
    ASSERT_TRUE(p.save());

    Preferences reloaded(file);
    // Were the old float entry still written beside the string, this would give 2.5 instead of the
    // default.
    EXPECT_EQ(reloaded.getFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(reloaded.getString("k"), "s");
}

TEST_F(PreferencesTest, DeletesAndUnsavedChangesStayInMemory) {
    Preferences p(file);
    p.setInt("a", 1);
    p.setInt("b", 2);
    ASSERT_TRUE(p.save());
    // From here on memory and file differ: a and b are on disk, b and c in memory.
    p.deleteKey("a");
    p.setInt("c", 3);
    EXPECT_FALSE(p.hasKey("a"));
    EXPECT_TRUE(p.hasKey("b"));
    {
        Preferences other(file);  // the file still has the saved state
        EXPECT_TRUE(other.hasKey("a"));
        EXPECT_FALSE(other.hasKey("c"));
    }
    fs::remove(file);
    EXPECT_EQ(p.getInt("b"), 2);  // reads never touch the disk

    p.deleteAll();
    EXPECT_FALSE(p.hasKey("b"));
    ASSERT_TRUE(p.save());
    Preferences empty(file);
    EXPECT_FALSE(empty.hasKey("b"));
    EXPECT_FALSE(empty.hasKey("c"));
}

// A file that is not a JSON object at all is set aside whole; one with bad values inside keeps
// its sound keys (PreferencesRobustnessTest).
TEST_F(PreferencesTest, CorruptFileIsSetAsideNotLost) {
    // The array and the quoted string are valid JSON, but their top level is not an object, so
    // they count as corrupt too.
    const char* cases[] = {
        "", "{\"int\": {\"a\": 1", "[1, 2, 3]", "\"just a string\"", "\xff\xfe garbage",
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        // Clears the previous case's copy, so the count of one below belongs to this case alone.
        for (auto& name : corruptCopies()) fs::remove(dir / name);
        ASSERT_TRUE(Files::writeAtomic(file, std::string_view(content)));
        eng::LogCapture log;
        Preferences p(file);
        EXPECT_FALSE(p.hasKey("a"));
        EXPECT_TRUE(log.contains("corrupt"));
        EXPECT_FALSE(Files::exists(file));
        auto copies = corruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        // The copy must hold the original bytes unchanged, so nothing the user had is lost.
        EXPECT_EQ(Files::readText(dir / copies[0]), content);

        p.setInt("fresh", 1);  // the store works normally afterwards
        ASSERT_TRUE(p.save());
        EXPECT_EQ(Preferences(file).getInt("fresh"), 1);
        fs::remove(file);
    }
}

TEST_F(PreferencesTest, InMemoryStoreSavesNowhereAndSaysSoOnce) {
    eng::LogCapture log;
    Preferences p;
    p.setInt("a", 1);
    EXPECT_FALSE(p.save());
    EXPECT_FALSE(p.save());
    EXPECT_EQ(p.getInt("a"), 1);
    EXPECT_EQ(log.count("no data folder"), 1);
}

TEST_F(PreferencesTest, SharedStoreOpensTheDataFolder) {
    {
        Preferences seed(file);
        seed.setString("lang", "ko");
        ASSERT_TRUE(seed.save());
    }
    // Takes the folder, not the file; the store adds the file name itself and so finds what seed
    // wrote.
    Preferences::openShared(dir);
    EXPECT_EQ(Preferences::shared().file(), file);
    EXPECT_EQ(Preferences::shared().getString("lang"), "ko");
    Preferences::shared().setInt("launches", 3);
    ASSERT_TRUE(Preferences::shared().save());
    EXPECT_EQ(Preferences(file).getInt("launches"), 3);
}

// A child saves in a loop and is killed at random moments: the file must always hold one
// complete save, never a mix or a broken file.
TEST_F(PreferencesTest, SurvivesAKillDuringSave) {
    // At 3 MiB a save lasts long enough for a kill to land inside it. Each string repeats a single
    // letter, so a mix of two saves equals neither.
    const std::string a(3 << 20, 'a');
    const std::string b(3 << 20, 'b');
    // Set up before forking so the child starts saving at once instead of loading first.
    Preferences writer(file);
    writer.setString("v", a);
    ASSERT_TRUE(writer.save());
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 80000);  // a save takes some tens of ms
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never leaves this loop, so it can't return into the test runner; only the
            // SIGKILL ends it.
            for (unsigned i = 0;; ++i) {
                // Round 0 of the loop writes b, which differs from the a that writer saved before
                // the fork.
                writer.setString("v", i % 2 ? a : b);
                writer.setInt("round", static_cast<int>(i));
                writer.save();
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting for the child's end ensures nothing is still writing when the folder is
        // examined.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        eng::LogCapture log;
        Preferences check(file);
        EXPECT_FALSE(log.contains("corrupt"));
        std::string v = check.getString("v");
        ASSERT_TRUE(v == a || v == b) << "value of " << v.size() << " bytes";
        // Listed after the new store has loaded; by then no leftover of the interrupted save may
        // remain.
        EXPECT_EQ(Files::list(dir), std::vector<std::string>{"prefs.json"});
    }
}

}  // namespace

TEST(PreferencesRobustnessTest, SoundKeysSurviveBadNeighboursAndOnlyNonJsonIsSetAside) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pp-prefs-robust-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;
        // True when the whole file is moved away, false when it stays and only its bad parts are
        // dropped.
        bool setAside;
    } cases[] = {
        {"wrong type beside good", R"({"version":1,"int":{"good":3,"bad":"x"},"string":{"s":"kept"}})", false},
        {"extra section", R"({"version":1,"int":{"good":3},"extra":{"q":1},"string":{"s":"kept"}})", false},
        {"newer format", R"({"version":7,"int":{"good":3},"string":{"s":"kept"}})", false},
        {"huge float", R"({"version":1,"int":{"good":3},"float":{"f":1e300},"string":{"s":"kept"}})", false},
        {"int out of range", R"({"version":1,"int":{"good":3,"big":99999999999},"string":{"s":"kept"}})", false},
        {"section not an object", R"({"version":1,"int":{"good":3},"float":[1,2],"string":{"s":"kept"}})", false},
        {"whole number as float", R"({"int":{"good":3,"big":1e20},"string":{"s":"kept","f":5}})", false},
        {"unknown section only", R"({"int":{"good":3},"colour":{"c":1},"string":{"s":"kept"}})", false},
        {"not JSON", R"({"version":1,"int":{"good":3)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Files::writeAtomic(dir / "prefs.json", c.text);
        eng::Preferences p(dir / "prefs.json");
        EXPECT_EQ(p.getInt("good", -1), c.setAside ? -1 : 3);
        EXPECT_EQ(p.getString("s", ""), c.setAside ? "" : "kept");
        // Values that don't fit are dropped, not clamped: 1e300 exceeds a float, and 99999999999
        // exceeds the int limit of 2147483647. The number 5 under "string" is not turned into text
        // either.
        EXPECT_FALSE(p.hasKey("f"));
        EXPECT_FALSE(p.hasKey("big"));
        EXPECT_EQ(eng::Files::exists(dir / "prefs.json"), !c.setAside);
        // Has to come before the save below, which writes a new prefs.json beside a set-aside copy
        // and would make two entries.
        EXPECT_EQ(eng::Files::list(dir).size(), 1u) << "the file itself, or its set-aside copy";
        // What was kept round-trips: the saved file loads whole.
        ASSERT_TRUE(p.save());
        eng::Preferences again(dir / "prefs.json");
        EXPECT_EQ(again.getInt("good", -1), c.setAside ? -1 : 3);
    }
    fs::remove_all(dir);
}

TEST(PreferencesRobustnessTest, SpecialHugeFilesAreNeverReadAndOnlyTheLastCopiesAreKept) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pp-prefs-special-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // A FIFO in place of the file: refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0600), 0);
    {
        eng::LogCapture log;
        eng::Preferences p(dir / "prefs.json");
        EXPECT_FALSE(p.hasKey("anything"));
        EXPECT_TRUE(log.contains("not a regular file"));
    }
    fs::remove(dir / "prefs.json");
    // A file past the cap is set aside unread; only the newest three set-aside copies stay.
    for (int i = 0; i < 5; ++i) {
        // One byte over the cap is the smallest size that must be refused.
        eng::Files::writeAtomic(dir / "prefs.json", std::string(eng::Preferences::kMaxFileBytes + 1, ' '));
        eng::Preferences p(dir / "prefs.json");
        EXPECT_FALSE(eng::Files::exists(dir / "prefs.json"));
    }
    // Five files were set aside and nothing was saved, so three entries mean two copies were
    // removed. It also shows that copies made in quick succession get different names.
    EXPECT_EQ(eng::Files::list(dir).size(), 3u);
    fs::remove_all(dir);
}
