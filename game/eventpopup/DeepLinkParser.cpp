/*
 * Turns the text of a link into its URI parts, a key/value map and an action name. The constructor
 * drives the work: it runs HtmlDecode, PercentDecode and ParseUri in that order, then splits the
 * resulting query into diQuerys and sets action_ and the valid flag. The static steps share no
 * state and raise no errors: an escape they do not recognise is copied through, and text that is
 * no URI comes back with absolute still false, which ends the constructor early.
 */
#include "game/eventpopup/DeepLinkParser.h"

#include <cctype>
#include <cstdlib>

namespace Kestrova::Util {

namespace {
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Appends cp as one to four UTF-8 bytes; 0x20AC becomes E2 82 AC. Zero, surrogates and values
// above 0x10FFFF add nothing, so an entity with such a number vanishes from the text.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string DeepLinkParser::HtmlDecode(const std::string& s) {
    static const std::pair<const char*, const char*> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i + 1);
        // At most nine characters may stand between "&" and ";". An "&" that merely separates two
        // query pairs therefore stays as it is, and the longest numbers, eight decimal or seven
        // hex digits, fit strtoul's result.
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        bool done = false;
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            bool ok = !digits.empty();
            for (char c : digits) ok = ok && (hex ? isHex(c) : std::isdigit(static_cast<unsigned char>(c)) != 0);
            if (ok) {
                appendUtf8(out, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
                done = true;
            }
        } else {
            for (auto& [n, v] : named)
                if (name == n) {
                    out += v;
                    done = true;
                }
        }
        // Resuming behind the ";" keeps this a single pass: "&amp;lt;" gives "&lt;", not "<". An
        // unknown name keeps its "&", and its letters follow as plain text.
        if (done)
            i = semi;
        else
            out += s[i];
    }
    return out;
}

std::string DeepLinkParser::PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs two hex digits after the "%"; "%zz" or a "%2" at the end stays unchanged, and "+"
        // is not turned into a space.
        if (s[i] == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
            out += static_cast<char>(std::strtoul(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

ParsedUri DeepLinkParser::ParseUri(const std::string& s) {
    ParsedUri u;
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0) return u;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                  (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return u;
    }
    u.scheme = s.substr(0, colon);
    std::string rest = s.substr(colon + 1);
    // The fragment is cut before the query is looked for, so a "?" behind the "#" does not start
    // one.
    if (size_t hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    if (size_t q = rest.find('?'); q != std::string::npos) {
        u.query = rest.substr(q + 1);
        rest.resize(q);
    }
    // "//event/a" gives host "event" and path "/a". Without "//" the whole rest is the path and
    // the host stays empty.
    if (rest.rfind("//", 0) == 0) {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        u.host = rest.substr(0, slash);
        u.path = slash == std::string::npos ? "" : rest.substr(slash);
    } else {
        u.path = rest;
    }
    u.absolute = true;
    return u;
}

DeepLinkParser::DeepLinkParser(const std::string& link, bool isRecivedDynamicLink)
    : isRecivedDynamicLink(isRecivedDynamicLink) {
    deepLinkURI = ParseUri(PercentDecode(HtmlDecode(link)));
    if (!deepLinkURI.absolute || deepLinkURI.query.empty()) return;
    std::string query;
    for (char c : deepLinkURI.query)
        if (c != '?') query += c;
    size_t at = 0;
    // A query ending in "&" leaves at equal to its size; that last empty piece is skipped and the
    // next step ends the loop.
    while (at <= query.size()) {
        size_t end = query.find_first_of("&%", at);
        if (end == std::string::npos) end = query.size();
        std::string piece = query.substr(at, end - at);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            std::string key = piece.substr(0, eq);
            std::string value;
            if (eq != std::string::npos) {
                value = piece.substr(eq + 1);
                // Text from a second "=" on is dropped: "a=b=c" stores "b" under "a".
                value = value.substr(0, value.find('='));
            }
            // A repeated key keeps its last value.
            diQuerys[key] = value;
        }
        at = end + 1;
    }
    std::string name = (deepLinkURI.scheme.find("http") != std::string::npos || isRecivedDynamicLink)
                           ? deepLinkURI.path
                           : deepLinkURI.host;
    for (char c : name)
        if (c != '/') action_ += c;
    isVaildAction = true;
}

}  // namespace Kestrova::Util
