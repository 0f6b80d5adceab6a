// The parental gate through the account service's interface, driven by touches on its keys in a
// headless engine: only the right answer passes; a wrong one, the close button and the back key
// fail it; it is modal and asks a new question each time (fixed by the seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "platform/AccountService.h"
#include "platform/ParentalGate.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace eng;

namespace {

// Reads the back key the way the scene controller does: in the routine phase, after every update.
class BackKeyProbe : public Component {
    ENG_COMPONENT(BackKeyProbe)
public:
    int seen = 0;
    void start() override { startRoutine(watch()); }
    // Waits for a release, counts it and waits again. The routine has no end of its own and lives
    // as long as its component.
    Routine watch() {
        for (;;) {
            co_await wait::until([] { return Input::getKeyUp(Key::Escape); });
            ++seen;
        }
    }
};
ENG_REGISTER_COMPONENT(BackKeyProbe);

struct ParentalGateTest : ::testing::Test {
    // A fixed seed gives the same questions on every run of a test.
    testsupport::HeadlessEngine h{{.builtInAssets = true, .seed = 7}};
    Button* under = nullptr;  // a full-screen button below the gate
    // The gate's callbacks add one entry for each answered request, in the order of the answers.
    std::vector<bool> answers;

    void SetUp() override {
        // The localizer is static and one test below installs a Korean one, so it is cleared
        // before each test.
        plat::ParentalGate::setLocalizer({});  // English texts
        SceneObject* canvas = SceneObject::create("Canvas");
        canvas->setHasRect(true);
        canvas->addComponent<Canvas>();
        auto* scaler = canvas->addComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        SceneObject* b = SceneObject::create("Under", canvas);
        RectData& r = b->rect();
        // Anchors from corner to corner with no extra size stretch the button over the whole
        // canvas, so a tap that gets past the gate hits it wherever it lands.
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        b->addComponent<Image>();
        under = b->addComponent<Button>();
        h.step(2);
    }

    void open() {
        // Goes through the account service, as the game would, and keeps only the result of the
        // answer.
        plat::AccountService::ParentalGate([this](plat::GateResult g) { answers.push_back(g.result); });
        h.step(2);  // drawn once, so its keys can be hit
    }
    // A finger down and up on the centre of an object (path from the root), or on a screen point.
    void tapAt(Vec2 topLeftPixels) { testsupport::tapAt(h, topLeftPixels); }
    void tap(const std::string& path) { testsupport::tapPath(h, path); }
    void type(const std::string& digits) {
        // Each digit is a tap of its own: "24" taps Key2 and then Key4.
        for (char c : digits) tap(std::string("ParentalGate/Panel/Keys/Key") + c);
    }
    // The answer to the question on screen ("Type six times four").
    static int answerOf(const std::string& question) {
        // Number words the question may use; words that are not in this table, such as "Type" and
        // "times", are passed over.
        static const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                           {"seven", 7}, {"eight", 8}, {"nine", 9}};
        std::istringstream in(question);
        std::string w;
        std::vector<int> found;
        // Words are split at white space and must match exactly. "Type six times four" leaves 6
        // and 4, so the answer is 24.
        while (in >> w)
            if (auto it = numbers.find(w); it != numbers.end()) found.push_back(it->second);
        EXPECT_EQ(found.size(), 2u) << question;
        // Without exactly two numbers the check above has already failed, and -1 stands for no
        // answer.
        return found.size() == 2 ? found[0] * found[1] : -1;
    }
};

}  // namespace

TEST_F(ParentalGateTest, OnlyTheRightAnswerPasses) {
    open();
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    std::string right = std::to_string(answerOf(plat::ParentalGate::questionText()));

    tap("ParentalGate/Panel/OK");  // nothing typed yet: no answer
    EXPECT_TRUE(plat::ParentalGate::isOpen());
    // The 9 is typed and deleted, then 12 is typed and cleared. If either key left a digit behind,
    // the empty text checked below or the right answer after it would fail.
    type("9");
    tap("ParentalGate/Panel/Keys/KeyDelete");
    type("12");
    tap("ParentalGate/Panel/Keys/KeyClear");
    EXPECT_EQ(plat::ParentalGate::typedText(), "");
    type(right);
    EXPECT_EQ(plat::ParentalGate::typedText(), right);
    // Typing the right answer does not pass by itself; the callback comes with OK.
    EXPECT_TRUE(answers.empty());
    tap("ParentalGate/Panel/OK");
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(plat::ParentalGate::isOpen());
}

TEST_F(ParentalGateTest, AWrongAnswerOrTheCloseButtonFails) {
    open();
    int right = answerOf(plat::ParentalGate::questionText());
    // One more than the product is the nearest wrong answer: 25 where 24 is right.
    type(std::to_string(right + 1));
    tap("ParentalGate/Panel/OK");
    // The wrong answer has closed the gate, so it can be opened again for the second way to fail.
    open();
    tap("ParentalGate/Panel/Close");
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(plat::ParentalGate::isOpen());
}

TEST_F(ParentalGateTest, TheBackKeyFailsItAndIsKeptFromTheApp) {
    auto* probe = SceneObject::create("Probe")->addComponent<BackKeyProbe>();
    open();
    // Press and release go in separate frames, since the probe waits for the release and the key
    // must be seen as down first.
    Input::injectKey(Key::Escape, true);
    h.step();
    Input::injectKey(Key::Escape, false);
    h.step();
    // The gate has answered by the end of the frame with the release, the same frame in which the
    // probe could have seen it.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(probe->seen, 0) << "the gate answered the key; the app must not act on it too";
    Input::injectKey(Key::Escape, true);
    h.step();
    Input::injectKey(Key::Escape, false);
    h.step();
    // The count covers the whole test, so 1 means that only the second press reached the probe.
    EXPECT_EQ(probe->seen, 1) << "with the gate closed the key reaches the app again";
}

TEST_F(ParentalGateTest, NothingBelowIsTouchedWhileItIsOpen) {
    open();
    // Both points lie outside the panel. Tapping there neither reaches the button below nor closes
    // the gate.
    tapAt({60, 60});  // on the dim, outside the panel
    tapAt({640, 700});
    EXPECT_EQ(under->clickCount(), 0);
    EXPECT_TRUE(plat::ParentalGate::isOpen());
    tap("ParentalGate/Panel/Close");
    // The same point as before, now with the gate closed, shows that the earlier tap was held back
    // by the gate and did not simply miss the button.
    tapAt({60, 60});
    EXPECT_EQ(under->clickCount(), 1);
}

TEST_F(ParentalGateTest, ASecondRequestWhileOpenIsAnsweredFalseAtOnce) {
    open();
    std::string question = plat::ParentalGate::questionText();
    plat::AccountService::ParentalGate([this](plat::GateResult g) { answers.push_back(g.result); });
    // Checked without a step in between: the refusal comes within the call itself. The first
    // request has no answer yet, so this is the only entry.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(plat::ParentalGate::questionText(), question) << "the open gate goes on unchanged";
    EXPECT_FALSE(plat::AccountService::IsSignedIn());
}

TEST_F(ParentalGateTest, TextsComeFromTheLocalizer) {
    static const std::map<std::string, int> korean = {{"삼", 3}, {"사", 4}, {"오", 5}, {"육", 6},
                                                      {"칠", 7}, {"팔", 8}, {"구", 9}};
    // The localizer has two functions, one giving the text for a term and one the language code.
    // An empty text means that the term has none.
    plat::ParentalGate::setLocalizer({[](const std::string& term) -> std::string {
                                          // The gate puts the number words in place of {0} and
                                          // {1}, so six and four read "육 곱하기 사".
                                          if (term == plat::ParentalGate::kQuestionTerm) return "{0} 곱하기 {1}";
                                          for (auto& [word, n] : korean)
                                              if (term == plat::ParentalGate::numberTerm(n)) return word;
                                          return "";
                                      },
                                      [] { return std::string("ko"); }});
    open();
    // The Korean sentence is exactly three words, so it is read as number, operator, number
    // instead of through answerOf(), which knows English words only.
    std::istringstream in(plat::ParentalGate::questionText());
    std::string a, times, b;
    in >> a >> times >> b;
    ASSERT_EQ(times, "곱하기") << plat::ParentalGate::questionText();
    ASSERT_TRUE(korean.count(a) && korean.count(b)) << plat::ParentalGate::questionText();
    SceneObject* hint = h.engine().world().find("ParentalGate/Panel/Hint/Text");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(*hint->components().front()->shownText(), "For grown-ups only")
        << "a term without a text reads in English";
    type(std::to_string(korean.at(a) * korean.at(b)));
    tap("ParentalGate/Panel/OK");
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// Questions of a run, one engine at a time: each opening draws new numbers, the seed fixes them.
static std::vector<std::string> questionsWithSeed(uint64_t seed, int count) {
    // The engine lives only as long as this call, so a second call with the same seed starts from
    // the same state.
    testsupport::HeadlessEngine h{{.builtInAssets = true, .seed = seed}};
    plat::ParentalGate::setLocalizer({});
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        plat::ParentalGate::open([](bool) {});
        h.step();
        out.push_back(plat::ParentalGate::questionText());
        // The back key closes the gate. It must be closed before the next round, because a request
        // made while it is open is refused and would leave the old question.
        Input::injectKey(Key::Escape, true);
        h.step();
        Input::injectKey(Key::Escape, false);
        h.step();
        EXPECT_FALSE(plat::ParentalGate::isOpen());
    }
    return out;
}

TEST(ParentalGateQuestions, NewForEachOpeningAndFixedByTheSeed) {
    std::vector<std::string> first = questionsWithSeed(11, 6);
    EXPECT_EQ(questionsWithSeed(11, 6), first);
    // Works on a copy because sorting changes the order. std::unique drops equal neighbours only,
    // hence the sort before it.
    std::vector<std::string> distinct = first;
    std::sort(distinct.begin(), distinct.end());
    // Asks for at least two different questions out of six, since the same numbers may be drawn
    // again by chance.
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 1);
}
