#pragma once
// The UI layout pass of a canvas's subtree, run by each root canvas in the Layout phase:
//   1. children first: content size fitters size their objects;
//   2. parents first: enabled layout groups arrange their children.
// Inactive objects are skipped.
#include "engine/core/Math.h"

namespace eng {

class SceneObject;

namespace UiLayout {
void layoutTree(SceneObject* root);
// The size a layout reads for obj: LayoutElement preferred values, else an enabled layout group's
// preferred size, else a text's preferred size, else a picture's native size (a nine-sliced one's insets), else the
// current rectangle size. Canvas units.
Vec2 preferredSize(const SceneObject* obj);
}  // namespace UiLayout

}  // namespace eng
