#pragma once
// The scale factor of the canvas on the same object.
//   constant pixel size    scaleFactor as given (1: one canvas unit is one screen pixel)
//   scale with screen size the canvas behaves as if the screen were referenceResolution:
//                          match width or height  2^lerp(log2(w/refW), log2(h/refH), matchWidthOrHeight)
//                          expand                 min(w/refW, h/refH) (the whole reference fits)
//                          shrink                 max(w/refW, h/refH) (the reference fills the screen)
// Bad values (zero or negative sizes and factors) give 1, logged once.
#include "engine/core/Component.h"

namespace eng {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
    ENG_COMPONENT(CanvasScaler)
public:
    // File values: "constantPixelSize" / "scaleWithScreenSize"; "matchWidthOrHeight" / "expand" / "shrink".
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0: width decides, 1: height decides

    void reflect(Fields& f) override;
    float computeScaleFactor(Vec2 screen) const;

private:
    mutable bool warned_ = false;
};

}  // namespace eng
