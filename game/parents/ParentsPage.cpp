/*
 * Builds the parents' page as a modal panel of settings and keeps its controls in step with
 * ParentSettings. Open creates the one instance; awake builds the main, data and photos views and
 * fills in the values. Buttons write straight to the settings and do not redraw themselves: update
 * compares the settings' revision with the one last drawn and calls Refresh when it has moved. The
 * data view is filled separately, by refreshData, when it is shown or the install id is reset.
 * Closing destroys the object, and onDestroy restores the touch ban and tells the listeners.
 */
#include "game/parents/ParentsPage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "game/base/OutgoingRecords.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/parents/FocusSettings.h"
#include "game/parents/ParentsWidgets.h"
#include "game/parents/PhotosView.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVLogSender.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/HostedKit.h"

namespace game::parents {

ENG_REGISTER_COMPONENT(ParentsPage);

namespace {

using namespace Widgets;
using eng::SceneObject;
using eng::TextAnchor;
using eng::Vec2;

constexpr eng::Color kSky{0xd0 / 255.0f, 0xeb / 255.0f, 1, 1};
constexpr eng::Color kPink{1, 0xde / 255.0f, 0xeb / 255.0f, 1};
constexpr eng::Color kGreen{0xd3 / 255.0f, 0xf9 / 255.0f, 0xd8 / 255.0f, 1};
constexpr eng::Color kYellow{1, 0xf3 / 255.0f, 0xbf / 255.0f, 1};
constexpr eng::Color kDim{0x24 / 255.0f, 0x30 / 255.0f, 0x5e / 255.0f, 0.35f};

// Leaves 20 units at each side and 10 above and below on the 1280 x 720 reference screen.
constexpr Vec2 kPanelSize{1240, 700};
constexpr float kColumnWidth = 580;
// The left column spans 30 to 610 and the right one 630 to 1210, which leaves 20 between them and
// 30 at the panel's right edge.
constexpr float kLeftX = 30, kRightX = 630;
constexpr float kColumnsTop = 102;  // below the title row: the title, "My photos" and Close
constexpr float kHeaderHeight = 40;
constexpr float kVolumeCardHeight = 82;
constexpr float kPlayTimeCardHeight = 150;
constexpr float kDataCardHeight = 92;
constexpr float kSwitchCardHeight = 106;
constexpr float kHintMargin = 12;  // from a hint's box to its card's bottom edge

// A card in a column: its top-left corner at (x, y) from the panel's top-left corner (y down).
SceneObject* cardAt(SceneObject* parent, const std::string& name, float x, float y, float height, eng::Color tint) {
    // y is negated because the interface's own y axis points up, while the callers count down from
    // the top.
    SceneObject* c = box(parent, name, {0, 1}, {0, 1}, {0, 1}, {x, -y}, {kColumnWidth, height});
    picture(c, "Images/parents/card", tint, false, kCardSlice);
    return c;
}

// A column of the main view, filled from the top down: headings on lines of their own, cards
// below them, `cardGap` apart.
struct Column {
    SceneObject* parent;
    float x;
    float cardGap = 6;
    // The top of the next free place; header, card and gap each move it down, so the order of
    // calls is the layout.
    float y = kColumnsTop;

    void header(const std::string& name, const std::string& key) {
        SceneObject* h = box(parent, name, {0, 1}, {0, 1}, {0, 1}, {x + 8, -y}, {kColumnWidth - 16, kHeaderHeight});
        text(h, term(key), 30, true, TextAnchor::MiddleLeft);
        y += kHeaderHeight + 4;
    }
    SceneObject* card(const std::string& name, float height, eng::Color tint) {
        SceneObject* c = cardAt(parent, name, x, y, height, tint);
        y += height + cardGap;
        return c;
    }
    void gap() { y += 4; }  // before the next section's heading
};

// Left part of a card: a bold label, and below it a smaller line when `hint` is given (returned,
// so the page can give all its hints one size). The hint keeps clear of the card's border.
eng::Text* labels(SceneObject* c, const std::string& label, const std::string& hint, float width) {
    // With no hint the label is centred over the card's whole height and there is no hint text to
    // return, so the result is null.
    if (hint.empty()) {
        text(box(c, "Label", {0, 0}, {0, 1}, {0, 0.5f}, {24, 0}, {width, -16}), label, 28, true,
             TextAnchor::MiddleLeft);
        return nullptr;
    }
    text(box(c, "Label", {0, 1}, {0, 1}, {0, 1}, {24, -8}, {width, 36}), label, 28, true, TextAnchor::MiddleLeft);
    eng::Text* t = text(box(c, "Hint", {0, 0}, {0, 0}, {0, 0}, {24, kHintMargin}, {width, 50}), hint, 24, false,
                        TextAnchor::MiddleLeft);
    t->lineSpacing = 0.9f;
    return t;
}

// How far a stepper's minus button reaches in from the card's right edge.
constexpr float stepperReach(float right, float valueWidth) { return right + 88 + valueWidth + 72; }
// The width left for a card's label in front of what reaches `reach` in from its right edge.
constexpr float labelRoom(float reach) { return kColumnWidth - 24 - 16 - reach; }

// Minus, value, plus: the three from `right` units left of the card's right edge.
eng::Text* stepper(SceneObject* c, float right, float valueWidth, std::function<void(int)> step) {
    // From right = 150 and a value 80 wide, plus takes 150 to 222, the value 230 to 310 and minus
    // 318 to 390, all counted from the right edge. That 390 is what stepperReach returns, so the
    // offsets here and its formula must change together. Each button keeps its own copy of `step`,
    // which therefore outlives this call.
    button(at(c, "Plus", {1, 0.5f}, {-right, 0}, {72, 72}), "Images/parents/plus", [step] { step(+1); });
    eng::Text* value =
        text(at(c, "Value", {1, 0.5f}, {-(right + 80), 0}, {valueWidth, 60}), "", 28, true, TextAnchor::MiddleCenter);
    button(at(c, "Minus", {1, 0.5f}, {-(right + 88 + valueWidth), 0}, {72, 72}), "Images/parents/minus",
           [step] { step(-1); });
    return value;
}

// "1.5 s", "2 s": a step time in the page's language.
std::string seconds(float v) {
    // Counting in rounded halves avoids printing float digits: 1.5 gives 3 halves, so "1" and
    // ".5", and 2 gives 4 halves, so plain "2".
    const int halves = static_cast<int>(std::lround(v * 2));
    return term("parents_seconds", std::to_string(halves / 2) + (halves % 2 ? ".5" : ""));
}

std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

// Moves to the next multiple of the step in whole percent. Integer division rounds down, so 35 %
// goes up to (3 + 1) * 10 = 40 %; going down, (3 - 1) * 10 = 20 needs the correction below. The
// clamp holds 0 % and 100 % at the ends.
float stepVolume(float v, int direction) {
    int p = static_cast<int>(std::lround(v * 100));
    p = (p / ParentsPage::kVolumeStepPercent + direction) * ParentsPage::kVolumeStepPercent;
    if (direction < 0 && static_cast<int>(std::lround(v * 100)) % ParentsPage::kVolumeStepPercent != 0)
        p += ParentsPage::kVolumeStepPercent;  // 35 % steps down to 30 %, not 20 %
    return std::clamp(p, 0, 100) / 100.0f;
}

// Call it after the setting is written, as it takes no value of its own. With no sound manager yet
// there is nothing to update.
void soundChanged() {
    if (Kestrova::Util::KVSoundManager::HasInstance()) Kestrova::Util::KVSoundManager::Instance()->ApplyParentVolumes();
}

// "http://127.0.0.1:8787/q.php" -> "127.0.0.1:8787": where it goes, in the fewest words.
std::string hostOf(const std::string& url) {
    std::string rest = url;
    // The scheme has to go first, or the cut at the first slash would leave only "http:". An
    // address without a scheme is used from its start.
    if (auto p = rest.find("://"); p != std::string::npos) rest = rest.substr(p + 3);
    // With none of these characters, find_first_of gives npos and the whole rest is kept.
    return rest.substr(0, rest.find_first_of("/?#"));
}

std::string kindName(OutgoingRecord::Kind k) {
    switch (k) {
        case OutgoingRecord::Kind::EventLog: return term("parents_kind_eventlog");
        case OutgoingRecord::Kind::Analytics: return term("parents_kind_analytics");
        case OutgoingRecord::Kind::Push: return term("parents_kind_push");
    }
    return "";
}

std::string stateName(OutgoingRecord::State s) {
    switch (s) {
        case OutgoingRecord::State::Queued: return term("parents_state_queued");
        case OutgoingRecord::State::Sent: return term("parents_state_sent");
        case OutgoingRecord::State::Kept: return term("parents_state_kept");
        case OutgoingRecord::State::NotSent: return term("parents_state_notsent");
    }
    return "";
}

// Null when the root, the object or its Text is missing, so callers check before they write.
eng::Text* textOf(SceneObject* root, const std::string& path) {
    SceneObject* o = root ? root->find(path) : nullptr;
    return o ? o->getComponent<eng::Text>() : nullptr;
}

}  // namespace

// 0 means no limit, and it sits below the lowest limit as a step of its own: up from 0 gives the
// minimum, and down from the minimum gives 0. In between, values snap to multiples of the step,
// held within the limits.
int ParentsPage::nextPlayMinutes(int minutes, int direction) {
    const int lo = ParentSettings::kMinPlayMinutes, hi = ParentSettings::kMaxPlayMinutes;
    if (direction > 0) {
        if (minutes <= 0) return lo;
        return std::min(hi, (minutes / kPlayStepMinutes + 1) * kPlayStepMinutes);
    }
    if (minutes <= lo) return 0;
    // A value on a multiple goes one full step down, one between multiples only to the multiple
    // beneath it. If the step were 5, 10 would go to 5 and 12 to 10, before the lower limit is
    // applied.
    const int down = (minutes % kPlayStepMinutes == 0 ? minutes / kPlayStepMinutes - 1 : minutes / kPlayStepMinutes) *
                     kPlayStepMinutes;
    return std::max(lo, down);
}

ParentsPage* ParentsPage::Current() { return current_; }

// A second call returns the page already open. The result is null if the object could not be
// created.
ParentsPage* ParentsPage::Open() {
    if (current_) return current_;
    SceneObject* root = SceneObject::create(kObjectName);
    if (!root) return nullptr;
    return root->addComponent<ParentsPage>();
}

void ParentsPage::awake() {
    current_ = this;
    // Saved before update first sets the ban, so that onDestroy can put back what was there.
    banBefore_ = Kestrova::Util::KVBaseFramework::isTouchBen;
    build();
    // Must follow build: the controls are created with empty values, and this fills them in.
    Refresh();
    eng::Log::info("Parents' page opened");
}

void ParentsPage::build() {
    SceneObject* root = object();
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->screenMatchMode = eng::ScreenMatchMode::Expand;

    // Covers the whole screen and takes touches, so those beside the panel do not reach what lies
    // below.
    picture(fill(root, "Dim"), "", kDim, true);
    SceneObject* panel = at(root, "Panel", {0.5f, 0.5f}, {0, 0}, kPanelSize);
    picture(panel, "Images/ui/panel/rounded", kWhite, true, kPanelSlice);
    text(box(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-660, 60}), term("parents_title"), 44, true,
         TextAnchor::MiddleCenter);
    button(at(panel, "Close", {1, 1}, {10, 10}, {110, 110}), "Images/ui/buttons/close", [this] { Close(); });
    buildMain(panel);
    buildData(panel);
    // Needs main_, so buildMain has to run first.
    PhotosView::Build(panel, main_);
    // Comes last because it switches views that must already exist; the page opens on the
    // settings.
    ShowData(false);
}

void ParentsPage::buildMain(SceneObject* panel) {
    main_ = fill(panel, "Main");
    SceneObject* m = main_;
    // Two columns below the title row, each a stack of headings and cards from the top down; every
    // heading, label and control has a line or a place of its own, and the rows of both columns
    // line up where they can, so the focus reads the page row by row.
    Column left{m, kLeftX}, right{m, kRightX, 4};

    // One builder for both volume rows, which differ only in name and settings functions. It uses
    // `left` by reference while building, but the button callbacks outlive buildMain, so they
    // capture just the function pointers, by value.
    auto volumeRow = [&left](const char* name, const char* label, float (*get)(), void (*set)(float), bool (*muted)(),
                             void (*setMuted)(bool)) {
        SceneObject* c = left.card(name, kVolumeCardHeight, kSky);
        // The stepper starts 150 in from the right, to leave room for the switch at 20 to 132. Its
        // reach is 390, so the label gets 580 - 24 - 16 - 390 = 150 units.
        labels(c, term(label), "", labelRoom(stepperReach(150, 80)));
        stepper(c, 150, 80, [get, set](int d) {
            set(stepVolume(get(), d));
            soundChanged();
        });
        // The switch shows sound on, the setting stores muted, so both reading and writing are
        // inverted.
        toggleSwitch(
            at(c, "Switch", {1, 0.5f}, {-20, 0}, {112, 64}), [muted] { return !muted(); },
            [setMuted](bool on) {
                setMuted(!on);
                soundChanged();
            });
    };
    left.header("SoundHeader", "parents_section_sound");
    volumeRow("Music", "parents_music", ParentSettings::musicVolume, ParentSettings::setMusicVolume,
              ParentSettings::musicMuted, ParentSettings::setMusicMuted);
    volumeRow("Effects", "parents_effects", ParentSettings::effectsVolume, ParentSettings::setEffectsVolume,
              ParentSettings::effectsMuted, ParentSettings::setEffectsMuted);

    // Gathered from both columns, for the common size set at the end.
    std::vector<eng::Text*> hints;
    left.gap();
    left.header("TimeHeader", "parents_section_time");
    {
        SceneObject* c = left.card("PlayTime", kPlayTimeCardHeight, kYellow);
        // A strip of its own for the controls, from 8 to 80 below the card's top. The hint, 56
        // high and 12 above the bottom of the 150-unit card, starts at 82, just clear of it.
        SceneObject* controls = box(c, "Controls", {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {0, 72});
        text(box(controls, "Label", {0, 0}, {0, 1}, {0, 0.5f}, {24, 0}, {labelRoom(stepperReach(20, 144)), 0}),
             term("parents_play_time"), 28, true, TextAnchor::MiddleLeft);
        stepper(controls, 20, 144,
                [](int d) { ParentSettings::setPlayMinutes(nextPlayMinutes(ParentSettings::playMinutes(), d)); });
        hints.push_back(text(box(c, "Hint", {0, 0}, {1, 0}, {0.5f, 0}, {0, kHintMargin}, {-48, 56}),
                             term("parents_play_time_hint"), 24, false, TextAnchor::UpperLeft));
    }

    left.gap();
    left.header("DataHeader", "parents_section_data");
    {
        // The analytics switch beside its label, the way to the data view at the card's end.
        SceneObject* c = left.card("Analytics", kDataCardHeight, kPink);
        text(box(c, "SwitchLabel", {0, 0}, {0, 1}, {0, 0.5f}, {24, 0}, {168, -8}), term("parents_analytics"), 26, true,
             TextAnchor::MiddleLeft);
        // Stored as "off" but shown as "on", so the value is inverted both ways.
        toggleSwitch(
            at(c, "Switch", {0, 0.5f}, {204, 0}, {112, 64}), [] { return !ParentSettings::analyticsOff(); },
            [](bool on) { ParentSettings::setAnalyticsOff(!on); });
        pill(c, "DataButton", {1, 0.5f}, {-16, 0}, {236, 76}, term("parents_data_button"), [this] { ShowData(true); });
    }

    right.header("PlayHeader", "parents_section_play");
    {
        // Switch play: a card of its own at the top of the column, level with the music row.
        SceneObject* c = right.card("SwitchPlay", kVolumeCardHeight, kGreen);
        labels(c, term("parents_switch"), "", labelRoom(stepperReach(20, 170)));
        // The ends need no check here because SetChoice clamps: minus at 0 asks for -1 and stays
        // at 0, plus at 10 asks for 11 and stays at 10.
        stepper(c, 20, 170, [](int d) { FocusSettings::SetChoice(FocusSettings::Choice() + d); });
    }
    struct SwitchRow {
        const char* name;
        const char* label;
        const char* hint;
        bool (*get)();
        void (*set)(bool);
    };
    // The names here are also the paths Refresh uses to find the switches, such as
    // "LeftHand/Switch"; a new row needs a line there too, or its switch will not follow the
    // setting.
    const SwitchRow rows[] = {
        {"CalmMotion", "parents_calm", "parents_calm_hint", ParentSettings::calmMotion, ParentSettings::setCalmMotion},
        {"LeftHand", "parents_left", "parents_left_hint", ParentSettings::leftHand, ParentSettings::setLeftHand},
        {"TapToPlace", "parents_tap", "parents_tap_hint", ParentSettings::tapToPlace, ParentSettings::setTapToPlace},
        {"HelpingHand", "parents_help", "parents_help_hint", ParentSettings::helpingHand,
         ParentSettings::setHelpingHand},
    };
    // The column's heights add up closely: heading and switch-play card bring y to 232, and four
    // cards of 106 with gaps of 4 bring it to 672, so the last card ends at 668 of the panel's
    // 700. A fifth would not fit.
    for (const auto& r : rows) {
        SceneObject* c = right.card(r.name, kSwitchCardHeight, kGreen);
        hints.push_back(labels(c, term(r.label), term(r.hint), labelRoom(20 + 112)));
        toggleSwitch(at(c, "Switch", {1, 0.5f}, {-20, 0}, {112, 64}), r.get, r.set);
    }
    // Runs after both columns are built, since it needs every hint to settle on one size.
    sameSize(hints, 24, 18);
}

void ParentsPage::buildData(SceneObject* panel) {
    data_ = fill(panel, "Data");
    SceneObject* d = data_;
    button(at(d, "Back", {0, 1}, {-10, 10}, {110, 110}), "Images/ui/buttons/back", [this] { ShowData(false); });
    text(box(d, "Heading", {0, 1}, {0, 1}, {0, 1}, {kLeftX + 8, -90}, {kColumnWidth, 40}), term("parents_section_data"),
         30, true, TextAnchor::MiddleLeft);
    const auto& settings = Kestrova::Util::EngineEditor::KVSettingAppInfomation::Instance();
    struct Kind {
        const char* name;
        const char* key;
        std::string where;
        eng::Color tint;
    };
    // The host names are worked out once, as the page is built, and put into each card's text.
    const Kind kinds[] = {
        {"EventLog", "parents_data_eventlog", hostOf(Kestrova::Util::KVLogSender::url()), kSky},
        {"AnalyticsInfo", "parents_data_analytics", hostOf(plat::HostedKits::desktopEndpoint()), kPink},
        {"PushInfo", "parents_data_push", hostOf(settings.pushServerUrl), kYellow},
    };
    // Cards of 142 every 150 units start at 136, 286 and 436. The last ends at 578, above the
    // photos line at 590.
    float y = 136;
    for (const auto& k : kinds) {
        SceneObject* c = cardAt(d, k.name, kLeftX, y, 142, k.tint);
        text(box(c, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -24}), term(k.key, k.where), 24, false,
             TextAnchor::MiddleLeft);
        y += 150;
    }

    text(box(d, "RecordsHeading", {0, 1}, {0, 1}, {0, 1}, {kRightX + 8, -90}, {kColumnWidth, 40}),
         term("parents_data_recent"), 30, true, TextAnchor::MiddleLeft);
    SceneObject* records = cardAt(d, "Records", kRightX, 136, 300, kGreen);
    // Line i starts 14 + 46 * i below the card's top and is 44 high. The sixth ends at 288, inside
    // the card's 300; a seventh would run out of it, so kRecordsShown and the card's height belong
    // together. refreshData finds the lines by these names.
    for (int i = 0; i < kRecordsShown; ++i)
        text(box(records, "Line" + std::to_string(i), {0, 1}, {1, 1}, {0.5f, 1}, {0, -14.0f - i * 46.0f}, {-40, 44}),
             "", 24, false, TextAnchor::MiddleLeft);
    text(box(d, "Waiting", {0, 1}, {0, 1}, {0, 1}, {kRightX + 8, -446}, {kColumnWidth - 16, 60}), "", 24, false,
         TextAnchor::MiddleLeft);
    text(box(d, "PhotosPrivate", {0, 1}, {0, 1}, {0, 1}, {kLeftX + 8, -590}, {kColumnWidth, 60}),
         term("photos_private"), 24, false, TextAnchor::MiddleLeft);
    SceneObject* idCard = cardAt(d, "InstallIdCard", kRightX, 514, 96, kSky);
    text(box(idCard, "InstallId", {0, 0}, {0, 1}, {0, 0.5f}, {24, 0}, {240, -12}), "", 24, false,
         TextAnchor::MiddleLeft);
    pill(
        idCard, "ResetId", {1, 0.5f}, {-16, 0}, {300, 76}, term("parents_reset_id"),
        [this] {
            // The id is reset first, so the refresh after it shows the new one.
            Kestrova::Util::KVLogSender::ResetInstallId();
            refreshData();
            // Written after refreshData, which sets this same line and would wipe the
            // confirmation.
            if (auto* w = textOf(data_, "Waiting")) w->setText(term("parents_reset_done"));
        },
        "Images/parents/pill_coral");
}

// Exactly one of the two views is active. The data view is read afresh whenever it is shown, but
// does not follow new records while it stays open.
void ParentsPage::ShowData(bool show) {
    showingData_ = show;
    if (main_) main_->setActive(!show);
    if (data_) data_->setActive(show);
    if (show) refreshData();
}

void ParentsPage::refreshData() {
    if (!data_) return;
    auto latest = OutgoingRecords::latest(kRecordsShown);
    SceneObject* records = data_->find("Records");
    for (int i = 0; i < kRecordsShown; ++i) {
        eng::Text* line = textOf(records, "Line" + std::to_string(i));
        if (!line) continue;
        // Every line is written on each refresh, so text from an earlier, longer list does not
        // linger. With no records the first line says so and the others are blank.
        if (i < static_cast<int>(latest.size())) {
            const auto& r = latest[static_cast<size_t>(i)];
            line->setText(r.time + "   " + kindName(r.kind) + " · " + r.name + " · " + stateName(r.state));
        } else {
            line->setText(i == 0 ? term("parents_data_none") : "");
        }
    }
    if (auto* w = textOf(data_, "Waiting")) {
        const size_t waiting = Kestrova::Util::KVLogSender::ReadFailedLog().size();
        w->setText(waiting ? term("parents_data_waiting", std::to_string(waiting)) : "");
    }
    // The id read next belongs to the user data, so that is set up first if it has not been.
    if (!Kestrova::Util::KVLogSender::isUserDataSetted) Kestrova::Util::KVLogSender::SetUserData();
    // Only the first eight characters are shown; substr also accepts a shorter or empty id.
    if (auto* id = textOf(data_, "InstallIdCard/InstallId"))
        id->setText(term("parents_install_id", Kestrova::Util::KVLogSender::id.substr(0, 8)));
}

void ParentsPage::Refresh() {
    // Noted before the values are read, so a change that arrives during the redraw leads to
    // another one on a later frame.
    seenRevision_ = ParentSettings::revision();
    if (!main_) return;
    auto setValue = [this](const std::string& path, const std::string& v) {
        if (auto* t = textOf(main_, path)) t->setText(v);
    };
    setValue("Music/Value", percent(ParentSettings::musicVolume()));
    setValue("Effects/Value", percent(ParentSettings::effectsVolume()));
    const int minutes = ParentSettings::playMinutes();
    setValue("PlayTime/Controls/Value",
             minutes == 0 ? term("parents_off") : term("parents_minutes", std::to_string(minutes)));
    // 0 and the last choice have words of their own, and the rest show the step time: choice 2,
    // for instance, reads 1.5 s.
    const int choice = FocusSettings::Choice();
    setValue("SwitchPlay/Value", choice == 0                             ? term("parents_off")
                                 : choice == FocusSettings::kChoices - 1 ? term("parents_two_switches")
                                                                         : seconds(ParentSettings::switchSeconds()));
    // Two kinds of setting meet here: muted and analyticsOff are inverted so that "on" means sound
    // or analytics on, the others are shown as stored.
    auto sw = [this](const std::string& path, bool on) { showSwitch(main_->find(path), on); };
    sw("Music/Switch", !ParentSettings::musicMuted());
    sw("Effects/Switch", !ParentSettings::effectsMuted());
    sw("CalmMotion/Switch", ParentSettings::calmMotion());
    sw("LeftHand/Switch", ParentSettings::leftHand());
    sw("TapToPlace/Switch", ParentSettings::tapToPlace());
    sw("HelpingHand/Switch", ParentSettings::helpingHand());
    sw("Analytics/Switch", !ParentSettings::analyticsOff());
}

void ParentsPage::update() {
    // The page is modal: the game below takes no touch while it is open (a scene load lifts the
    // ban when it ends, so it is held every frame), and the back key closes the page alone.
    Kestrova::Util::KVBaseFramework::isTouchBen = true;
    // Acts on release, and goes back one level at a time: from the data view to the settings, then
    // whatever the photos view can step back from, and only then out of the page.
    if (eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back)) {
        eng::Input::useKey(eng::Key::Escape);
        eng::Input::useKey(eng::Key::Back);
        if (showingData_)
            ShowData(false);
        else if (!PhotosView::Current() || !PhotosView::Current()->Back())
            Close();
        // The page may just have been closed, so nothing more is drawn this frame.
        return;
    }
    eng::Input::useKey(eng::Key::Escape);
    eng::Input::useKey(eng::Key::Back);
    if (ParentSettings::revision() != seenRevision_) Refresh();
}

void ParentsPage::Close() {
    // Close can be reached from the button, the back key and the automation command; only the
    // first call destroys the object.
    if (closing_) return;
    closing_ = true;
    SceneObject::destroy(object());
}

void ParentsPage::onDestroy() {
    // Only the recorded page restores the ban and reports closing.
    if (current_ != this) return;
    current_ = nullptr;
    Kestrova::Util::KVBaseFramework::isTouchBen = banBefore_;
    eng::Log::info("Parents' page closed");
    // Comes last, so listeners find the page already gone and the earlier ban restored, and may
    // open a new page.
    onClosed.invoke();
}

}  // namespace game::parents

namespace {
// The variable exists for its initialiser, which hands eng::Statics a way to clear the listeners.
// onClosed is static, so they would otherwise outlast every single page.
[[maybe_unused]] const bool kClosedJoined =
    eng::Statics::join("ParentsPage::onClosed", [] { game::parents::ParentsPage::onClosed.clear(); });
}  // namespace
