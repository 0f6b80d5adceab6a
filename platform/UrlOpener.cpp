/*
 * Checks an address against a short list of schemes, then hands it to the desktop launcher or the
 * app's own link handler and returns whether it was taken. The store page, app scheme, handler and
 * failure notice live in function-local statics that the setters fill, so store and app links
 * cannot open before their setter has run. A launch that fails at once reaches the notice from
 * open(). A later failure is queued by reportFailure() under a mutex and delivered by
 * pumpFailures(), which must keep being called for it to surface.
 */
#include "platform/UrlOpener.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "platform/Facilities.h"

namespace plat {

namespace {

std::string& storePage() {
    static std::string s;
    return s;
}
std::string& appScheme() {
    static std::string s;
    return s;
}
std::function<bool(const std::string&)>& appHandler() {
    static std::function<bool(const std::string&)> h;
    return h;
}

// Taking unsigned char matters: std::tolower is undefined for the negative values a plain char
// gives for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return "";
    return lower(url.substr(0, colon));
}

bool plainText(const std::string& url) {
    if (url.empty() || url.size() > 8192) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool hasAuthority(const std::string& url, const std::string& scheme) {
    return url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3;
}

std::string percentEncode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Three characters and the terminator: a space becomes "%20", an ampersand "%26".
            char buf[4];
            std::snprintf(buf, sizeof(buf), "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The value of `key` in the query of `url` ("id" of "market://details?id=x&y=z").
std::string queryValue(const std::string& url, const std::string& key) {
    auto q = url.find('?');
    if (q == std::string::npos) return "";
    size_t at = q + 1;
    while (at < url.size()) {
        size_t end = url.find('&', at);
        if (end == std::string::npos) end = url.size();
        std::string pair = url.substr(at, end - at);
        // The "=" is part of the comparison, so "id" does not match "idx=5". With duplicates the
        // first pair wins.
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return "";
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url) {
    if (!plainText(url)) return false;
    std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https" || scheme == "market" || scheme == "amzn")
        return hasAuthority(url, scheme);
    return !appScheme().empty() && scheme == lower(appScheme()) && hasAuthority(url, scheme);
}

// An empty result means there is nothing to launch; open() relies on that. A store link without
// its id still gives a page, ending in "&id=".
std::string UrlOpener::storePageFor(const std::string& url) {
    if (!plainText(url) || storePage().empty()) return "";
    std::string scheme = schemeOf(url);
    std::string store, id;
    if (scheme == "market") {
        store = "google";
        id = queryValue(url, "id");
    } else if (scheme == "amzn") {
        store = "amazon";
        id = queryValue(url, "p");
    } else {
        return "";
    }
    return storePage() + "?store=" + store + "&id=" + percentEncode(id);
}

namespace {

std::function<void(const std::string&)>& failureNotice() {
    static std::function<void(const std::string&)> notice;
    return notice;
}

struct ReportedFailures {
    std::mutex mutex;
    std::vector<std::string> urls;
};

ReportedFailures& reported() {
    static ReportedFailures r;
    return r;
}

void notifyFailure(const std::string& url) {
    if (failureNotice()) failureNotice()(url);
}

}  // namespace

void UrlOpener::setFailureNotice(std::function<void(const std::string& url)> notice) {
    failureNotice() = std::move(notice);
}

void UrlOpener::reportFailure(const std::string& url) {
    std::lock_guard lock(reported().mutex);
    reported().urls.push_back(url);
}

void UrlOpener::pumpFailures() {
    std::vector<std::string> urls;
    {
        // The lock covers only the swap. The notice runs after it is released, so a notice that
        // itself calls reportFailure() does not deadlock; its report waits for the next pump.
        std::lock_guard lock(reported().mutex);
        urls.swap(reported().urls);
    }
    for (auto& url : urls) {
        eng::Trace::record("open_url_failed", {{"url", url}});
        notifyFailure(url);
    }
}

bool UrlOpener::open(const std::string& url) {
    if (!isAllowed(url)) {
        eng::Log::warning("Open URL refused (not a web, store or app link): \"" + url + "\"");
        eng::Trace::record("open_url", {{"url", url}, {"opened", false}});
        return false;
    }
    std::string scheme = schemeOf(url);
    if (scheme == "market" || scheme == "amzn") {
        std::string page = storePageFor(url);
        // The empty test comes first, so the launcher is not called without a page.
        bool opened = !page.empty() && Facilities::launcher().launch(page);
        if (page.empty()) eng::Log::warning("Open URL: no store page is configured for " + url);
        eng::Trace::record("open_url", {{"url", url}, {"opened", opened}, {"target", page}});
        if (!opened) notifyFailure(url);
        return opened;
    }
    // isAllowed() has passed and the store schemes have returned, so only the app's own scheme is
    // left here. A link the app declines is logged but does not reach the failure notice.
    if (scheme != "http" && scheme != "https") {
        bool taken = appHandler() && appHandler()(url);
        eng::Trace::record("open_url", {{"url", url}, {"opened", taken}, {"target", "app"}});
        if (!taken) eng::Log::warning("Open URL: the app did not take its own link " + url);
        return taken;
    }
    bool opened = Facilities::launcher().launch(url);
    eng::Trace::record("open_url", {{"url", url}, {"opened", opened}});
    if (!opened) notifyFailure(url);
    return opened;
}

void UrlOpener::setStorePage(const std::string& url) { storePage() = url; }

void UrlOpener::setAppScheme(const std::string& scheme, std::function<bool(const std::string&)> handler) {
    appScheme() = scheme;
    appHandler() = std::move(handler);
}

}  // namespace plat
