#pragma once
// A real browser for a test: Debian's chromium, headless, driven through chromedriver (WebDriver
// over HTTP on loopback). A fresh profile folder per browser; everything the browser could reach
// beyond loopback is switched off. Started by the constructor (ok() tells whether it came up),
// ended by the destructor.
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessEngine.h"

namespace testsupport {

class Browser {
public:
    Browser();
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    bool ok() const { return !session_.empty(); }
    // Why it did not come up.
    const std::string& error() const { return error_; }

    bool open(const std::string& url);
    // Runs a script in the page (its body, with `return` for a value) and gives its value.
    nlohmann::json run(const std::string& script);
    // Clicks the element matched by a CSS selector, as a user would; false when there is none.
    bool click(const std::string& selector);
    // Runs `script` until it returns true, up to `seconds`.
    bool waitFor(const std::string& script, double seconds = 10);

private:
    nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);
    TempDir profile_;
    int pid_ = -1;
    int port_ = -1;
    std::string session_;
    std::string error_;
};

}  // namespace testsupport
