#pragma once
// A picture (or a flat colour without one) in the object's UI rectangle.
//   simple   stretched over the rectangle; with preserveAspect, fitted inside it, kept centred on
//            the pivot; with cover, filling all of it at the picture's own aspect, the part that
//            does not fit cut off evenly around the pivot (a backdrop on a screen of any shape)
//   sliced   nine-slice: `slice` insets (left, top, right, bottom, in the picture's native units)
//            keep their size, the middle stretches; insets larger than the rectangle shrink evenly
//   filled   the part fillAmount (0..1) of the picture, horizontally (from the left, or the right
//            with fillOrigin 1) or vertically (from the bottom, or the top with fillOrigin 1)
// Hit tests see the whole rectangle whatever the type (an invisible quad of its own).
#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"

namespace eng {

class Texture;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic, public ISpriteTarget {
    ENG_COMPONENT(Image)
public:
    Image() = default;
    std::shared_ptr<Texture> sprite;
    bool preserveAspect = false;
    bool cover = false;  // simple type only; wins over preserveAspect
    // File fields "imageType": "simple" / "sliced" / "filled"; "fillMethod": "horizontal" / "vertical".
    ImageType type = ImageType::Simple;
    std::vector<float> slice;  // left, top, right, bottom
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;

    void reflect(Fields& f) override;
    void draw(DrawList& list) override;
    // Sizes the rectangle to the picture's native size (pixels / density); no picture: unchanged.
    void setNativeSize();

    std::shared_ptr<Texture> getSprite() const override { return sprite; }
    void setSprite(std::shared_ptr<Texture> picture) override { sprite = std::move(picture); }

private:
    void drawSliced(DrawList& list, const Rect& r);
};

}  // namespace eng
