#include "engine/core/Statics.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace eng {

namespace {

struct Entry {
    std::string name;
    Statics::Reset reset;
};

// A function-local list: joins run from static initialisers of any translation unit, in any order.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

bool Statics::join(const char* name, Reset reset) {
    auto& list = entries();
    bool fresh = std::none_of(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
    if (!ENG_ASSERT(reset && fresh, std::string("static \"") + name + "\" joins once, with a reset")) return true;
    list.push_back({name, reset});
    return true;
}

void Statics::resetAll() {
    for (const Entry& e : entries()) e.reset();
}

std::vector<std::string> Statics::names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}

}  // namespace eng
