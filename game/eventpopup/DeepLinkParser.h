#pragma once
// Reads a link of the app's own scheme ("puzzleparade://event?id=7&from=popup"): the text is
// HTML-entity-decoded, then percent-decoded, then read as an absolute URI. Its query (after "?",
// every further "?" dropped) is split at "&" and "%"; each piece is split at "=" into key and
// value (a piece without "=" is a key with an empty value). A link without a query is not valid.
// The action name of a valid link is its path for schemes containing "http" and for dynamic links,
// else its host, with every "/" removed. No action has an effect in this app.
#include <functional>
#include <map>
#include <string>

namespace Kestrova::Util {

struct ParsedUri {
    std::string scheme, host, path, query;
    bool absolute = false;
};

class DeepLinkParser {
public:
    explicit DeepLinkParser(const std::string& link, bool isRecivedDynamicLink = false);

    std::map<std::string, std::string> diQuerys;
    ParsedUri deepLinkURI;
    bool isRecivedDynamicLink = false;

    bool IsVaildAction() const { return isVaildAction; }
    void SetVaildState(bool state) { isVaildAction = state; }
    // "" for a link that is not valid.
    const std::string& actionName() const { return action_; }

    static std::string HtmlDecode(const std::string& s);
    static std::string PercentDecode(const std::string& s);
    static ParsedUri ParseUri(const std::string& s);

private:
    bool isVaildAction = false;
    std::string action_;
};

// The hook for links of the app's own scheme opened by an event popup; none in this app.
class EventPopupAction {
public:
    static inline std::function<void(const std::string&)> selfURLSchemeAction;
};

}  // namespace Kestrova::Util
