// A scroll view whose content is sized by its layout: the edges see this frame's size, so a content
// placed far along its strip on creation (a remembered scroll position) stays there.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

TEST(UiScrollLayoutTest, AContentSizedByItsFitterIsNotPulledBackInItsFirstFrames) {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = SceneObject::create("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* view = SceneObject::create("Scroll View", canvas);
    view->rect().sizeDelta = {400, 300};
    view->addComponent<Image>();
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->vertical = false;
    SceneObject* content = SceneObject::create("Content", view);
    RectData& r = content->rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 1};
    r.pivot = {0, 0.5f};
    r.sizeDelta = {200, 0};  // what a file says before the fitter has run
    content->addComponent<HorizontalLayoutGroup>()->spacing = 10;
    content->addComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) SceneObject::create("Card", content)->rect().sizeDelta = {190, 200};
    scroll->content = content;
    content->setAnchoredPosition({-1500, 0});  // within the 1990-unit strip's range (-1590..0)
    h.step(3);
    EXPECT_NEAR(content->rectSize().x, 1990, 0.01f);
    EXPECT_NEAR(content->anchoredPosition().x, -1500, 0.01f);
    content->setAnchoredPosition({-1800, 0});  // past the end: springs back to it
    h.step(60);
    EXPECT_NEAR(content->anchoredPosition().x, -1590, 0.5f);
}
