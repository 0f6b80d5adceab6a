/*
 * Starts the parents' features and answers the "parents" automation request. The command checks
 * its fields first, then sets the play-time count, opens or closes the page and picks its view,
 * and ends by reporting the result, so one request both changes and reads the state.
 */
#include "game/parents/ParentsCommands.h"

#include "engine/automation/Automation.h"
#include "game/info/KVTBIDInfoPopup.h"
#include "game/parents/FocusSettings.h"
#include "game/parents/ParentsPage.h"
#include "game/parents/PhotosView.h"
#include "game/parents/PlayTimeKeeper.h"

namespace game::parents {

namespace {

const char* phaseName(PlayTimeKeeper::Phase p) {
    switch (p) {
        case PlayTimeKeeper::Phase::Playing: return "playing";
        case PlayTimeKeeper::Phase::Finishing: return "finishing";
        case PlayTimeKeeper::Phase::Goodbye: return "goodbye";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "";
}

nlohmann::json command(const nlohmann::json& req) {
    auto flag = [&](const char* name, bool& out) {
        auto it = req.find(name);
        if (it == req.end()) return true;
        if (!it->is_boolean()) return false;
        out = it->get<bool>();
        return true;
    };
    // Fields left out keep the page's present state, so a bare request changes nothing and just
    // reports. A field that is there must be a real boolean: 1 is refused.
    bool open = ParentsPage::IsOpen(), data = ParentsPage::IsOpen() && ParentsPage::Current()->showingData();
    if (!flag("open", open) || !flag("data", data))
        return {{"ok", false}, {"error", "\"open\" and \"data\" are true or false"}};
    // Checked before the page is touched, so a refused request leaves page and count as they were.
    if (auto it = req.find("played"); it != req.end()) {
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e6)
            return {{"ok", false}, {"error", "\"played\" is seconds, 0..1000000"}};
        if (auto* k = PlayTimeKeeper::Instance()) k->setPlayedSeconds(it->get<double>());
    }
    if (open && !ParentsPage::IsOpen()) ParentsPage::Open();
    if (!open && ParentsPage::IsOpen()) ParentsPage::Current()->Close();
    // The view is switched only on an open page: "data":true with the page closed neither opens it
    // nor reports data as shown.
    if (open && ParentsPage::Current() && ParentsPage::Current()->showingData() != data)
        ParentsPage::Current()->ShowData(data);
    auto* keeper = PlayTimeKeeper::Instance();
    return {{"ok", true},
            {"page", open},
            {"data", open && data},
            {"phase", keeper ? phaseName(keeper->phase()) : ""},
            {"played", keeper ? keeper->playedSeconds() : 0.0}};
}

}  // namespace

void startParents() {
    PlayTimeKeeper::Instance();
    FocusSettings::Install();
    // The information popup is itself behind the parental gate, so its button opens the page.
    Kestrova::TBID::KVTBIDInfoPopup::onParentsRequested.set([] { ParentsPage::Open(); });
    eng::Automation::addCommand("parents", command);
    startPhotos();
}

}  // namespace game::parents
