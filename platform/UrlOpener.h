#pragma once
// Opens an address as a phone's "open URL" would. Exactly these are allowed:
//
//   http://host..., https://host...   the desktop's browser (through Facilities::launcher())
//   market://..., amzn://...          store links: the desktop has no store app, so the store page
//                                     of the local services opens in the browser instead
//                                     (storePage + "?store=google&id=<id>" / "?store=amazon&id=<id>")
//   <the app's own scheme>://...      the app's deep-link handler, in the game itself
//
// Anything else (other schemes, an empty text, control characters or spaces) is refused with a log
// line and false. Nothing goes through a shell; the address reaches the opener as one argument.
// Every request is recorded in the trace ("open_url" with "url", "opened" and, when it was
// rewritten or handled in the game, "target"). Main thread only.
#include <functional>
#include <string>

namespace plat {

class UrlOpener {
public:
    // True when the address was handed on (headless: accepted and recorded).
    static bool open(const std::string& url);
    // The rule above, without opening anything.
    static bool isAllowed(const std::string& url);

    // Where store links go (an http(s) address); empty: store links are refused.
    static void setStorePage(const std::string& url);
    // The app's own scheme ("puzzleparade", no "://") and who handles its links; the handler
    // answers whether it took the link. Empty scheme: none.
    static void setAppScheme(const std::string& scheme, std::function<bool(const std::string& url)> handler);
    // The address a store link opens on this desktop; empty when it is not a store link.
    static std::string storePageFor(const std::string& url);

    // Who tells the user that a web or store address could not be opened: at once when it could
    // not be handed on, or later (from pumpFailures) when the desktop's opener gave up on it
    // (no browser). Main thread; none set: only the log says so.
    static void setFailureNotice(std::function<void(const std::string& url)> notice);
    // An opener running on another thread gave up on `url`. Any thread.
    static void reportFailure(const std::string& url);
    // Hands the failures reported since the last call to the notice. Once per frame, main thread.
    static void pumpFailures();
};

}  // namespace plat
