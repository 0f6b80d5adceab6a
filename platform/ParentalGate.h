#pragma once
// Our own adult check, drawn by the engine above everything (like the toast), modal: while it is
// open nothing below it can be touched.
//
// Each opening asks a new question written in words, "Type seven times three", with both numbers
// drawn from 3..9 by eng::Random (so a fixed --seed gives fixed questions). The answer is typed on
// a number pad of big keys (1-9, 0, clear "C", delete "←") or on the keyboard (digits of the main
// row or the keypad, Backspace deletes, Enter is OK; each key is taken from the app in its frame),
// and confirmed with OK:
//   OK with the right number   closes, passed = true
//   OK with a wrong number     closes, passed = false (a child guessing gets one try)
//   OK with nothing typed      nothing happens
//   the close button, the back key (Escape / Back)   closes, passed = false; the back key is taken
//                                                     from the app for that frame, as a phone's
//                                                     system dialog takes it
// The answer reaches `done` on the main thread in the frame of the closing touch, after the gate
// has gone. One gate at a time: a request while one is open is answered false at once.
//
// Texts are terms of the app's localization (kQuestionTerm with "{0}" and "{1}" for the number
// words numberTerm(3..9), kHintTerm), looked up through the localizer the app installs; a term
// that has no text reads in English.
#include <functional>
#include <string>

namespace plat {

class ParentalGate {
public:
    struct Localizer {
        std::function<std::string(const std::string& term)> text;  // "" when the term has no text
        std::function<std::string()> languageCode;                 // "ko", "en", "ja", ...
    };
    static constexpr const char* kQuestionTerm = "parental_gate_question";
    static constexpr const char* kHintTerm = "parental_gate_hint";
    static constexpr int kMinFactor = 3;
    static constexpr int kMaxFactor = 9;
    static std::string numberTerm(int n);  // "parental_gate_number_7"

    // Returns the localizer it replaces, so a caller that swaps texts for a while can put it back.
    static Localizer setLocalizer(Localizer localizer);

    static void open(std::function<void(bool passed)> done);
    static bool isOpen();
    // What the gate shows now (tests, automation): the question and the digits typed so far.
    static std::string questionText();
    static std::string typedText();
};

}  // namespace plat
