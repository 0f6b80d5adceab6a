#pragma once
// Demo content (template "Prefabs/demo/DragBox"): a box that a finger or the mouse drags, which
// lights up while it overlaps a trigger area.
//
// Reads the first touch, or the left mouse button when no finger is down, in update(). A press
// picks with Physics2D::overlapScreenPoint and grabs the box when its own shape is the top-most
// one; the box then follows the pointer, keeping the offset at which it was grabbed, until the
// release. Lit (sprite colour litColor) from the contact step that reports the first trigger
// entered to the one that reports the last one left; `sparkle` plays when the box is dropped lit.
#include "engine/core/Component.h"

namespace eng {

class Collider2D;
class ParticleBurst;
class SpriteRenderer;

class DemoDragBox : public Component {
    ENG_COMPONENT(DemoDragBox)
public:
    Color normalColor{0.35f, 0.62f, 1.0f, 1};
    Color litColor{1.0f, 0.82f, 0.25f, 1};
    SpriteRenderer* sprite = nullptr;  // default: the one on this object
    ParticleBurst* sparkle = nullptr;  // optional

    void reflect(Fields& f) override;
    void awake() override;
    void update() override;
    void onDisable() override;
    void onTriggerEnter2D(Collider2D* other) override;
    void onTriggerExit2D(Collider2D* other) override;

    bool isLit() const { return overlaps_ > 0; }
    bool isDragging() const { return dragging_; }

private:
    void press(Vec2 screen, int finger);
    void moveTo(Vec2 screen);
    void release();
    void showColour();

    int overlaps_ = 0;
    bool dragging_ = false;
    int finger_ = -1;  // -1: the mouse
    Vec2 grabOffset_;
};

}  // namespace eng
