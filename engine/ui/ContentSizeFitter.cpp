/*
 * Loads and saves the fit mode of each axis as text through one shared helper, fitField().
 */
#include "engine/ui/ContentSizeFitter.h"

namespace eng {

ENG_REGISTER_COMPONENT(ContentSizeFitter);

namespace {
void fitField(Fields& f, const char* name, FitMode& mode) {
    std::string s = mode == FitMode::PreferredSize ? "preferred" : "unconstrained";
    f.field(name, s);
    if (f.mode() == Fields::Mode::Read) {
        // "min" and "MinSize" load as PreferredSize too, so they are written back as "preferred";
        // unknown text keeps the current mode.
        if (s == "preferred" || s == "PreferredSize" || s == "min" || s == "MinSize")
            mode = FitMode::PreferredSize;
        else if (s == "unconstrained" || s == "Unconstrained")
            mode = FitMode::Unconstrained;
    }
}
}  // namespace

void ContentSizeFitter::reflect(Fields& f) {
    Component::reflect(f);
    fitField(f, "horizontalFit", horizontalFit);
    fitField(f, "verticalFit", verticalFit);
}

}  // namespace eng
