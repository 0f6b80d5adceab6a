#pragma once
// Builds the popup of one event record from its "dialog":
//
//   "alert"  the native two-button dialog: "title", "message", "ok_btn", "close_btn" (a missing
//            label shows the dialog's own localized one; an empty "close_btn" too)
//   "image"  a picture downloaded from "image"."url" on a full-screen "PopupCanvas" (drawing order
//            999, reference 1663 x 768): "fade" (black at 0.4 over everything), "popup" (the picture
//            at its pixel size, centred; scaled down to fit a smaller screen) and on it two
//            invisible buttons "ok" and "close" at "ok_rect" / "close_rect" ([x, y, w, h] in picture
//            pixels from its top-left corner, y down, clamped to the picture)
//   other    nothing
//
// The picture popup is modal: the fade takes every touch that misses the two areas, the game's
// touch framework is held while it shows, and the back key answers "close". The download runs on
// the engine's network thread and the decoding on the engine's workers (wait::work); the main
// thread only polls once a frame. Destroying the draw mid-decode drops (frees) the picture. A download that fails, is
// larger than kMaxPictureBytes, is not a PNG or JPEG of at most kMaxPictureSide pixels a side or does not decode shows
// nothing (logged).
//
// An answer (OK true, close false) hides the canvas at once, destroys it 0.5 s later and runs the
// onClickPopup chain. Only the first answer counts; an answer that comes after the draw is gone
// (a late alert button) does nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"
#include "engine/core/Weak.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class Component;
class SceneObject;
class Texture;
}  // namespace eng

namespace Kestrova::Util {

class EventPopupAnswer;

// title, message, OK label, close label (none: the dialog's default), OK action, close action.
using EventPopupAlertAction = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&,
                                                 const std::optional<std::string>&, const std::optional<std::string>&,
                                                 std::function<void()>, std::function<void()>)>;

class EventPopupDraw {
public:
    static constexpr std::int64_t kMaxPictureBytes = 4LL * 1024 * 1024;
    static constexpr int kMaxPictureSide = 2048;
    static constexpr int kSortingOrder = 999;
    static inline double connectSeconds = 5;
    static inline double totalSeconds = 20;

    // `routineHost` runs the picture download (a kept component); may be null for alerts.
    EventPopupDraw(nlohmann::json dialogType, eng::Component* routineHost);
    ~EventPopupDraw();
    EventPopupDraw(const EventPopupDraw&) = delete;
    EventPopupDraw& operator=(const EventPopupDraw&) = delete;

    nlohmann::json joEventPopupDialogType;
    eng::Weak<eng::SceneObject> eventPopupObj;  // the picture canvas once built
    eng::UiEvent<bool> onClickPopup;

    // False when nothing will be shown (another dialog type, no alert handler).
    bool DrawPopup(const EventPopupAlertAction& action);
    bool CreateAlertEventPopup(const EventPopupAlertAction& action);
    eng::Routine CreateImageEventPopup();
    void CreateImage(std::shared_ptr<eng::Texture> texture, const std::vector<int>& okRect,
                     const std::vector<int>& closeRect);
    void OnOKBtn();
    void OnCloseBtn();
    // The picture could not be shown (nothing will come of this popup).
    bool failed() const { return failed_; }

    // The four integers of a rect member of the dialog; none when missing or not integers.
    static std::optional<std::vector<int>> ReadRect(const nlohmann::json& dialog, const char* key);
    // [x, y, w, h] kept inside a picture of w x h pixels.
    static std::vector<int> ClampRect(const std::vector<int>& rect, int width, int height);
    // Width and height from a PNG or JPEG header; none for other data.
    static std::optional<std::pair<int, int>> PictureSize(const std::vector<std::uint8_t>& bytes);

private:
    void answer(bool isOK);
    // Where answers are sent: a component on `obj` that refers back to this draw.
    eng::Weak<EventPopupAnswer> answerTo(eng::SceneObject* obj);

    eng::Weak<eng::Component> host_;
    eng::RoutineHandle download_{};
    eng::Weak<eng::SceneObject> alertObj_;  // holds the alert's answer while its dialog shows
    bool answered_ = false;
    bool failed_ = false;
    friend class EventPopupAnswer;
};

}  // namespace Kestrova::Util
