/*
 * Works out how many screen pixels one canvas unit covers, and loads and saves the settings behind
 * that number. reflect() carries both enums as text, so values in a file do not depend on
 * enumerator order. computeScaleFactor() reads those settings and a screen size and changes
 * nothing but warned_, which is mutable so that the method can stay const.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

ENG_REGISTER_COMPONENT(CanvasScaler);

void CanvasScaler::reflect(Fields& f) {
    Component::reflect(f);
    std::string mode = uiScaleMode == ScaleMode::ScaleWithScreenSize ? "scaleWithScreenSize" : "constantPixelSize";
    std::string match = screenMatchMode == ScreenMatchMode::Expand   ? "expand"
                        : screenMatchMode == ScreenMatchMode::Shrink ? "shrink"
                                                                     : "matchWidthOrHeight";
    f.field("uiScaleMode", mode).field("screenMatchMode", match);
    // Text that matches no known spelling leaves the enum at its current value.
    if (f.mode() == Fields::Mode::Read) {
        if (mode == "scaleWithScreenSize" || mode == "ScaleWithScreenSize")
            uiScaleMode = ScaleMode::ScaleWithScreenSize;
        else if (mode == "constantPixelSize" || mode == "ConstantPixelSize")
            uiScaleMode = ScaleMode::ConstantPixelSize;
        if (match == "expand" || match == "Expand")
            screenMatchMode = ScreenMatchMode::Expand;
        else if (match == "shrink" || match == "Shrink")
            screenMatchMode = ScreenMatchMode::Shrink;
        else if (match == "matchWidthOrHeight" || match == "MatchWidthOrHeight")
            screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    }
    f.field("scaleFactor", scaleFactor).field("referenceResolution", referenceResolution);
    f.field("matchWidthOrHeight", matchWidthOrHeight);
}

float CanvasScaler::computeScaleFactor(Vec2 screen) const {
    // Both settings checks share warned_, so a component warns once in its life, whichever setting
    // was bad first.
    auto bad = [&](const char* what) {
        if (!warned_) Log::warning(std::string("CanvasScaler: ") + what + "; using scale 1");
        warned_ = true;
        return 1.0f;
    };
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        // The negated comparison also catches NaN, which fails every comparison; infinity passes
        // it and needs isfinite.
        if (!(scaleFactor > 0) || !std::isfinite(scaleFactor)) return bad("scale factor is not positive");
        return scaleFactor;
    }
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) return bad("reference resolution is not positive");
    if (!(screen.x > 0 && screen.y > 0)) return 1.0f;
    float kx = screen.x / referenceResolution.x, ky = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(kx, ky);
        case ScreenMatchMode::Shrink: return std::max(kx, ky);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float t = clamp01(matchWidthOrHeight);
            // Blending logarithms lets a doubling and a halving cancel: kx 2, ky 0.5 and t 0.5
            // give 2^0 = 1, where a plain average would give 1.25.
            return std::exp2(lerpf(std::log2(kx), std::log2(ky), t));
        }
    }
}

}  // namespace eng
