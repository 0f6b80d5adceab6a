/*
 * Converts anchors to and from their names. Reading is lenient: both sides are squashed to lower
 * case without hyphens, underscores or spaces before they are compared.
 */
#include "engine/ui/TextAnchor.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
// Indexed by the enum's value, so the order must match TextAnchor.
const char* kNames[9] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                         "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
std::string squash(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

TextAnchor parseTextAnchor(const std::string& name, TextAnchor fallback) {
    std::string n = squash(name);
    if (n == "center" || n == "centre" || n == "middle") return TextAnchor::MiddleCenter;
    for (int i = 0; i < 9; ++i) {
        std::string k = squash(kNames[i]);
        std::string british = k;
        // Lets "upper-centre" give UpperCenter as well.
        if (auto p = british.find("center"); p != std::string::npos) british.replace(p, 6, "centre");
        if (n == k || n == british) return static_cast<TextAnchor>(i);
    }
    return fallback;
}

const char* textAnchorName(TextAnchor a) {
    int i = static_cast<int>(a);
    // A value out of range gets the name of UpperLeft, the same choice as in anchorFractions.
    return kNames[(i < 0 || i > 8) ? 0 : i];
}

}  // namespace eng
