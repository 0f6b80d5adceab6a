#pragma once
// The desktop's file chooser, through the file-chooser portal on the session bus (it also works
// for sandboxed installs, where the game sees only the files the user picked).
//
// Main thread only. open() sends the request and returns at once; the answer arrives through
// poll(), which the caller runs once per frame while a request is out.
#include <functional>
#include <string>
#include <vector>

namespace plat {

class FileChooser {
public:
    // The chosen files' paths; empty when the user cancelled.
    using Done = std::function<void(std::vector<std::string>)>;
    // Asks for picture files (several may be chosen). False when no portal answers (no session
    // bus, no portal, the request refused); `done` is then never called.
    static bool open(const std::string& title, Done done);
    static void poll();
    static bool waiting();
};

}  // namespace plat
