#pragma once
// A UI text: TrueType glyphs in the object's UI rectangle.
//
// Sizes are canvas units (fontSize is the font's pixel size on a canvas of scale 1). The text is
// rendered at the real screen pixel size of the moment (canvas scale × camera), so it stays crisp
// at any resolution, into a texture that is kept until the text, size, rectangle, face or layout
// options change; the colour is applied when drawing and costs no re-render.
// Lines wrap inside the rectangle's width (CJK between characters, see TextLayout.h) unless wrap is
// off; alignment places the block and each line. With truncate, lines below the rectangle are
// left out; with bestFit, the largest size from bestFitMinSize to bestFitMaxSize (0: fontSize)
// whose wrapped text fits the rectangle is used.
// The face follows `language` ("ko", "ja", "zh", "zh-Hant", "en" ...), else the characters.
// Texts do not catch the pointer unless raycastTarget is set (a label must not take a touch away
// from what lies under it).
#include <memory>
#include <string>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace eng {

class Texture;

class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    Text();
    ~Text() override;

    std::string text;
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string language;
    bool bold = false;
    bool wrap = true;
    bool truncate = false;
    bool bestFit = false;
    float bestFitMinSize = 10;
    float bestFitMaxSize = 0;
    float lineSpacing = 1;

    void reflect(Fields& f) override;
    void draw(DrawList& list) override;
    const std::string* shownText() const override { return &text; }

    void setText(std::string t) { text = std::move(t); }
    FontFace face() const { return FontLibrary::faceFor(language, text); }
    // Width of the text without wrapping (widest line), canvas units.
    float preferredWidth() const;
    // Height of the text wrapped to the current rectangle width (unwrapped without wrap).
    float preferredHeight() const;

    // What the last draw rendered: the texture (null: nothing shown), the font's pixel size and
    // how many times the texture was rendered so far.
    const std::shared_ptr<Texture>& renderedTexture() const { return texture_; }
    int renderedPixelSize() const { return key_.pixelSize; }
    int renderCount() const { return renders_; }

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        int wrapWidth = 0;
        int maxHeight = 0;
        int face = -1;
        bool bold = false;
        float lineSpacing = 1;
        float hAlign = 0;
        bool operator==(const Key&) const = default;
    };
    int fittedPixelSize(float ppu, int widthPx, int heightPx) const;
    Vec2 measureBlock(int maxWidthCanvasUnits) const;

    struct FitKey {
        std::string text;
        int widthPx = 0, heightPx = 0, face = -1;
        float ppu = 0, fontSize = 0, minSize = 0, maxSize = 0, lineSpacing = 0;
        bool bold = false, wrap = false;
        bool operator==(const FitKey&) const = default;
    };

    Key key_;
    FitKey fitKey_;
    int fitResult_ = 0;
    std::shared_ptr<Texture> texture_;
    int renders_ = 0;
};

}  // namespace eng
