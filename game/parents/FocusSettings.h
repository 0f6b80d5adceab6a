#pragma once
// The parents' switch play and calm motion choices, handed to the engine's focus layer
// (engine/ui/Focus.h) whenever they change, and the focus held still while a scene loads.
//
// Switch play as the page offers it, one stepper: off, a step time of 1 to 5 s in half seconds
// (one switch: the ring steps by itself), or two switches (the child steps with one).
namespace game::parents {

class FocusSettings {
public:
    // Once per engine, after it is built: a PreUpdate system that re-reads the choices when
    // ParentSettings' revision moves.
    static void Install();
    // Applies the choices now.
    static void Apply();

    // The page's stepper over the switch-play choices: 0 off, 1..9 the step times 1, 1.5 .. 5 s,
    // 10 two switches.
    static constexpr int kChoices = 11;
    static int Choice();
    static void SetChoice(int choice);  // clamped into 0..kChoices-1
};

}  // namespace game::parents
