// The game's command line as a user types it: numbers that do not fit are refused with a clear
// message instead of wrapping, an empty data folder is refused, and a data folder that cannot be
// written is said once while the game still plays.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/AutomationClient.h"

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

// Runs the game with `args` (shell-quoted by the caller's table: plain words only), stdout and
// stderr together.
GameRun runGame(const std::string& args) {
    std::string cmd = testsupport::AutomationClient::gameBinary() + " " + args + " 2>&1";
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(CommandLineTest, NumbersThatDoNotFitAreRefusedNotWrapped) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--frames 2147483648", "--frames wants a whole number from 0 to 2147483647"},
        {"--frames -1", "--frames wants"},
        {"--frames 12abc", "--frames wants"},
        {"--frames ' 5'", "--frames wants"},
        {"--seed 99999999999999999999", "--seed wants a whole number"},
        {"--seed -3", "--seed wants"},
        {"--size 4294968576x720", "--size wants WxH"},
        {"--size 1280x720x3", "--size wants WxH"},
        {"--size 1280x", "--size wants WxH"},
        {"--automation 65536", "--automation wants a port number"},
        {"--data-dir ''", "--data-dir wants a folder"},
    };
    for (const auto& c : cases) {
        GameRun r = runGame(std::string("--headless ") + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(CommandLineTest, UnwritableDataFolderIsSaidOnceAndTheGameStillPlays) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("pp-not-a-folder-" + std::to_string(std::random_device{}()));
    {
        FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    GameRun r = runGame("--headless --frames 3 --first-scene EngineDemo --data-dir " + (file / "data").string());
    fs::remove(file);
    EXPECT_EQ(r.status, 0) << r.output;
    size_t at = r.output.find("cannot write to");
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot write to", at + 1), std::string::npos) << "said once\n" << r.output;
}
