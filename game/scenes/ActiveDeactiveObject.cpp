/*
 * Switches the wired target on or off, with a call to ResumeAnim::RestoreAnim on the hiding path
 * only.
 */
#include "game/scenes/ActiveDeactiveObject.h"

#include "engine/core/Assert.h"
#include "game/scenes/ResumeAnim.h"

ENG_REGISTER_COMPONENT(ActiveDeactiveObject);

void ActiveDeactiveObject::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("target", target);
}

void ActiveDeactiveObject::UpdateRegister(bool isTrue) {
    if (!ENG_ASSERT(target, "ActiveDeactiveObject on " + object()->path() + " has no target wired")) return;
    if (!isTrue) {
        // Must stay ahead of setActive(false): the header's rule is to save first and hide
        // afterwards.
        ResumeAnim::RestoreAnim(target);
        target->setActive(false);
    } else {
        target->setActive(true);
    }
}
