// Short sound effects and the praise jingles, designed here sample by sample.
#pragma once

#include <string>
#include <vector>

#include "dsp.h"

namespace syn {

// Renders the effect `name` (see effectNames()); false for an unknown name.
bool renderEffect(const std::string& name, Sig& out);
std::vector<std::string> effectNames();

// A cheerful jingle (variant 1 or 2) with `voice` (mono at kRate, may be empty) spoken over it.
Sig renderPraise(int variant, const Sig& voice);

}  // namespace syn
