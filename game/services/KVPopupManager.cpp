/*
 * Keeps the open popups as a stack and ties the game's touch ban to it. A popup puts itself on the
 * stack and raises the ban in awake(); RemovePopup takes the topmost off, closes it and lifts the
 * ban once the stack is empty. A popup destroyed in another way removes itself through Forget.
 * Each popup also checks every frame whether it must hide beneath a parents' screen.
 */
#include "game/services/KVPopupManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "game/services/KVListDataManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/ParentalGate.h"

namespace Kestrova::Dev {

ENG_REGISTER_COMPONENT(KVPopupManager);

std::vector<eng::Weak<KVBasePopup>>& KVPopupManager::lstPopups() {
    static std::vector<eng::Weak<KVBasePopup>> list;
    return list;
}

void KVPopupManager::AddPopup(KVBasePopup* popup) { lstPopups().push_back(popup); }

bool KVPopupManager::RemovePopup() {
    auto& list = lstPopups();
    // Entries whose popup no longer exists are dropped on the way down: with a live popup below a
    // dead one, a single call removes both entries and closes the live one.
    while (!list.empty()) {
        KVBasePopup* top = list.back().get();
        list.pop_back();
        if (!top) continue;  // gone without closing
        top->ClosePopup();
        // However the last popup closes (its own button or the back key), the game is touchable again.
        if (list.empty()) Kestrova::Util::KVBaseFramework::isTouchBen = false;
        return true;
    }
    return false;
}

void KVPopupManager::Forget(KVBasePopup* popup) {
    // By id: the popup is already marked destroyed, so its Weak no longer resolves.
    std::erase_if(lstPopups(), [id = popup->id()](const eng::Weak<KVBasePopup>& w) { return w.id() == id; });
}

std::shared_ptr<eng::Template> KVPopupManager::LoadPopup(const std::string& popupType) {
    using Kestrova::Util::KVListDataManager;
    return Kestrova::Util::KVResourceLoader::Load<eng::Template>(
        KVListDataManager::GetResourceContentsPath(Kestrova::Util::ResourceTypes::PREFABS) + popupType);
}

void KVBasePopup::awake() {
    SettingPopupRes();
    SettingPopupInfo();
    Kestrova::Util::KVBaseFramework::isTouchBen = true;
    KVPopupManager::AddPopup(this);
}

// After a normal close RemovePopup has already popped the entry, and Forget then finds nothing to
// erase.
void KVBasePopup::onDestroy() { KVPopupManager::Forget(this); }

namespace {
// A static inside a function is built on first use, so screens can be added from static
// initialisers of other sources, whose order is not fixed.
std::vector<bool (*)()>& coveringScreens() {
    static std::vector<bool (*)()> screens;
    return screens;
}
}  // namespace

void KVBasePopup::AddCoveringScreen(bool (*isOpen)()) {
    auto& screens = coveringScreens();
    if (isOpen && std::find(screens.begin(), screens.end(), isOpen) == screens.end()) screens.push_back(isOpen);
}

bool KVBasePopup::CoveredByParentsScreens() {
    if (plat::ParentalGate::isOpen()) return true;
    return std::any_of(coveringScreens().begin(), coveringScreens().end(), [](bool (*isOpen)()) { return isOpen(); });
}

void KVBasePopup::lateUpdate() {
    const bool cover = CoveredByParentsScreens();
    // Work is done only when the state changes. Otherwise the second covered frame would save
    // alpha 0 as alphaBefore_, and the popup would stay invisible; as it is, a popup at 0.8 goes
    // to 0 and returns to 0.8.
    if (cover == hidden_) return;
    auto* group = object()->getComponent<eng::CanvasGroup>();
    if (!group) group = object()->addComponent<eng::CanvasGroup>();
    if (cover) {
        alphaBefore_ = group->alpha;
        group->alpha = 0;
    } else {
        group->alpha = alphaBefore_;
    }
    group->blocksRaycasts = !cover;
    hidden_ = cover;
}

void KVBasePopup::ClosePopup() {
    // Hidden at once, while the object itself lives on for half a second.
    object()->setActive(false);
    eng::SceneObject::destroy(object(), 0.5f);
}

void KVBasePopup::SendSignalClosePopup() { KVPopupManager::RemovePopup(); }

}  // namespace Kestrova::Dev
