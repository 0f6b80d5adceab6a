#pragma once
// What animation clips can drive besides the transform and the active flag. A visual component
// implements these next to eng::Component (class Image : public Component, public IColorTarget,
// public ISpriteTarget); a clip's colour, alpha and picture tracks then reach the first component
// on the target object that implements the interface.
#include <memory>

#include "engine/core/Math.h"

namespace eng {

class Texture;

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color getColor() const = 0;
    virtual void setColor(Color c) = 0;
};

class ISpriteTarget {
public:
    virtual ~ISpriteTarget() = default;
    virtual std::shared_ptr<Texture> getSprite() const = 0;
    // Null clears the picture.
    virtual void setSprite(std::shared_ptr<Texture> picture) = 0;
};

}  // namespace eng
