// Where the game finds its resources: an explicit list, the installed share folder beside the
// binary, or the build tree, in that order.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/data/AssetRoots.h"

namespace fs = std::filesystem;

namespace {
// Everything hangs off `top`, a randomly numbered temp folder, so `top` must stay declared first:
// the other paths are built from it. The build tree exists before each test, the share folder does
// not, and no file is ever made at `exe`, so the lookup has only its path to go by.
struct AssetRootsTest : ::testing::Test {
    fs::path top = fs::temp_directory_path() / ("pp-assetroots-" + std::to_string(std::random_device{}()));
    fs::path exe = top / "prefix/bin/puzzle-parade";
    fs::path share = top / "prefix/share/puzzle-parade";
    std::vector<fs::path> tree{top / "src/assets", top / "build/assets"};
    void SetUp() override {
        for (auto& p : tree) fs::create_directories(p);
        fs::create_directories(exe.parent_path());
    }
    void TearDown() override { fs::remove_all(top); }
};
}  // namespace

TEST_F(AssetRootsTest, InstalledShareFolderComesBeforeTheBuildTree) {
    EXPECT_EQ(eng::AssetRoots::find("", exe, tree).roots, tree) << "nothing installed yet";
    fs::create_directories(share / "assets");
    EXPECT_EQ(eng::AssetRoots::find("", exe, tree).roots, tree) << "half an install is no install";
    fs::create_directories(share / "generated");
    auto found = eng::AssetRoots::find("", exe, tree);
    EXPECT_EQ(found.roots, (std::vector<fs::path>{share / "assets", share / "generated"}));
}

TEST_F(AssetRootsTest, ExplicitListWinsAndEveryFolderMustExist) {
    fs::create_directories(share / "assets");
    fs::create_directories(share / "generated");
    // The doubled colon leaves an empty entry, which is skipped. The reversed order shows that the
    // result follows the list and not `tree`.
    std::string list = tree[1].string() + "::" + tree[0].string();
    EXPECT_EQ(eng::AssetRoots::find(list, exe, tree).roots, (std::vector<fs::path>{tree[1], tree[0]}));
    // One absent folder empties the whole result, with no fallback to the build tree.
    auto bad = eng::AssetRoots::find(tree[0].string() + ":" + (top / "nope").string(), exe, tree);
    EXPECT_TRUE(bad.roots.empty());
    EXPECT_NE(bad.error.find("nope"), std::string::npos);
    // A list of separators alone still counts as explicit, unlike "".
    EXPECT_TRUE(eng::AssetRoots::find(":", exe, tree).roots.empty());
}

TEST_F(AssetRootsTest, NothingFoundNamesEveryPlaceLookedAt) {
    // Losing one of the two tree folders is enough to rule out the tree.
    fs::remove_all(tree[1]);
    auto none = eng::AssetRoots::find("", exe, tree);
    EXPECT_TRUE(none.roots.empty());
    EXPECT_NE(none.error.find(share.string()), std::string::npos);
    EXPECT_NE(none.error.find(tree[1].string()), std::string::npos);
}
