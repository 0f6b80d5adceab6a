/*
 * Builds the permission notice when its object awakes and leads on to the main scene. awake()
 * turns the app settings into two bit masks, SettingPermission() fills one list box from each, and
 * OnClickConfirm() restarts the clock, starts the scene load and removes the notice. Two early
 * exits skip the building: a key already saved, and both masks empty. The setting arrays and
 * PermissionImageNames() share one row order, so a change to one has to be made in the others.
 */
#include "game/permission/KVPermissionNotice.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Preferences.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/host/KVSceneController.h"
#include "game/services/KVResourceLoader.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVPermissionNotice);

namespace {

// The first object named `name` below `root`, depth first (inactive ones included).
eng::SceneObject* descendant(eng::SceneObject* root, const std::string& name) {
    // A child's whole subtree is searched before its next sibling; the root's own name is not
    // tested.
    for (eng::SceneObject* c : root->children()) {
        if (c->name() == name) return c;
        if (eng::SceneObject* d = descendant(c, name)) return d;
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string>& KVPermissionNotice::PermissionImageNames() {
    static const std::vector<std::string> names = {"kvpermission_internet", "kvpermission_network_state",
                                                   "kvpermission_camera", "kvpermission_record",
                                                   "kvpermission_write_external"};
    return names;
}

void KVPermissionNotice::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("sourceObj", sourceObj)
        .field("contents", contents)
        .field("requiredList", requiredList)
        .field("optionalList", optionalList)
        .field("noticeImage", noticeImage)
        .field("noticeText", noticeText)
        .field("button", button);
}

void KVPermissionNotice::awake() {
    auto& prefs = eng::Preferences::shared();
    if (prefs.getInt(kPermissionNoticeKey, 0) != 0) {
        OnClickConfirm();
        return;
    }
    // The comparison is strict, so a square screen is treated as portrait and gets 0.38.
    if (auto* scaler = object()->getComponent<eng::CanvasScaler>())
        scaler->matchWidthOrHeight = eng::Screen::width() > eng::Screen::height() ? 1.0f : 0.38f;
    if (button) button->onClick.set([this] { OnClickConfirm(); });

    auto& s = EngineEditor::KVSettingAppInfomation::Instance();
    // The position in these arrays is the bit number in the masks and the index of the picture
    // name.
    const bool required[kRowCount] = {s.RequireInternet, s.RequireNetworkState, s.RequireCamera, s.RequireRecord,
                                      s.RequireWriteExternal};
    const bool optional[kRowCount] = {s.OptionalInternet, s.OptionalNetworkState, s.OptionalCamera, s.OptionalRecord,
                                      s.OptionalWriteExternal};
    nRequire = nOptional = 0;
    for (int i = 0; i < kRowCount; ++i) {
        // Internet and camera required, for example, give 1 | 4 = 5.
        if (required[i]) nRequire |= 1 << i;
        if (optional[i]) nOptional |= 1 << i;
    }
    // This exit comes before the clock is stopped, so there is nothing to restart. The key is not
    // saved either, so a later notice looks at the settings afresh.
    if (nRequire == 0 && nOptional == 0) {
        eng::SceneObject::destroy(object());
        eng::SceneManager::loadScene("MainScene");
        return;
    }
    if (nOptional == 0) {
        for (const char* name : {"Optional_title", "Optional_desc", "Optional_offset"})
            if (eng::SceneObject* o = descendant(object(), name)) o->setActive(false);
    }
    // Has to be filled before the lists are built: the row loop also ends at this list's size, and
    // an empty one would give no rows.
    lstPermissionImage = PermissionImageNames();
    eng::Time::setTimeScale(0);
    SettingPermission(requiredList, nRequire);
    // The count starts again between the lists, so after awake() it holds the optional rows alone.
    nPermissionCount = 0;
    SettingPermission(optionalList, nOptional);
    if (noticeImage) noticeImage->setActive(true);
    if (noticeText) noticeText->object()->setActive(false);
    // Half a centimetre on this screen, so a finger's wobble scrolls nothing. The notice's own
    // event system when the scene has one by that name, else the one that dispatches.
    eng::World* w = eng::World::current();
    eng::SceneObject* named = w ? w->find(kEventSystemName) : nullptr;
    eng::EventSystem* system = named ? named->getComponent<eng::EventSystem>() : eng::EventSystem::current();
    // Half a centimetre is 0.5 / 2.54 inch; at 320 dpi that is 62.99, cut to 62 pixels.
    if (system) system->dragThreshold = std::trunc(eng::Screen::dpi() * 0.5f / 2.54f);
}

void KVPermissionNotice::SettingPermission(eng::SceneObject* root, int mask) {
    if (!root) {
        eng::Log::warning("KVPermissionNotice: a list box is not set in the notice's template");
        return;
    }
    // A mask of 5 has two rows and ends at 30 + 2 * 221 = 472. An empty mask still leaves the
    // padding of 30.
    float height = kListPadding;
    for (int i = 0; i < kRowCount && i < static_cast<int>(lstPermissionImage.size()); ++i) {
        if ((mask & (1 << i)) == 0) continue;
        eng::SceneObject* row = eng::SceneObject::create(lstPermissionImage[static_cast<size_t>(i)], root);
        row->setHasRect(true);
        auto* image = row->addComponent<eng::Image>();
        image->raycastTarget = false;
        image->sprite = KVResourceLoader::Load<eng::Texture>(kImageFolder + lstPermissionImage[static_cast<size_t>(i)]);
        // A picture that is missing keeps its row: the list's layout does not depend on the art.
        if (image->sprite)
            image->setNativeSize();
        else
            row->setRectSize({root->rectSize().x, kRowHeight});
        row->setLocalScale({1, 1, 1});
        ++nPermissionCount;
        height += kRowHeight;
    }
    root->setRectSize({root->rectSize().x, height});
    // The height is added to what the content already has, so each list may be built only once per
    // notice; a second call would add its rows and its height again.
    if (contents) contents->setRectSize({contents->rectSize().x, contents->rectSize().y + height});
}

void KVPermissionNotice::OnClickConfirm() {
    // A second click that arrives before the object is gone must not start the scene load again.
    if (confirmed_) return;
    confirmed_ = true;
    eng::Time::setTimeScale(1);
    KVSceneController::LoadingScene("MainScene");
    auto& prefs = eng::Preferences::shared();
    prefs.setInt(kPermissionNoticeKey, 1);
    prefs.save();
    eng::SceneObject::destroy(object());
}

}  // namespace Kestrova::Util
