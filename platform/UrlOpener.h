#pragma once
// Opens a web address in the desktop's browser, as a phone's "open URL" would.
//
// Only http and https addresses are opened; anything else (other schemes, an empty text, control
// characters or spaces) is refused with a log line and false. The address goes to the desktop's
// opener (xdg-open) as one argument, never through a shell. A headless engine launches nothing: it
// only records the request in the trace ("open_url" with "url" and "opened"), which is also what
// tests read. Main thread only.
#include <string>

namespace plat {

class UrlOpener {
public:
    // True when the address was handed to the opener (or, headless, accepted).
    static bool open(const std::string& url);
    // The rule above, without opening anything.
    static bool isAllowed(const std::string& url);
};

}  // namespace plat
