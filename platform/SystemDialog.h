#pragma once
// The system-style alert dialogs and prompts drawn by the engine above the game (below the toast):
// a dimmed screen, a panel with a title, a message and one or two buttons. Modal: while one is
// open, nothing below it takes a touch or a click, and the touch framework holds still too.
// Dialogs that come at once stack: the newest is on top, the one below shows again when it closes;
// none replaces another.
//
// The back key (Escape / Back) is the cancel of a two-button dialog; a one-button dialog keeps it
// from the app and stays open (only its button closes it), as a phone's alert that may not be
// dismissed. Every opening and answer is recorded in the trace ("dialog": event "open" with title,
// message and buttons, event "answer" with "ok").
#include <string>

namespace plat {

class SystemDialog {
public:
    // A dialog, a permission prompt or the parental gate is open.
    static bool isModalOpen();
    // How many dialogs are stacked now, and the topmost one's texts (tests, automation).
    static int openCount();
    static std::string topTitle();
    static std::string topMessage();
    // Presses a button of the topmost dialog as a user would (automation).
    static bool pressTop(bool ok);
};

}  // namespace plat
