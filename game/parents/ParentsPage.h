#pragma once
// The parents' page: every choice of ParentSettings on one screen, plus a second view of what
// leaves this device. It is opened only from behind the parental gate (the information popup's
// parents button, the goodbye screen's long press) and by tools; it does not ask again itself.
//
// Laid out in code on an overlay canvas of the 1280x720 reference (it always fits whole: 4:3 and
// wide screens get room around it), above the game and its popups, below the engine's own
// dialogs. While it is open nothing below it can be touched and the back key closes it. Every
// switch writes its setting at once; the sound choices also reach the playing sounds at once.
//
// Object names, for tests and automation (below "ParentsPage/Panel"):
//   Close, Main/..., Data/...; a row is Main/<Row> with children Minus, Value, Plus, Switch
//   (Rows: Music, Effects, PlayTime, Analytics, SwitchPlay, CalmMotion, LeftHand, TapToPlace,
//   HelpingHand),
//   Main/Analytics/DataButton opens Data; Data/Back, Data/Records (one text line per record),
//   Data/Waiting, Data/InstallId, Data/ResetId.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class Text;
}

namespace game::parents {

class ParentsPage : public eng::Component {
    ENG_COMPONENT(ParentsPage)
public:
    static constexpr const char* kObjectName = "ParentsPage";
    static constexpr int kSortingOrder = 26000;
    static constexpr int kVolumeStepPercent = 10;
    static constexpr int kPlayStepMinutes = 5;
    static constexpr int kRecordsShown = 6;

    // Opens the page in the current scene (the one already open when there is one).
    static ParentsPage* Open();
    static ParentsPage* Current();
    static bool IsOpen() { return Current() != nullptr; }
    // Its handlers are called once when the page closes (the goodbye screen resumes the game then).
    static inline eng::UiEvent<> onClosed;

    void Close();
    void ShowData(bool show);
    bool showingData() const { return showingData_; }
    // Re-reads every setting into the page (also done when another writer changes one).
    void Refresh();

    void awake() override;
    void update() override;
    void onDestroy() override;

    // The next and previous play-time choices: off, 10, 15, ..., 60 minutes.
    static int nextPlayMinutes(int minutes, int direction);

private:
    void build();
    void buildMain(eng::SceneObject* panel);
    void buildData(eng::SceneObject* panel);
    void refreshData();
    eng::SceneObject* main_ = nullptr;
    eng::SceneObject* data_ = nullptr;
    bool showingData_ = false;
    bool closing_ = false;
    bool banBefore_ = false;
    std::uint64_t seenRevision_ = 0;
    static inline ParentsPage* current_ = nullptr;
};

}  // namespace game::parents
