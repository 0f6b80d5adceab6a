/*
 * Turns one dialog description into a native alert or a downloaded picture with two click areas,
 * and funnels what the player does into a single yes/no answer. DrawPopup() chooses the form; the
 * picture form is a routine that checks the dialog, downloads, measures, decodes and only then
 * builds the canvas. Buttons, the back key and the alert's callbacks hold a weak reference to an
 * EventPopupAnswer component instead of the draw, so they reach answer() only while both still
 * exist.
 */
#include "game/eventpopup/EventPopupDraw.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Work.h"
#include "engine/data/JpegSegments.h"
#include "engine/input/Input.h"
#include "engine/net/Picture.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/SystemDialog.h"

namespace Kestrova::Util {

using nlohmann::json;

namespace {

constexpr eng::Vec2 kReference{1663, 768};
// The picture keeps this much of the screen free around it when it has to be scaled down.
constexpr float kFitShare = 0.94f;

std::optional<std::string> textMember(const json& o, const char* key) {
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// Stands for its draw on the objects whose callbacks answer it (the picture canvas, the alert's
// kept object): the draw destroys those objects when it goes, so a callback that finds this
// component through its Weak finds a live draw.
class EventPopupAnswer : public eng::Component {
    ENG_COMPONENT(EventPopupAnswer)
public:
    EventPopupDraw* draw = nullptr;
    static void give(const eng::Weak<EventPopupAnswer>& to, bool isOK) {
        if (EventPopupAnswer* a = to.get(); a && a->draw) a->draw->answer(isOK);
    }
};
ENG_REGISTER_COMPONENT(EventPopupAnswer);

// On the picture canvas: keeps the popup modal while it shows (the game's touch framework held,
// the back key taken as "close") and the picture inside the screen after a resize.
class EventPopupCanvas : public eng::Component {
    ENG_COMPONENT(EventPopupCanvas)
public:
    std::function<void()> onBack;
    eng::Weak<eng::SceneObject> popup;
    eng::Vec2 pictureSize{0, 0};

    // After the system dialogs (-20000), before the game's components and the back-key routine.
    int executionOrder() const override { return -15000; }

    // Takes the touch hold only if nobody else has it; bannedTouch_ remembers that, so onDisable()
    // never releases a hold that other code had set.
    void onEnable() override {
        if (!KVBaseFramework::isTouchBen) {
            KVBaseFramework::isTouchBen = true;
            bannedTouch_ = true;
        }
        fit();
    }
    void onDisable() override {
        if (bannedTouch_) KVBaseFramework::isTouchBen = false;
        bannedTouch_ = false;
    }
    void update() override {
        fit();
        // A system dialog above the picture answers the key first.
        if (plat::SystemDialog::isModalOpen()) return;
        // The answer is given on release, yet the press and the held state are consumed too, for
        // both keys; otherwise components updated later could react to the same back key while the
        // popup is up.
        bool released = eng::Input::getKeyUp(eng::Key::Escape) || eng::Input::getKeyUp(eng::Key::Back);
        if (released || eng::Input::getKeyDown(eng::Key::Escape) || eng::Input::getKeyDown(eng::Key::Back) ||
            eng::Input::getKey(eng::Key::Escape) || eng::Input::getKey(eng::Key::Back)) {
            eng::Input::useKey(eng::Key::Escape);
            eng::Input::useKey(eng::Key::Back);
        }
        if (released && onBack) {
            auto back = onBack;  // the answer deactivates this object
            back();
        }
    }

private:
    // Shrinks the picture, never enlarges it. Dividing the screen by the scaler's factor gives the
    // canvas size in its own units: with 1920 x 1080 and a factor of 1.5 that is 1280 x 720, so a
    // 1000 x 900 picture gets min(1.2032, 0.752) = 0.752, while a 400 x 300 one stays at 1. Until
    // popup and pictureSize are set it changes nothing.
    void fit() {
        eng::SceneObject* p = popup.get();
        auto* scaler = getComponent<eng::CanvasScaler>();
        if (!p || !scaler || pictureSize.x <= 0 || pictureSize.y <= 0) return;
        eng::Vec2 screen = eng::Screen::size();
        scaler->matchWidthOrHeight = screen.x > screen.y ? 1.0f : 0.0f;
        float factor = scaler->computeScaleFactor(screen);
        if (factor <= 0) return;
        float room =
            std::min(screen.x / factor * kFitShare / pictureSize.x, screen.y / factor * kFitShare / pictureSize.y);
        float s = std::min(1.0f, room);
        p->setLocalScale({s, s, 1});
    }
    bool bannedTouch_ = false;
};
ENG_REGISTER_COMPONENT(EventPopupCanvas);

EventPopupDraw::EventPopupDraw(json dialogType, eng::Component* routineHost)
    : joEventPopupDialogType(std::move(dialogType)), host_(routineHost) {}

// The download routine reads this draw's members, so it is stopped first. Then each answer
// component loses its pointer before its object is destroyed, which also covers a canvas still
// waiting out the 0.5 s after an answer.
EventPopupDraw::~EventPopupDraw() {
    if (eng::Component* host = host_.get(); host && host->isRoutineRunning(download_)) host->stopRoutine(download_);
    for (eng::SceneObject* o : {eventPopupObj.get(), alertObj_.get()}) {
        if (!o) continue;
        if (auto* a = o->getComponent<EventPopupAnswer>()) a->draw = nullptr;
        eng::SceneObject::destroy(o);
    }
}

eng::Weak<EventPopupAnswer> EventPopupDraw::answerTo(eng::SceneObject* obj) {
    auto* a = obj->addComponent<EventPopupAnswer>();
    a->draw = this;
    return a;
}

// True for a picture means only that the download was started; a later failure shows up in
// failed(). An alert is handed over before this returns.
bool EventPopupDraw::DrawPopup(const EventPopupAlertAction& action) {
    std::string type = textMember(joEventPopupDialogType, "type").value_or("");
    if (type == "alert") return CreateAlertEventPopup(action);
    if (type == "image") {
        eng::Component* host = host_.get();
        if (!host) {
            eng::Log::warning("[EventPopup] no object to download the event picture on");
            return false;
        }
        download_ = host->startRoutine(CreateImageEventPopup());
        return true;
    }
    eng::Log::warning("[EventPopup] dialog type \"" + type + "\" is neither \"alert\" nor \"image\"; nothing shown");
    return false;
}

bool EventPopupDraw::CreateAlertEventPopup(const EventPopupAlertAction& action) {
    if (!action) return false;
    const json& d = joEventPopupDialogType;
    std::optional<std::string> close = textMember(d, "close_btn");
    if (close && close->empty()) close.reset();
    if (eng::SceneObject* old = alertObj_.get()) eng::SceneObject::destroy(old);
    eng::SceneObject* holder = eng::SceneObject::create("EventPopupAlert");
    holder->dontDestroyOnLoad();  // the dialog may be answered after a scene change
    alertObj_ = holder;
    eng::Weak<EventPopupAnswer> to = answerTo(holder);
    action(
        textMember(d, "title"), textMember(d, "message"), textMember(d, "ok_btn"), close,
        [to] { EventPopupAnswer::give(to, true); }, [to] { EventPopupAnswer::give(to, false); });
    eng::Trace::record("event_popup", {{"event", "shown"}, {"form", "alert"}});
    return true;
}

std::optional<std::vector<int>> EventPopupDraw::ReadRect(const json& dialog, const char* key) {
    if (!dialog.is_object()) return std::nullopt;
    auto it = dialog.find(key);
    if (it == dialog.end() || !it->is_array() || it->size() != 4) return std::nullopt;
    std::vector<int> out;
    for (const auto& v : *it) {
        if (!v.is_number_integer()) return std::nullopt;
        auto n = v.get<std::int64_t>();
        // Limiting each number to a million either way keeps the x + w and y + h sums in
        // ClampRect() far from int overflow: at most 2,000,000.
        out.push_back(static_cast<int>(std::clamp<std::int64_t>(n, -1000000, 1000000)));
    }
    return out;
}

// Expects four values, as ReadRect() gives. In a 400 x 60 picture [-20, 30, 100, 50] spans x -20
// to 80 and y 30 to 80; clamped that is 0 to 80 and 30 to 60, so the result is [0, 30, 80, 30]. A
// rect wholly outside ends with zero width or height, and a negative size counts as zero.
std::vector<int> EventPopupDraw::ClampRect(const std::vector<int>& rect, int width, int height) {
    int x = std::clamp(rect[0], 0, width);
    int y = std::clamp(rect[1], 0, height);
    // The far edges are clamped too, so a rect partly outside keeps its part inside.
    int right = std::clamp(rect[0] + std::max(rect[2], 0), 0, width);
    int bottom = std::clamp(rect[1] + std::max(rect[3], 0), 0, height);
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

// Reads just the header, so the size can be judged before any pixel is decoded. Each branch checks
// the length before it indexes, and a short or foreign buffer gives none.
std::optional<std::pair<int, int>> EventPopupDraw::PictureSize(const std::vector<std::uint8_t>& b) {
    auto be32 = [&](size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
    };
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 24 && std::equal(png, png + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' &&
        b[15] == 'R') {
        // In a PNG the IHDR chunk comes first, with big-endian width at byte 16 and height at byte
        // 20, hence the 24-byte minimum; bytes 00 00 04 00 read as 1024. The upper limit keeps the
        // cast to int in range.
        uint32_t w = be32(16), h = be32(20);
        if (w == 0 || h == 0 || w > 1000000 || h > 1000000) return std::nullopt;
        return std::make_pair(int(w), int(h));
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        std::optional<std::pair<int, int>> size;
        eng::JpegSegments::walk(b, [&](const eng::JpegSegments::Segment& s) {
            const std::uint8_t m = s.marker;
            // Start-of-frame markers carry the picture size. C4, C8 and CC lie in the same range
            // but are the Huffman table, a reserved code and the arithmetic coding table, so they
            // are passed over.
            bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (!sof) return true;
            if (s.at + 9 <= b.size()) {
                // Height is stored before width: two marker bytes, two length bytes and one
                // precision byte put height at +5 and width at +7. Bytes 02 58 03 20 there mean
                // 600 high and 800 wide.
                int h = (int(b[s.at + 5]) << 8) | b[s.at + 6];
                int w = (int(b[s.at + 7]) << 8) | b[s.at + 8];
                if (w != 0 && h != 0) size = std::make_pair(w, h);
            }
            return false;
        });
        return size;
    }
    return std::nullopt;
}

// Every early exit sets failed_, because DrawPopup() answers true whatever happens in here. The
// rects are read first, so a dialog without usable ones costs no download.
eng::Routine EventPopupDraw::CreateImageEventPopup() {
    const json& d = joEventPopupDialogType;
    std::optional<std::string> url;
    if (d.is_object() && d.contains("image")) url = textMember(d["image"], "url");
    std::optional<std::vector<int>> okRect = ReadRect(d, "ok_rect");
    std::optional<std::vector<int>> closeRect = ReadRect(d, "close_rect");
    if (!url || url->empty() || !okRect || !closeRect) {
        eng::Log::warning("[EventPopup] the picture dialog lacks \"image\".\"url\" or a rect of four integers");
        failed_ = true;
        co_return;
    }
    std::shared_ptr<eng::WebRequest> req = eng::WebRequest::get(*url);
    req->setTimeouts(connectSeconds, totalSeconds);
    req->setMaxBytes(kMaxPictureBytes);
    req->send();
    eng::WebRequest* r = req.get();
    co_await eng::wait::until([r] { return r->isDone(); });
    if (req->result() != eng::WebResult::Success) {
        eng::Log::error("[EventPopup] picture " + *url + ": " + req->error());
        failed_ = true;
        co_return;
    }
    std::optional<std::pair<int, int>> size = PictureSize(req->bytes());
    // A file within the byte limit can still unpack to a huge bitmap, so the sides are checked
    // before decoding; 2048 passes, 2049 does not.
    if (!size || size->first > kMaxPictureSide || size->second > kMaxPictureSide) {
        eng::Log::error("[EventPopup] picture " + *url + ": " +
                        (size ? "larger than " + std::to_string(kMaxPictureSide) + " pixels a side"
                              : std::string("not a PNG or JPEG picture")) +
                        ". An error occurred: Texture download failed or returned null.");
        failed_ = true;
        co_return;
    }
    // The decode job owns its bytes through this shared copy, so the request can be dropped at
    // once and the job stays valid even if this routine is stopped meanwhile.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(req->bytes());
    req.reset();
    auto decode = [bytes] { return eng::OwnedSurface(eng::decodePicture(*bytes)); };
    eng::OwnedSurface surface = co_await eng::wait::work(decode);  // stopped meanwhile: freed unseen
    std::shared_ptr<eng::Texture> texture = eng::Texture::fromSurface(surface.release(), 1.0f);
    // The side limit was checked against the header alone, so the decoded size has to match it or
    // the limit would mean nothing.
    if (!texture || texture->width() != size->first || texture->height() != size->second) {
        eng::Log::error("[EventPopup] picture " + *url +
                        ": An error occurred: Texture download failed or returned null.");
        failed_ = true;
        co_return;
    }
    CreateImage(std::move(texture), *okRect, *closeRect);
}

void EventPopupDraw::CreateImage(std::shared_ptr<eng::Texture> texture, const std::vector<int>& okRect,
                                 const std::vector<int>& closeRect) {
    if (!texture || answered_ || eventPopupObj.get()) return;
    int w = texture->width(), h = texture->height();
    eng::SceneObject* root = eng::SceneObject::create("PopupCanvas");
    root->setHasRect(true);
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = kReference;
    scaler->screenMatchMode = eng::ScreenMatchMode::MatchWidthOrHeight;
    eng::Vec2 screen = eng::Screen::size();
    scaler->matchWidthOrHeight = screen.x > screen.y ? 1.0f : 0.0f;

    eng::SceneObject* fade = eng::SceneObject::createRect("fade", root, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    fade->addComponent<eng::Image>()->color = {0, 0, 0, 0.4f};

    eng::SceneObject* popup = eng::SceneObject::createRect(
        "popup", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {float(w), float(h)}});
    auto* picture = popup->addComponent<eng::Image>();
    picture->sprite = std::move(texture);

    eng::Weak<EventPopupAnswer> to = answerTo(root);
    // Anchor and pivot sit at the picture's top-left corner and the canvas counts y upward, so the
    // picture's downward y is negated: x 100, y 600 becomes offset (100, -600). As children of the
    // picture the areas shrink with it in fit(). The fully transparent image gives the button a
    // graphic without hiding the artwork.
    auto addArea = [&](const char* name, const std::vector<int>& rect, bool ok) {
        std::vector<int> r = ClampRect(rect, w, h);
        eng::SceneObject* area = eng::SceneObject::createRect(
            name, popup, {{0, 1}, {0, 1}, {0, 1}, {float(r[0]), -float(r[1])}, {float(r[2]), float(r[3])}});
        auto* img = area->addComponent<eng::Image>();
        img->color = {0, 0, 0, 0};
        auto* button = area->addComponent<eng::Button>();
        button->targetGraphic = img;
        button->onClick.add([to, ok] { EventPopupAnswer::give(to, ok); });
    };
    addArea("ok", okRect, true);
    addArea("close", closeRect, false);

    auto* guard = root->addComponent<EventPopupCanvas>();
    guard->popup = popup;
    guard->pictureSize = {float(w), float(h)};
    guard->onBack = [to] { EventPopupAnswer::give(to, false); };
    eventPopupObj = root;
    eng::Trace::record("event_popup", {{"event", "shown"}, {"form", "image"}, {"width", w}, {"height", h}});
}

void EventPopupDraw::OnOKBtn() { answer(true); }

void EventPopupDraw::OnCloseBtn() { answer(false); }

// The flag is set first, so a second answer from inside a handler, or during the 0.5 s in which
// the hidden canvas still exists, is dropped. Deactivating the canvas lets its onDisable() release
// the touch hold before the handlers run, and onClickPopup comes last, with no member used after
// it.
void EventPopupDraw::answer(bool isOK) {
    if (answered_) return;
    answered_ = true;
    if (eng::SceneObject* c = eventPopupObj.get()) {
        c->setActive(false);
        eng::SceneObject::destroy(c, 0.5f);
    }
    if (eng::SceneObject* a = alertObj_.get()) eng::SceneObject::destroy(a);
    eng::Trace::record("event_popup", {{"event", "answer"}, {"ok", isOK}});
    onClickPopup.invoke(isOK);
}

}  // namespace Kestrova::Util
