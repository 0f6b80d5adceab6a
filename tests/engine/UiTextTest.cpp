// Texts in the four script families: face choice, glyph coverage of the chosen face, wrapping,
// rendering at real pixel size, the texture cache and preferred sizes.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// Builds Text objects under one canvas, steps a headless engine so that they are laid out and
// drawn, then reads back face, texture, pixel size or render count. The fixture gives each test a
// fresh engine and canvas, and makeText() hangs a child under that canvas whose sizeDelta is the
// box the text has to fit. Rendered results are read after h.step(), so fields are set first and
// checked after the step. Preferred sizes are asked for without a step, and the wrapping test
// calls TextLayout on a font directly.
struct UiTextTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    SceneObject* canvas = nullptr;
    void SetUp() override {
        canvas = SceneObject::create("Canvas");
        canvas->addComponent<Canvas>();
    }
    Text* makeText(const std::string& s, Vec2 size, const std::string& language = "") {
        SceneObject* o = SceneObject::create("Text", canvas);
        o->rect().sizeDelta = size;
        auto* t = o->addComponent<Text>();
        t->text = s;
        t->language = language;
        return t;
    }
};

// Counts pixels that are more than half opaque, so faint antialiased edges are left out and a
// blank texture gives 0.
int coveredPixels(const Texture& t) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.alphaAt(x, y) > 0.5f) ++n;
    return n;
}

// Asks SDL_ttf about each code point, independent of the face Text chose. Spaces are skipped, and
// a face that cannot be opened counts as lacking the glyphs.
bool faceHasEveryGlyph(FontFace face, const std::string& s) {
    TTF_Font* f = FontLibrary::font(face, 32);
    if (!f) return false;
    for (char32_t c : TextLayout::decodeUtf8(s))
        if (c != U' ' && !TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) return false;
    return true;
}

}  // namespace

TEST_F(UiTextTest, EachScriptRendersWithTheRightFace) {
    ASSERT_TRUE(FontLibrary::hasCollection()) << "fonts-noto-cjk is installed by scripts/install-deps.sh";
    struct Case {
        const char* text;
        const char* language;
        FontFace face;
    };
    // With an empty language the characters decide: Hangul gives Korean, kana mixed with Han gives
    // Japanese, Han alone gives Simplified Chinese. Latin text is expected in the Japanese face.
    const Case cases[] = {
        {"안녕하세요 친구들", "ko", FontFace::Korean},
        {"안녕하세요 친구들", "", FontFace::Korean},
        {"こんにちは、日本語", "ja", FontFace::Japanese},
        {"ひらがなと漢字", "", FontFace::Japanese},
        {"你好，中文", "zh", FontFace::SimplifiedChinese},
        {"中文字体", "", FontFace::SimplifiedChinese},
        {"繁體中文", "zh-Hant", FontFace::TraditionalChinese},
        {"Olá, ação! ¡Español, niño!", "pt", FontFace::Japanese},
        {"Hello", "en", FontFace::Japanese},
    };
    std::vector<Text*> texts;
    for (const Case& c : cases) texts.push_back(makeText(c.text, {600, 100}, c.language));
    h.step();
    for (size_t i = 0; i < texts.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(texts[i]->face(), c.face) << c.text;
        EXPECT_TRUE(faceHasEveryGlyph(c.face, c.text)) << c.text << " in " << FontLibrary::faceName(c.face);
        ASSERT_TRUE(texts[i]->renderedTexture()) << c.text;
        // This rules out an empty picture. Boxes drawn for missing glyphs would pass it too, which
        // is why glyph coverage is checked separately.
        EXPECT_GT(coveredPixels(*texts[i]->renderedTexture()), 100) << c.text;
        EXPECT_EQ(*texts[i]->shownText(), c.text);
    }
}

TEST_F(UiTextTest, LinesWrapInsideTheWidthAndCjkBreaksBetweenCharacters) {
    TTF_Font* f = FontLibrary::font(FontFace::Japanese, 32);
    ASSERT_NE(f, nullptr);
    int one = TextLayout::measure(f, "あ");
    // Room for five kana and 2 px to spare. The full stop is the eleventh character, so breaking
    // after every five would put it at the start of line three, the case checked below.
    TextBlock jp = TextLayout::layout(f, "あいうえおかきくけこ。さしすせそ", one * 5 + 2);
    ASSERT_GE(jp.lines.size(), 3u);
    for (auto& l : jp.lines) {
        EXPECT_LE(l.width, one * 5 + 2);
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_NE(l.text.rfind("。", 0), 0u) << "no line starts with a closing mark";
    }
    TextBlock latin = TextLayout::layout(f, "big red balloons float", TextLayout::measure(f, "big red balloons") + 1);
    ASSERT_EQ(latin.lines.size(), 2u);
    EXPECT_EQ(latin.lines[0].text, "big red balloons");
    EXPECT_EQ(latin.lines[1].text, "float");
    // The width ends in the middle of the second word, so that word has to move down whole.
    TextBlock ko = TextLayout::layout(f, "같이 놀아요", TextLayout::measure(f, "같이 놀"));
    ASSERT_EQ(ko.lines.size(), 2u) << "Korean breaks at spaces";
    EXPECT_EQ(ko.lines[0].text, "같이");
    // Width 0 sets no limit here, so only the newlines break, and the blank line between them
    // counts as a line.
    TextBlock breaks = TextLayout::layout(f, "one\n\ntwo", 0);
    EXPECT_EQ(breaks.lines.size(), 3u);
    // 0xC3 opens a two-byte sequence, but 0x28 is "(" and cannot continue it. The lead byte is
    // replaced alone and "(" is kept.
    TextBlock bad = TextLayout::layout(f, std::string("ok\xC3\x28\xFF"), 0);
    ASSERT_EQ(bad.lines.size(), 1u);
    EXPECT_EQ(bad.lines[0].text, "ok\xEF\xBF\xBD(\xEF\xBF\xBD") << "invalid bytes show as U+FFFD";
}

TEST_F(UiTextTest, RendersAtTheRealPixelSizeAndAlignsInTheRect) {
    Text* t = makeText("Hello", {400, 100});
    t->alignment = TextAnchor::MiddleCenter;
    h.step();
    ASSERT_TRUE(t->renderedTexture());
    EXPECT_EQ(t->renderedPixelSize(), 32);
    int height1 = t->renderedTexture()->height();
    const DrawItem* quad = nullptr;
    for (auto& it : h.engine().lastDrawList().items())
        if (it.owner == t && it.texture) quad = &it;
    ASSERT_NE(quad, nullptr);
    // Corners 0 and 3 differ in x, corners 0 and 1 in y, so the two means give the middle of the
    // quad.
    float cx = (quad->quad[0].x + quad->quad[3].x) / 2, cy = (quad->quad[0].y + quad->quad[1].y) / 2;
    EXPECT_NEAR(cx, 640, 1.0);
    EXPECT_NEAR(cy, 360, 1.0);
    EXPECT_EQ(quad->quad[1].x, std::round(quad->quad[1].x)) << "whole pixels";

    auto* scaler = canvas->addComponent<CanvasScaler>();
    scaler->scaleFactor = 2;  // as a 2560 × 1440 screen would give
    h.step();
    EXPECT_EQ(t->renderedPixelSize(), 64);
    // Font metrics are rounded at each size, so the doubled height may be off by a pixel or two.
    EXPECT_NEAR(t->renderedTexture()->height(), 2 * height1, 2);
}

TEST_F(UiTextTest, TextureIsKeptUntilTextSizeOrWidthChange) {
    Text* t = makeText("같이 놀아요 같이 놀아요", {300, 200});
    h.step(3);
    EXPECT_EQ(t->renderCount(), 1);
    t->color = {1, 0, 0, 1};
    h.step();
    EXPECT_EQ(t->renderCount(), 1) << "colour is applied when drawing";
    t->text = "다시";
    h.step();
    EXPECT_EQ(t->renderCount(), 2);
    t->fontSize = 40;
    h.step();
    EXPECT_EQ(t->renderCount(), 3);
    // Text and font size stay as they were, so the new rect width alone has to cause this render.
    t->object()->setRectSize({120, 200});
    h.step();
    EXPECT_EQ(t->renderCount(), 4);
    t->text.clear();
    h.step();
    EXPECT_FALSE(t->renderedTexture());
}

TEST_F(UiTextTest, PreferredSizesAndBestFit) {
    Text* one = makeText("_", {100, 50});
    Text* four = makeText("____", {100, 50});
    EXPECT_GT(one->preferredWidth(), 5);
    EXPECT_NEAR(four->preferredWidth() / one->preferredWidth(), 4, 0.1);
    Text* para = makeText("big red balloons float up high in the blue sky", {200, 400});
    EXPECT_GT(para->preferredHeight(), 2 * para->fontSize) << "wrapped to the width";
    // Unwrapped, the same words take one line, and the new height shows without a step.
    para->wrap = false;
    EXPECT_LT(para->preferredHeight(), 2 * para->fontSize);

    Text* fit = makeText("Wonderful puzzle!", {150, 40});
    fit->fontSize = 60;
    fit->bestFit = true;
    // Without wrapping the text cannot gain room by adding lines, so it has to shrink below 60 to
    // fit 150 by 40.
    fit->wrap = false;
    h.step();
    ASSERT_TRUE(fit->renderedTexture());
    EXPECT_LT(fit->renderedPixelSize(), 60);
    EXPECT_LE(fit->renderedTexture()->width(), 150);
    EXPECT_LE(fit->renderedTexture()->height(), 40);
}
