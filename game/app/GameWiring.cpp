// Where a lower floor of the game has to tell or ask something that an upper floor answers, the
// lower floor declares the hook and this file connects the answer, once for the whole process and
// from static initialisers, so every program that links the game (the game, its tests, the
// benchmarks) is wired the same way without a start-up step. Hooks that live for one run, or that
// a feature wires when it starts, are added by that feature instead.
#include "engine/core/World.h"
#include "game/info/DropdownContentsLanguage.h"
#include "game/parents/ParentsPage.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVPopupManager.h"

namespace {

// The information popup's language list: the main menu under it shows its title in the new
// language at once.
void refreshMainMenu() {
    if (auto* world = eng::World::current())
        if (auto* menu = world->findObjectOfType<MainScene>()) menu->SettingLanguage();
}

[[maybe_unused]] const bool kWired = [] {
    Kestrova::Util::DropdownContentsLanguage::onLanguageChosen.add(refreshMainMenu);
    // The parents' page sits above the popups: they hide while it is open.
    Kestrova::Dev::KVBasePopup::AddCoveringScreen(&game::parents::ParentsPage::IsOpen);
    return true;
}();

}  // namespace
