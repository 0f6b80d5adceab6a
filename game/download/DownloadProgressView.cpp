/*
 * Shows download progress in a banner at the top of the screen. No pointer to the banner is
 * stored: each call looks it up in the current world, so a world that has gone leaves nothing
 * stale behind. show builds the banner on first use and hands the numbers to its component, while
 * hide only deactivates it, so the next show uses the same objects again.
 */
#include "game/download/DownloadProgressView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/Localization.h"

namespace Kestrova::Util {

namespace {

// Shared by the track and the fill, so that full progress covers the track exactly.
constexpr float kBarWidth = 420;

// Sits on the banner's root and holds the two children that change, together with the values last
// shown.
class DownloadBanner : public eng::Component {
    ENG_COMPONENT(DownloadBanner)
public:
    eng::Text* label = nullptr;
    eng::SceneObject* fill = nullptr;
    float progress = 0;
    // No computed percentage is -1, so the first call of set always writes the text.
    int index = -1, count = -1, percent = -1;

    void set(int i, int n, float p) {
        // clamp alone would let NaN through to the width; every non-finite value counts as 0,
        // infinity included.
        p = std::clamp(std::isfinite(p) ? p : 0.0f, 0.0f, 1.0f);
        progress = p;
        fill->setSizeDelta({kBarWidth * p, 18});
        // Rounded down, so 0.999 still reads 99% and 100% appears only at full progress.
        int pc = static_cast<int>(std::floor(p * 100));
        // The bar has already moved; the text is rebuilt only when one of its numbers changes, not
        // on every small step of progress.
        if (i == index && n == count && pc == percent) return;
        index = i;
        count = n;
        percent = pc;
        std::string text = Localization::GetTermTranslation("dlc_downloading");
        // The position, such as "2/5", is left out when there is only a single file.
        if (n > 1) text += "  " + std::to_string(i) + "/" + std::to_string(n);
        text += "  " + std::to_string(pc) + "%";
        label->language = Localization::CurrentLanguageCode();
        label->setText(text);
    }
};
ENG_REGISTER_COMPONENT(DownloadBanner);

DownloadBanner* find() {
    eng::World* w = eng::World::current();
    // A hidden banner has to be found as well, or show would build a second one beside it.
    return w ? w->findObjectOfType<DownloadBanner>(true) : nullptr;
}

eng::SceneObject* box(const char* name, eng::SceneObject* parent, eng::Vec2 anchor, eng::Vec2 pivot, eng::Vec2 pos,
                      eng::Vec2 size) {
    eng::SceneObject* o = eng::SceneObject::create(name, parent);
    eng::RectData& r = o->rect();
    // With both anchors at one point, sizeDelta is the box's own size; set relies on this when it
    // writes the fill's width.
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

DownloadBanner* create() {
    eng::World* w = eng::World::current();
    if (!w) return nullptr;
    eng::SceneObject* root = eng::SceneObject::create("DownloadProgress");
    // Keeps the banner through scene changes, so a download that spans them goes on showing in the
    // same one.
    root->dontDestroyOnLoad();
    root->setHasRect(true);
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->sortingOrder = 32600;  // under the system's dialogs and toasts
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    auto* group = root->addComponent<eng::CanvasGroup>();
    // The banner is for looking at only: touches are meant for the game beneath it.
    group->interactable = false;
    group->blocksRaycasts = false;

    // Anchor and pivot are both top centre, so the panel hangs 16 units below the screen's upper
    // edge.
    eng::SceneObject* panel = box("Panel", root, {0.5f, 1}, {0.5f, 1}, {0, -16}, {560, 104});
    auto* bg = panel->addComponent<eng::Image>();
    bg->sprite = eng::Resources::load<eng::Texture>("Images/ui/panel/toast");
    if (bg->sprite) {
        bg->type = eng::ImageType::Sliced;
        bg->slice = {84, 44, 48, 48};
    } else {
        // Without the picture a plain dark panel keeps the white text readable.
        bg->color = {0.12f, 0.16f, 0.28f, 0.92f};
    }
    bg->raycastTarget = false;

    // The panel's picture has a star at its left: text and bar keep clear of it.
    eng::SceneObject* textObj = box("Text", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {22, 16}, {440, 44});
    auto* label = textObj->addComponent<eng::Text>();
    label->fontSize = 24;
    label->color = {1, 1, 1, 1};
    label->alignment = eng::TextAnchor::MiddleCenter;
    label->bestFit = true;
    label->bestFitMinSize = 14;
    label->bestFitMaxSize = 24;
    label->raycastTarget = false;

    eng::SceneObject* track = box("Track", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {22, -22}, {kBarWidth, 18});
    auto* trackImage = track->addComponent<eng::Image>();
    trackImage->color = {1, 1, 1, 0.25f};
    trackImage->raycastTarget = false;
    // Anchored and pivoted at the track's left edge, so a growing width extends to the right only;
    // at 0.5 it is 210 units.
    eng::SceneObject* fill = box("Fill", track, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 18});
    auto* fillImage = fill->addComponent<eng::Image>();
    fillImage->color = {1.0f, 0.78f, 0.2f, 1};
    fillImage->raycastTarget = false;

    auto* banner = root->addComponent<DownloadBanner>();
    banner->label = label;
    banner->fill = fill;
    return banner;
}

}  // namespace

void DownloadProgressView::show(int index, int count, float progress) {
    DownloadBanner* b = find();
    if (!b) b = create();
    // Without a current world there is nowhere to draw, and the call does nothing.
    if (!b) return;
    b->object()->setActive(true);
    b->set(index, count, progress);
}

void DownloadProgressView::hide() {
    if (DownloadBanner* b = find()) b->object()->setActive(false);
}

bool DownloadProgressView::visible() {
    DownloadBanner* b = find();
    return b && b->object()->activeInHierarchy();
}

float DownloadProgressView::shownProgress() {
    DownloadBanner* b = find();
    // Hiding does not reset the value: the last progress stays readable until the next show, and 0
    // means there is no banner or no progress yet.
    return b ? b->progress : 0;
}

}  // namespace Kestrova::Util
