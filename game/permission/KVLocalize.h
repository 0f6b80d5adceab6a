#pragma once
// Fills its object's Text with a term and/or its Image with a picture, both in the device's
// language, when the object first becomes active. For templates that stand before the title (the
// consent, the permission notice), whose words and pictures must follow the device, not a
// contents language chosen later. An empty field is left alone; a term without a text keeps the
// file's text.
#include <string>

#include "engine/core/Component.h"

namespace Kestrova::Util {

class KVLocalize : public eng::Component {
    ENG_COMPONENT(KVLocalize)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVLocalize";
    std::string term;
    std::string sprite;  // resource path without the language folder

    void reflect(eng::Fields& f) override;
    void awake() override;
};

}  // namespace Kestrova::Util
