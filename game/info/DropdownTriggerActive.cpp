/*
 * Makes room around the rows of a dropdown's list and tells the information popup when the list
 * appears and goes, so that it can switch its arrow. awake() must run first, since it finds the
 * popup the other two methods use.
 */
#include "game/info/DropdownTriggerActive.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/info/KVTBIDInfoPopup.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(DropdownTriggerActive);

void DropdownTriggerActive::awake() {
    // With an inset of 5, the content becomes 10 narrower and its y drops by 5, while the list
    // itself grows 10 taller to make up for the margins.
    if (eng::SceneObject* content = object()->find("Content")) {
        content->rect().sizeDelta.x -= 2 * kRowInset;
        content->rect().anchoredPosition.y -= kRowInset;
        object()->rect().sizeDelta.y += 2 * kRowInset;
    }
    auto* world = eng::World::current();
    infoPopup = world ? world->findObjectOfType<Kestrova::TBID::KVTBIDInfoPopup>() : nullptr;
    if (!infoPopup) eng::Log::warning("DropdownTriggerActive " + object()->path() + ": no information popup open");
}

void DropdownTriggerActive::onEnable() {
    if (auto* popup = infoPopup.get()) popup->ChangeDropdownArrowStatus(true);
}

void DropdownTriggerActive::onDestroy() {
    // Tied to destruction, so merely disabling the list does not turn the arrow back.
    if (auto* popup = infoPopup.get()) popup->ChangeDropdownArrowStatus(false);
}

}  // namespace Kestrova::Util
