#pragma once
// The parents' features at start-up: the play-time keeper, the information popup's parents
// button (it opens the page), and the automation request
//   {"cmd":"parents"}                        what is shown: "page" (open), "data" (its data view),
//                                            "phase" ("playing", "finishing", "goodbye"), "played"
//   {"cmd":"parents","open":true|false}      opens / closes the page (as the gate would let a
//                                            grown-up), "data":true|false switches its view
//   {"cmd":"parents","played":SECONDS}       sets the play-time count (to reach a limit quickly)
namespace game::parents {

void startParents();

}  // namespace game::parents
