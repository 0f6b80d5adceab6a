// The menus and the jigsaw on screens of every common shape, landscape and portrait: backdrops keep
// their pictures' proportions (cut to the screen, never stretched), and the jigsaw's tray and
// drawer run the whole height of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/base/GameData.h"
#include "game/games/jigsaw/PuzzleGameManager.h"
#include "game/scenes/ContentOldPosController.h"
#include "game/scenes/MainScene.h"
#include "tests/support/HeadlessEngine.h"

namespace {

struct Size {
    int w, h;
};
// In order 4:3, 16:9, 19.5:9, 21:9 and a portrait 9:16, so a backdrop has to be cut at the sides
// on some screens and at the top and bottom on others.
const Size kSizes[] = {{1024, 768}, {1280, 720}, {1560, 720}, {2520, 1080}, {720, 1280}};
const char* const kScenes[] = {"MainScene",         "SubZigsawPuzzleScene", "SubGetDirectionPuzzleScene",
                               "SubHideNSeekScene", "SubObjectPuzzleScene", "SubStickerPuzzleScene",
                               "GameScene"};

std::string label(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Clears the static state that outlives a scene, so that scroll positions and choices from the
// scene before do not shift this one. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void openScene(const char* scene) {
    GameData::reset();
    MainScene::contentsPos = MainScene::oldContentsPos = {0, 0, 0};
    ContentOldPosController::oldPos().clear();
    ASSERT_TRUE(eng::SceneManager::loadNow(scene));
}

}  // namespace

TEST(ScreenShapes, BackdropsAreCutToTheScreenNeverStretched) {
    // Matches a last path part that is "bg" alone or "bg_" with lowercase letters: "ui/bg" and
    // "ui/bg_main" match, "ui/bg2" and "ui/mybg" do not.
    const std::regex backdrop("(^|/)bg(_[a-z]+)?$");
    for (Size size : kSizes) {
        // One engine per size; each scene replaces the last, as the game's own loads do.
        testsupport::HeadlessEngine h{{.width = size.w, .height = size.h, .builtInAssets = true}};
        for (const char* scene : kScenes) {
            SCOPED_TRACE(std::string(scene) + " at " + label(size));
            openScene(scene);
            h.step(3);
            int seen = 0;
            for (auto* img : h.engine().world().findObjectsOfType<eng::Image>()) {
                if (!img->sprite || !std::regex_search(img->sprite->resourcePath(), backdrop)) continue;
                for (const eng::DrawItem& it : h.engine().lastDrawList().items()) {
                    if (it.owner != img || !it.texture) continue;
                    ++seen;
                    // The sides are measured between corners: 1 to 2 is the width, 0 to 1 the
                    // height. The uv differences below use the same corners, so each side is
                    // paired with the part of the texture it shows.
                    float w = std::hypot(it.quad[2].x - it.quad[1].x, it.quad[2].y - it.quad[1].y);
                    float hgt = std::hypot(it.quad[1].x - it.quad[0].x, it.quad[1].y - it.quad[0].y);
                    float uw = it.uv[2].x - it.uv[1].x, uh = it.uv[0].y - it.uv[1].y;
                    // Dividing a side by its share of the texture gives the size the whole picture
                    // would have on the screen. A 1024x768 picture cut to 1280x720 shows all its
                    // width and 0.75 of its height: 1280 / (720 / 0.75) = 1.333, the same as 1024
                    // / 768. Stretched, it would give 1280 / 720 = 1.778 and fail.
                    float shown = (w / uw) / (hgt / uh);
                    float picture = static_cast<float>(it.texture->width()) / it.texture->height();
                    EXPECT_NEAR(shown / picture, 1.0f, 0.01f) << img->sprite->resourcePath();
                    EXPECT_GE(w, static_cast<float>(size.w) - 1) << "covers the screen's width";
                    EXPECT_GE(hgt, static_cast<float>(size.h) - 1) << "covers the screen's height";
                }
            }
            // Without this count a scene whose backdrop is missing or renamed would pass, because
            // the checks above would never run.
            EXPECT_EQ(seen, 1) << "one backdrop drawn";
        }
    }
}

TEST(ScreenShapes, TheJigsawTrayAndDrawerRunTheWholeHeight) {
    for (Size size : kSizes) {
        SCOPED_TRACE(label(size));
        testsupport::HeadlessEngine h{{.width = size.w, .height = size.h, .builtInAssets = true}};
        openScene("GameScene");
        h.step(2);
        PuzzleGameManager* m = PuzzleGameManager::Instance;
        ASSERT_NE(m, nullptr);
        m->scrollShadow->setActive(true);  // the tray, shown while playing
        // The tray has just been switched on by hand, so a frame runs before its rectangle is
        // read.
        h.step();
        for (eng::SceneObject* o : {m->BgSelect, m->scrollShadow}) {
            auto r = h.engine().screenRectOf(o);
            std::string path = o->path();
            ASSERT_TRUE(r) << path;
            // Screen rectangles count y downwards from 0 at the top. The checks are one-sided, so
            // a panel may stand out past the edges but may not stop short of them.
            EXPECT_LE(r->y, 0) << path << " reaches the top";
            EXPECT_GE(r->y + r->h, static_cast<float>(size.h)) << path << " reaches the bottom";
            EXPECT_GE(r->x + r->w, static_cast<float>(size.w)) << path << " stands at the right edge";
        }
    }
}
