// The resource index read ahead on another thread (start-up) answers as one read at the first
// lookup, and never answers for roots or files that changed after it began.
#include <gtest/gtest.h>

#include "engine/resources/Resources.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

TEST(ResourcesIndexTest, AnIndexReadAheadAnswersForTheRootsAndFilesOfTheLookup) {
    testsupport::TempDir a, b;
    a.write("Images/a/one.png", "x");
    a.write("Data/shared.json", "{}");
    b.write("Data/shared.json", "{}");
    b.write("Images/b/two.png", "x");
    auto saved = Resources::roots();

    Resources::setRoots({a.path(), b.path()});
    Resources::indexAhead();
    Resources::indexAhead();  // once is enough; a second call while it runs changes nothing
    EXPECT_EQ(Resources::findFile("Images/a/one", {".png"}), a.path() / "Images/a/one.png");
    EXPECT_EQ(Resources::findFile("Data/shared", {".json"}), a.path() / "Data/shared.json") << "root order kept";
    EXPECT_TRUE(Resources::exists("Images/b")) << "folders too";

    // New roots while an index is being read: the lookup reads theirs, not the old one.
    Resources::setRoots({a.path()});
    Resources::indexAhead();
    Resources::setRoots({b.path()});
    EXPECT_FALSE(Resources::findFile("Images/a/one", {".png"}));
    EXPECT_EQ(Resources::findFile("Images/b/two", {".png"}), b.path() / "Images/b/two.png");

    // A file added while an index is being read, then a rescan: the file is found.
    Resources::rescan();
    Resources::indexAhead();
    b.write("Images/b/three.png", "x");
    Resources::rescan();
    EXPECT_TRUE(Resources::findFile("Images/b/three", {".png"}));

    Resources::setRoots(saved);
}
