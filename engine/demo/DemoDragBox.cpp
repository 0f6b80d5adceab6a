/*
 * Turns pointer input into dragging and trigger contacts into a colour. Each update() handles
 * either the first touch or the mouse, and passes it to press(), moveTo() or release().
 * Separately, the trigger callbacks keep a count of overlaps, which decides the colour and whether
 * a drop plays the sparkle.
 */
#include "engine/demo/DemoDragBox.h"

#include "engine/fx/ParticleBurst.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

ENG_REGISTER_COMPONENT(DemoDragBox);

void DemoDragBox::reflect(Fields& f) {
    Component::reflect(f);
    f.field("normalColor", normalColor).field("litColor", litColor).field("sprite", sprite).field("sparkle", sparkle);
}

void DemoDragBox::awake() {
    if (!sprite) sprite = getComponent<SpriteRenderer>();
    showColour();
}

void DemoDragBox::update() {
    if (Input::touchCount() > 0) {
        Touch t = Input::getTouch(0);
        switch (t.phase) {
            case TouchPhase::Began: press(t.position, t.fingerId); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // Only the finger that grabbed the box may move it; another finger in slot 0 is
                // ignored.
                if (dragging_ && finger_ == t.fingerId) moveTo(t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (dragging_ && finger_ == t.fingerId) release();
                break;
        }
        return;
    }
    if (dragging_ && finger_ >= 0) release();  // the finger went away without an end
    if (Input::getMouseButtonDown(0)) {
        press(Input::mousePosition(), -1);
    } else if (dragging_ && Input::getMouseButton(0)) {
        moveTo(Input::mousePosition());
    } else if (dragging_ && !Input::getMouseButton(0)) {
        release();
    }
}

void DemoDragBox::press(Vec2 screen, int finger) {
    Collider2D* hit = Physics2D::overlapScreenPoint(screen);
    if (!hit || hit->object() != object()) return;
    dragging_ = true;
    finger_ = finger;
    // With the box at x 5 and the pointer at 4 the offset is 1, so moving the pointer to 6 puts
    // the box at 7 without a jump.
    grabOffset_ = object()->position().xy() - Physics2D::screenToWorldOf(object(), screen);
}

void DemoDragBox::moveTo(Vec2 screen) {
    Vec2 p = Physics2D::screenToWorldOf(object(), screen) + grabOffset_;
    object()->setPosition({p.x, p.y, object()->position().z});
}

void DemoDragBox::release() {
    dragging_ = false;
    finger_ = -1;
    if (isLit() && sparkle) sparkle->play();
}

// Ends a drag without going through release(), so no sparkle plays.
void DemoDragBox::onDisable() {
    dragging_ = false;
    overlaps_ = 0;
    showColour();
}

void DemoDragBox::onTriggerEnter2D(Collider2D*) {
    // A count, not a flag: after entering two areas and leaving one it is 1, and the box stays
    // lit.
    ++overlaps_;
    showColour();
}

void DemoDragBox::onTriggerExit2D(Collider2D*) {
    // Stops at 0 because onDisable() may already have cleared the count; at -1 the next enter
    // would leave the box unlit.
    overlaps_ = std::max(0, overlaps_ - 1);
    showColour();
}

void DemoDragBox::showColour() {
    if (sprite) sprite->color = isLit() ? litColor : normalColor;
}

}  // namespace eng
