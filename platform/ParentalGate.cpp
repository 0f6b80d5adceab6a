#include "platform/ParentalGate.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace plat {

namespace {

constexpr eng::Color kNavy{0x24 / 255.0f, 0x30 / 255.0f, 0x5e / 255.0f, 1};
constexpr int kSortingOrder = 32000;  // above the loading screen (30000), below the toast (32700)
// The largest product is 9 * 9 = 81, so three digits hold any right answer. The cap also keeps the
// text within what std::stoi can convert in confirm().
constexpr size_t kMaxDigits = 3;

// Panel layout on the 1280x720 reference canvas, positions from the panel's top-left corner.
constexpr float kPanelW = 980, kPanelH = 640;
constexpr float kKey = 104, kKeyGap = 10;
// The pad is 3 * 104 + 2 * 10 = 332 wide, so it starts at 980 - 50 - 332 = 598. Its four rows take
// 446 and end at 160 + 446 = 606, inside the panel's 640.
constexpr float kKeysLeft = kPanelW - 50 - (3 * kKey + 2 * kKeyGap), kKeysTop = 160;
constexpr float kLeftColumn = 300;                  // centre of the question, answer and OK column
constexpr float kCloseSize = 88, kCloseInset = 54;  // the close button's size and its centre's inset

// Indexed directly by the factor, so the list starts at zero although the factors start at
// kMinFactor. Raising kMaxFactor above 9 needs more words here.
const char* const kEnglishNumbers[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Both functions are empty until setLocalizer() is called, so term() and languageCode() test them
// before each call.
ParentalGate::Localizer& localizer() {
    static ParentalGate::Localizer l;
    return l;
}

// English is used both when no localizer is installed and when it answers with an empty text.
std::string term(const std::string& key, const std::string& english) {
    std::string s = localizer().text ? localizer().text(key) : "";
    return s.empty() ? english : s;
}

std::string languageCode() {
    std::string c = localizer().languageCode ? localizer().languageCode() : "";
    return c.empty() ? "en" : c;
}

// Replaces the first occurrence of each mark and skips a mark that is absent, so a translation may
// put them in either order. "Type {0} times {1}" with "seven" and "three" becomes "Type seven
// times three". The second search also runs over the inserted `a`, which therefore must not
// contain "{1}".
std::string fill(std::string format, const std::string& a, const std::string& b) {
    auto put = [&](const std::string& mark, const std::string& value) {
        auto at = format.find(mark);
        if (at != std::string::npos) format.replace(at, mark.size(), value);
    };
    put("{0}", a);
    put("{1}", b);
    return format;
}

// The whole of its parent.
constexpr eng::RectData kFill{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}};

// A w x h box centred (cx, cy) from its parent's top-left corner, y down.
eng::SceneObject* box(const std::string& name, eng::SceneObject* parent, float cx, float cy, float w, float h) {
    return eng::SceneObject::createRect(
        name, parent, {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .anchoredPosition = {cx, -cy}, .sizeDelta = {w, h}});
}

eng::Text* label(eng::SceneObject* parent, const std::string& name, float size, bool bold) {
    auto* t = eng::SceneObject::createRect(name, parent, kFill)->addComponent<eng::Text>();
    t->fontSize = size;
    t->bold = bold;
    t->color = kNavy;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

std::shared_ptr<eng::Texture> picture(const char* path) { return eng::Resources::load<eng::Texture>(path); }

// The gate's kept overlay; built once, shown for each opening.
class ParentalGateView : public eng::Component {
    ENG_COMPONENT(ParentalGateView)
public:
    // The pointers belong to the scene objects under the overlay; they are kept so that update()
    // can swap the pictures.
    struct Key {
        eng::Button* button = nullptr;
        eng::Image* image = nullptr;
    };
    std::vector<Key> keys;
    std::shared_ptr<eng::Texture> keyUp, keyDown;
    eng::Text* question = nullptr;
    eng::Text* hint = nullptr;
    eng::Text* answerText = nullptr;
    // Holds digits only, at most kMaxDigits of them; confirm() relies on both.
    std::string typed;
    // The product of the current question. The initial -1 can't be matched by typed digits.
    int answer = -1;
    // Set by ask(), cleared by finish() and onDestroy(). Input that arrives while it is false is
    // ignored.
    bool showing = false;
    std::function<void(bool)> done;

    // Everything of the previous opening is replaced before the overlay is activated, so an old
    // question or old digits can't show. open() must have checked that no question is showing,
    // otherwise the waiting callback would be overwritten.
    void ask(std::function<void(bool)> onDone) {
        // The upper end of the range is exclusive, hence the + 1 to make 9 possible.
        int a = eng::Random::range(ParentalGate::kMinFactor, ParentalGate::kMaxFactor + 1);
        int b = eng::Random::range(ParentalGate::kMinFactor, ParentalGate::kMaxFactor + 1);
        answer = a * b;
        std::string lang = languageCode();
        // The language is read at each opening, so a change made in the app takes effect with the
        // next question.
        question->language = hint->language = lang;
        question->setText(fill(term(ParentalGate::kQuestionTerm, "Type {0} times {1}"),
                               term(ParentalGate::numberTerm(a), kEnglishNumbers[a]),
                               term(ParentalGate::numberTerm(b), kEnglishNumbers[b])));
        hint->setText(term(ParentalGate::kHintTerm, "For grown-ups only"));
        typed.clear();
        showTyped();
        done = std::move(onDone);
        showing = true;
        object()->setActive(true);
        eng::Trace::record("parental_gate", {{"event", "open"}, {"question", question->text}});
    }

    void finish(bool passed) {
        // Makes a second close harmless: the callback runs at most once for each opening.
        if (!showing) return;
        showing = false;
        object()->setActive(false);
        eng::Trace::record("parental_gate", {{"event", "close"}, {"passed", passed}});
        eng::Log::info(std::string("Parental gate ") + (passed ? "passed" : "failed"));
        // The callback is moved to a local first. If it opens the gate again, ask() stores a new
        // callback in `done`, which must neither destroy the one still running nor be cleared
        // afterwards.
        auto cb = std::move(done);
        done = nullptr;
        if (cb) cb(passed);  // last: the callback may open the gate again
    }

    // Takes '0' to '9', 'C' or '<', from the pad or the keyboard. Digits beyond the cap are
    // dropped: typing 1, 2, 3, 4 leaves "123".
    void press(char key) {
        if (!showing) return;
        if (key == 'C')
            typed.clear();
        else if (key == '<') {
            // pop_back() on an empty string is undefined, so deleting with nothing typed has to be
            // skipped.
            if (!typed.empty()) typed.pop_back();
        } else if (typed.size() < kMaxDigits) {
            typed.push_back(key);
        }
        showTyped();
    }

    void confirm() {
        if (!showing || typed.empty()) return;
        // One to three digits always convert, so std::stoi can't throw here. The comparison is by
        // number: "021" passes for 21.
        finish(std::stoi(typed) == answer);
    }

    void showTyped() {
        answerText->setText(typed.empty() ? "?" : typed);
        eng::Color c = kNavy;
        // The "?" that stands in for an empty answer is drawn faint, so that it doesn't look
        // typed.
        if (typed.empty()) c.a = 0.3f;
        answerText->color = c;
    }

    void update() override {
        if (!showing) return;
        // The pressed picture follows the button's state every frame. Without that picture the
        // keys keep the look build() gave them.
        for (auto& k : keys)
            if (k.image && k.button && keyDown) k.image->sprite = k.button->isPressed() ? keyDown : keyUp;
        // The keyboard works as the pad does: digits type, Backspace deletes, Enter is OK. Each key
        // acts on its press and is taken from the app, like the back key.
        for (int d = 0; d <= 9; ++d) {
            // Relies on the digit keys being consecutive in eng::Key, starting at Digit0.
            auto key = static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + d);
            if (!eng::Input::getKeyDown(key)) continue;
            eng::Input::useKey(key);
            press(static_cast<char>('0' + d));
        }
        if (eng::Input::getKeyDown(eng::Key::Backspace)) {
            eng::Input::useKey(eng::Key::Backspace);
            press('<');
        }
        if (eng::Input::getKeyDown(eng::Key::Return)) {
            eng::Input::useKey(eng::Key::Return);
            confirm();
            // Once the gate has closed, a back key released in this same frame is left to the app.
            if (!showing) return;
        }
        // Unlike the other keys, back acts on its release. Both of its names are then taken,
        // whichever one came in.
        bool back = eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back);
        if (back) {
            eng::Input::useKey(eng::Key::Escape);
            eng::Input::useKey(eng::Key::Back);
            finish(false);
        }
    }

    void onDestroy() override {
        // The engine is going away: the caller is left waiting, without effect.
        done = nullptr;
        showing = false;
    }

    // Only build() makes one: found by its id, not by a walk over every object (touch handlers
    // ask whether the gate is open in every frame).
    static inline eng::Weak<ParentalGateView> made;
    static ParentalGateView* find() { return made.get(); }

    static ParentalGateView* build();
};
ENG_REGISTER_COMPONENT(ParentalGateView);

eng::Button* addButton(eng::SceneObject* o, eng::Image* image) {
    auto* b = o->addComponent<eng::Button>();
    b->targetGraphic = image;
    return b;
}

ParentalGateView* ParentalGateView::build() {
    eng::SceneObject* root = eng::SceneObject::create("ParentalGate");
    root->dontDestroyOnLoad();
    root->setHasRect(true);
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    // The whole 1280 x 720 reference shows on any screen, in the same units as the menus' canvases,
    // so the panel keeps clear of their corner buttons.
    scaler->screenMatchMode = eng::ScreenMatchMode::Expand;
    auto* v = root->addComponent<ParentalGateView>();
    made = v;
    // An adult's task, answered with the keyboard's digits: no focus ring, no switch stepping.
    root->addComponent<eng::FocusBlocker>();

    // The dim catches every touch that misses the panel: nothing below is reached.
    eng::SceneObject* dim = eng::SceneObject::createRect("Dim", root, kFill);
    auto* dimImage = dim->addComponent<eng::Image>();
    dimImage->color = {kNavy.r, kNavy.g, kNavy.b, 0.35f};

    eng::SceneObject* panel = eng::SceneObject::createRect("Panel", root, {.sizeDelta = {kPanelW, kPanelH}});
    auto* bg = panel->addComponent<eng::Image>();
    bg->sprite = picture("Images/ui/gate/panel");
    if (bg->sprite) {
        bg->type = eng::ImageType::Sliced;
        bg->slice = {56, 150, 56, 64};
    } else {
        bg->color = {0.95f, 0.95f, 0.96f, 1};
    }

    // The hint sits in the header band, under the lock of the panel picture.
    v->hint = label(box("Hint", panel, kPanelW / 2, 114, 640, 40), "Text", 28, true);
    v->hint->color = eng::Color::white();
    v->question = label(box("Question", panel, kLeftColumn, 252, 520, 120), "Text", 44, true);
    v->question->bestFit = true;
    v->question->bestFitMinSize = 24;

    eng::SceneObject* answer = box("Answer", panel, kLeftColumn, 398, 340, 120);
    auto* answerBg = answer->addComponent<eng::Image>();
    answerBg->sprite = picture("Images/ui/panel/rounded");
    if (answerBg->sprite) {
        answerBg->type = eng::ImageType::Sliced;
        answerBg->slice = {48, 48, 48, 56};
    }
    answerBg->raycastTarget = false;
    v->answerText = label(answer, "Text", 68, true);

    eng::SceneObject* ok = box("OK", panel, kLeftColumn, 540, 200, 110);
    auto* okImage = ok->addComponent<eng::Image>();
    okImage->sprite = picture("Images/ui/buttons/ok");
    if (!okImage->sprite) okImage->color = {0.32f, 0.81f, 0.4f, 1};
    addButton(ok, okImage)->onClick.add([v] { v->confirm(); });

    // Inside the header band at the right, clear of the corner buttons of the screen behind.
    eng::SceneObject* close = box("Close", panel, kPanelW - kCloseInset, kCloseInset, kCloseSize, kCloseSize);
    auto* closeImage = close->addComponent<eng::Image>();
    closeImage->sprite = picture("Images/ui/buttons/close");
    if (!closeImage->sprite) closeImage->color = {1, 0.42f, 0.42f, 1};
    addButton(close, closeImage)->onClick.add([v] { v->finish(false); });

    v->keyUp = picture("Images/ui/gate/key");
    v->keyDown = picture("Images/ui/gate/key_pressed");
    eng::SceneObject* pad = eng::SceneObject::createRect("Keys", panel, kFill);
    // Rows of the pad; 'C' clears, '<' deletes the last digit.
    const std::array<const char*, 4> rows = {"123", "456", "789", "C0<"};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            char k = rows[static_cast<size_t>(row)][col];
            std::string name = k == 'C' ? "KeyClear" : k == '<' ? "KeyDelete" : std::string("Key") + k;
            eng::SceneObject* key = box(name, pad, kKeysLeft + kKey / 2 + col * (kKey + kKeyGap),
                                        kKeysTop + kKey / 2 + row * (kKey + kKeyGap), kKey, kKey);
            auto* img = key->addComponent<eng::Image>();
            img->sprite = v->keyUp;
            if (!img->sprite) img->color = {1, 1, 1, 1};
            auto* b = addButton(key, img);
            b->pressedScale = 0.96f;
            b->onClick.add([v, k] { v->press(k); });
            eng::Text* t = label(key, "Text", 44, true);
            t->setText(k == '<' ? "←" : std::string(1, k));
            // The key picture's face sits a little above its shadow.
            t->object()->rect().anchoredPosition = {0, 4};
            v->keys.push_back({b, img});
        }
    }
    root->setActive(false);
    return v;
}

}  // namespace

std::string ParentalGate::numberTerm(int n) { return "parental_gate_number_" + std::to_string(n); }

ParentalGate::Localizer ParentalGate::setLocalizer(Localizer l) { return std::exchange(localizer(), std::move(l)); }

// A refused request is answered inside this call, before open() returns; an accepted one is
// answered later from finish(). Callers must cope with both.
void ParentalGate::open(std::function<void(bool)> done) {
    if (!eng::World::current()) {
        eng::Log::warning("Parental gate: no engine to draw it; answered as failed");
        if (done) done(false);
        return;
    }
    ParentalGateView* v = ParentalGateView::find();
    // The new request is refused, because showing it would replace the callback the first caller
    // still waits for.
    if (v && v->showing) {
        eng::Log::info("Parental gate: already open; the new request is answered as failed");
        if (done) done(false);
        return;
    }
    if (!v) v = ParentalGateView::build();
    v->ask(std::move(done));
}

bool ParentalGate::isOpen() {
    ParentalGateView* v = ParentalGateView::find();
    return v && v->showing;
}

std::string ParentalGate::questionText() {
    ParentalGateView* v = ParentalGateView::find();
    // The label keeps its last text after closing, so `showing` decides whether there is a
    // question to report.
    return v && v->showing ? v->question->text : "";
}

std::string ParentalGate::typedText() {
    ParentalGateView* v = ParentalGateView::find();
    return v && v->showing ? v->typed : "";
}

}  // namespace plat
