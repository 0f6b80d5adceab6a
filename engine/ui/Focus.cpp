#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Frame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace eng {

ENG_REGISTER_COMPONENT(Focusable);
ENG_REGISTER_COMPONENT(FocusBlocker);

void Focusable::reflect(Fields& f) {
    Component::reflect(f);
    f.field("group", group).field("coverChecked", coverChecked);
}

namespace {

// Above every canvas, the system dialogs and the toast (32700).
constexpr int kRingOrder = 32760;

enum class Dir { Left, Right, Up, Down };

struct Candidate {
    SceneObject* obj = nullptr;
    Rect rect;  // top-left origin, y down
    int group = 0;
};

struct State {
    Weak<SceneObject> focused;
    bool visible = false;
    Vec2 lastMouse;
    bool haveMouse = false;
    SwitchPlay sw;
    std::function<bool()> hold;
    bool calm = false;
    double dwell = 0;  // seconds left before the switch scan steps on
    bool firstStep = true;
    // The ring's shown rectangle, gliding towards the focused one.
    Rect shown;
    bool haveShown = false;
    Weak<SceneObject> ringObject;
    std::string scene;  // the scene the focus was last placed in
    // False until the child moves or uses the focus on this scene: till then it follows the
    // screen's default (things appear as the scene comes in).
    bool settled = false;
    std::optional<Dir> heldDir;  // the direction held down, repeating
    double repeatAt = 0;
};

State& st() {
    static State s;
    return s;
}

// Each engine starts with the focus hidden and switch play off; the game applies the parents'
// choice after building its engine.
[[maybe_unused]] const bool kJoined = Statics::join("eng::Focus", [] { st() = State{}; });

Rect flipY(Rect r) { return {r.x, Screen::size().y - r.y - r.h, r.w, r.h}; }

bool reaches(const UiHit& h, const SceneObject* o) {
    return h && h.interactable && (h.object == o || h.object->isChildOf(o));
}

ScrollRect* scrollOf(SceneObject* o) {
    for (SceneObject* p = o->parent(); p; p = p->parent())
        if (auto* s = p->getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// Could a finger press it now? Its centre reaches it, or it lies in a scroll view that could be
// pressed where the view shows the content nearest to it.
bool pressable(SceneObject* o, Rect r, const Frame& f) {
    Vec2 c = flipY(r).center();
    Vec2 scr = Screen::size();
    // Off screen, a control's own picture is all there is to hit: only a scroll view brings it in.
    bool onScreen = c.x >= 0 && c.y >= 0 && c.x <= scr.x && c.y <= scr.y;
    if (onScreen && reaches(EventSystem::raycast(c), o)) return true;
    ScrollRect* s = scrollOf(o);
    if (!s) return false;
    auto v = f.screenRectOf(s->viewport ? s->viewport : s->object());
    if (!v || v->w <= 0 || v->h <= 0) return false;
    float x0 = std::max(v->x, 0.0f), x1 = std::min(v->x + v->w, scr.x);
    float y0 = std::max(v->y, 0.0f), y1 = std::min(v->y + v->h, scr.y);
    if (x1 - x0 < 2 || y1 - y0 < 2) return false;
    Rect view = flipY({x0, y0, x1 - x0, y1 - y0});
    Vec2 in{std::clamp(c.x, view.x + 1, view.x + view.w - 1), std::clamp(c.y, view.y + 1, view.y + view.h - 1)};
    UiHit h = EventSystem::raycast(in);
    return h && h.interactable && (h.object == s->object() || h.object->isChildOf(s->object()));
}

SceneObject* rootCanvasOf(SceneObject* o) {
    SceneObject* root = nullptr;
    for (SceneObject* p = o; p; p = p->parent())
        if (p->getComponent<Canvas>()) root = p;
    return root;
}

// A focusable that is not checked like a control (a piece under its board's backdrop) is hidden
// only by UI of another canvas drawn above it (a popup, a dialog's dim).
bool uncovered(SceneObject* o, Rect r) {
    // Off screen (a piece scrolled away in a list), what covers the nearest point on screen counts.
    Vec2 c = flipY(r).center(), scr = Screen::size();
    c = {std::clamp(c.x, 1.0f, std::max(1.0f, scr.x - 1)), std::clamp(c.y, 1.0f, std::max(1.0f, scr.y - 1))};
    UiHit h = EventSystem::raycastAbove(c, o);
    if (!h) return true;
    SceneObject* mine = rootCanvasOf(o);
    return mine && rootCanvasOf(h.object) == mine;
}

std::vector<Candidate> gather() {
    std::vector<Candidate> out;
    World* w = World::current();
    Frame* f = Frame::current();
    if (!w || !f) return out;
    auto consider = [&](SceneObject* o, int group, bool checked) {
        if (!o->activeInHierarchy() || o->isDestroyed()) return;
        auto r = f->screenRectOf(o);
        if (!r || r->w <= 0 || r->h <= 0) return;
        if (checked ? !pressable(o, *r, *f) : !uncovered(o, *r)) return;
        for (auto& c : out)
            if (c.obj == o) return;
        out.push_back({o, *r, group});
    };
    for (auto* s : w->findObjectsOfType<Selectable>())
        if (s->isActiveAndEnabled() && s->isInteractable()) consider(s->object(), 0, true);
    for (auto* fc : w->findObjectsOfType<Focusable>())
        if (fc->isActiveAndEnabled()) consider(fc->object(), fc->group, fc->coverChecked);
    // Tab order: groups, then rows (centres within a third of the smaller height share a row),
    // then left to right. Rows are counted on the sorted centres, so the order is a true order.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.rect.center().y < b.rect.center().y;
    });
    std::vector<int> row(out.size(), 0);
    for (size_t i = 1; i < out.size(); ++i) {
        const Rect& a = out[i - 1].rect;
        const Rect& b = out[i].rect;
        bool same = out[i].group == out[i - 1].group && b.center().y - a.center().y <= std::min(a.h, b.h) / 3;
        row[i] = row[i - 1] + (same ? 0 : 1);
    }
    std::vector<size_t> idx(out.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (row[a] != row[b]) return row[a] < row[b];
        return out[a].rect.center().x < out[b].rect.center().x;
    });
    std::vector<Candidate> sorted;
    for (size_t i : idx) sorted.push_back(out[i]);
    return sorted;
}

int indexOf(const std::vector<Candidate>& cs, const SceneObject* o) {
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].obj == o) return static_cast<int>(i);
    return -1;
}

// The nearest candidate whose centre lies on that side, favouring those in line (their extent
// across overlaps the current one's). -1: none.
int nearestInDirection(const std::vector<Candidate>& cs, int from, Dir d) {
    const Rect& a = cs[static_cast<size_t>(from)].rect;
    Vec2 ca = a.center();
    bool horizontal = d == Dir::Left || d == Dir::Right;
    float sign = d == Dir::Right || d == Dir::Down ? 1.0f : -1.0f;
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Rect& b = cs[i].rect;
        Vec2 cb = b.center();
        float along = (horizontal ? cb.x - ca.x : cb.y - ca.y) * sign;
        if (along <= 1) continue;
        float aLo = horizontal ? a.y : a.x, aHi = horizontal ? a.y + a.h : a.x + a.w;
        float bLo = horizontal ? b.y : b.x, bHi = horizontal ? b.y + b.h : b.x + b.w;
        float gap = std::max(0.0f, std::max(aLo, bLo) - std::min(aHi, bHi));
        float across = std::abs(horizontal ? cb.y - ca.y : cb.x - ca.x);
        float score = along + 3 * gap + 0.5f * across;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

int nearestTo(const std::vector<Candidate>& cs, Vec2 p) {
    int best = -1;
    float bestD = 0;
    for (size_t i = 0; i < cs.size(); ++i) {
        float d = (cs[i].rect.center() - p).length();
        if (best < 0 || d < bestD) {
            best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

void activate(SceneObject* o, Rect r) {
    if (auto* f = o->getComponent<Focusable>(); f && f->isActiveAndEnabled() && f->onActivate) {
        auto fn = f->onActivate;  // the call may destroy the focusable
        fn();
        return;
    }
    // As a tap at the centre: down and up to the press receiver, then the click.
    PointerEventData d;
    d.position = d.pressPosition = flipY(r).center();
    d.pointerEnter = d.rawPointerPress = o;
    Weak<SceneObject> target(o);
    if (SceneObject* down = EventSystem::findHandler(o, UiEventType::PointerDown)) {
        d.pointerPress = down;
        EventSystem::execute(down, UiEventType::PointerDown, d);
        if (SceneObject* still = target.get(); still && !down->isDestroyed())
            EventSystem::execute(down, UiEventType::PointerUp, d);
    }
    if (SceneObject* still = target.get()) {
        if (SceneObject* click = EventSystem::findHandler(still, UiEventType::PointerClick)) {
            d.pointerPress = click;
            d.eligibleForClick = true;
            EventSystem::execute(click, UiEventType::PointerClick, d);
        }
    }
}

float ringScale() { return std::clamp(std::min(Screen::size().x, Screen::size().y) / 720.0f, 0.5f, 3.0f); }

// Scrolls a control in a scroll view fully into sight, with room for the ring around it.
void reveal(SceneObject* o, Rect r) {
    float m = 28 * ringScale();
    if (ScrollRect* s = scrollOf(o)) s->scrollToShow(flipY({r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m}));
}

bool keyDown(Key k) { return Input::getKeyDown(k); }
bool padDown(PadButton b) { return Input::getPadButtonDown(b); }

// A direction's key, d-pad button and stick lean.
struct DirInputs {
    Key key;
    PadButton dpad, stick;
};
constexpr DirInputs kDirInputs[4] = {{Key::Left, PadButton::DpadLeft, PadButton::StickLeft},
                                     {Key::Right, PadButton::DpadRight, PadButton::StickRight},
                                     {Key::Up, PadButton::DpadUp, PadButton::StickUp},
                                     {Key::Down, PadButton::DpadDown, PadButton::StickDown}};

// A direction pressed this frame, or held long enough to repeat: after 0.45 s, every 0.12 s, as
// a held arrow key types on.
std::optional<Dir> directionPressed() {
    constexpr double kFirstRepeat = 0.45, kRepeat = 0.12;
    std::optional<Dir>& held = st().heldDir;
    double& repeatAt = st().repeatAt;
    double now = Time::unscaledTime();
    for (int d = 0; d < 4; ++d) {
        const DirInputs& in = kDirInputs[d];
        if (keyDown(in.key) || padDown(in.dpad) || padDown(in.stick)) {
            held = static_cast<Dir>(d);
            repeatAt = now + kFirstRepeat;
            return held;
        }
    }
    if (!held) return std::nullopt;
    const DirInputs& in = kDirInputs[static_cast<int>(*held)];
    if (!Input::getKey(in.key) && !Input::getPadButton(in.dpad) && !Input::getPadButton(in.stick)) {
        held.reset();
        return std::nullopt;
    }
    if (now < repeatAt) return std::nullopt;
    repeatAt = now + kRepeat;
    return held;
}

void useActivationInput() {
    Input::useKey(Key::Return);
    Input::useKey(Key::Space);
    for (PadButton b : {PadButton::A, PadButton::X, PadButton::Y}) Input::usePadButton(b);
}

// The ring: a nine-sliced rounded band, a dark edge around a bright core, so it reads on light
// and dark boards alike.
constexpr int kRingTex = 96;
constexpr float kRingCorner = 48;  // texture pixels of a corner (half the texture)

std::shared_ptr<Texture> makeRingTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kRingTex, kRingTex, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    const float half = kRingTex / 2.0f, radius = 40, outer = 46, band = 20, edge = 3.5f;
    for (int y = 0; y < kRingTex; ++y) {
        for (int x = 0; x < kRingTex; ++x) {
            // Signed distance to a rounded square of half size `outer` and corner `radius`.
            float qx = std::abs(x + 0.5f - half) - (outer - radius);
            float qy = std::abs(y + 0.5f - half) - (outer - radius);
            float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            float depth = -out;  // inside the outer edge, pixels
            float cover = std::clamp(depth + 0.5f, 0.0f, 1.0f) * std::clamp(band - depth + 0.5f, 0.0f, 1.0f);
            bool core = depth > edge && depth < band - edge;
            float coreMix = core ? std::clamp(std::min(depth - edge, band - edge - depth), 0.0f, 1.0f) : 0.0f;
            Uint8* p = px + y * s->pitch + x * 4;
            float ink = 0.16f;
            p[0] = static_cast<Uint8>(255 * (ink + (1 - ink) * coreMix));
            p[1] = static_cast<Uint8>(255 * (ink + (1 - ink) * coreMix));
            p[2] = static_cast<Uint8>(255 * (0.3f + 0.7f * coreMix));
            p[3] = static_cast<Uint8>(255 * cover);
        }
    }
    return Texture::fromSurface(s);
}

class FocusRing : public Component {
    ENG_COMPONENT(FocusRing)
public:
    FocusRing() { setDrawable(true); }

    bool pushDrawLayer(DrawLayer& l) override {
        l.key = DrawLayer::kOverlayKey;
        l.order = kRingOrder;
        l.worldToDraw = Affine{};
        l.hasClip = false;
        l.alpha = 1;
        l.blocksRaycasts = false;
        l.canvasObject = object();
        return true;
    }

    void draw(DrawList& list) override {
        State& s = st();
        if (!s.visible || !s.haveShown) return;
        if (!tex_) tex_ = makeRingTexture();
        if (!tex_) return;
        if (Frame* f = Frame::current()) f->stayAwake();
        // Calm motion: the band breathes out and in every 1.6 s and its colour drifts between a
        // sunny yellow and a warm orange.
        double t = Time::unscaledTime();
        float phase = s.calm ? 0.0f : static_cast<float>(std::sin(t * 2 * std::numbers::pi / 1.6));
        float scale = ringScale();
        float out = (8 + 4 * phase) * scale;
        float c = 52 * scale;  // the drawn corner
        Rect r{s.shown.x - out - c * 0.25f, s.shown.y - out - c * 0.25f, s.shown.w + 2 * out + c * 0.5f,
               s.shown.h + 2 * out + c * 0.5f};
        // Kept on screen whole: a control at an edge gets its ring along that edge.
        Vec2 scr = Screen::size();
        float x0 = std::max(r.x, 1.0f), y0 = std::max(r.y, 1.0f);
        float x1 = std::min(r.x + r.w, scr.x - 1), y1 = std::min(r.y + r.h, scr.y - 1);
        if (x1 - x0 < 8 || y1 - y0 < 8) return;
        r = {x0, y0, x1 - x0, y1 - y0};
        c = std::min({c, r.w / 2, r.h / 2});
        Color col = Color::lerp({1, 0.84f, 0.2f, 1}, {1, 0.56f, 0.28f, 1}, 0.5f + 0.5f * phase);
        float xs[4] = {r.x, r.x + c, r.x + r.w - c, r.x + r.w};
        float ys[4] = {r.y, r.y + c, r.y + r.h - c, r.y + r.h};
        float us[4] = {0, kRingCorner / kRingTex, 1 - kRingCorner / kRingTex, 1};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1) continue;  // the middle is empty
                // Corners in draw space: bottom-left, top-left, top-right, bottom-right (y down).
                // Each part reaches half a pixel into its neighbours, so no seam shows between them.
                float l = xs[i] - 0.5f, t = ys[j] - 0.5f, rr = xs[i + 1] + 0.5f, b = ys[j + 1] + 0.5f;
                Vec2 q[4] = {{l, b}, {l, t}, {rr, t}, {rr, b}};
                Rect uv{us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]};
                list.addQuad(tex_, q, col, this, false, 0, uv);
            }
        }
    }

private:
    std::shared_ptr<Texture> tex_;
};
ENG_REGISTER_COMPONENT(FocusRing);

void ensureRing() {
    State& s = st();
    if (s.ringObject) return;
    if (!World::current()) return;
    SceneObject* o = SceneObject::create("FocusRing");
    o->dontDestroyOnLoad();
    o->addComponent<FocusRing>();
    s.ringObject = o;
}

bool asleep() {
    State& s = st();
    if (s.hold && s.hold()) return true;
    World* w = World::current();
    if (!w) return true;
    for (auto* b : w->findObjectsOfType<FocusBlocker>())
        if (b->isActiveAndEnabled()) return true;
    return false;
}

// A screen's first focus: the nearest to the middle among its first group (a puzzle's pieces
// before its buttons).
int defaultIndex(const std::vector<Candidate>& cs) {
    int group = cs.front().group;
    for (auto& c : cs) group = std::min(group, c.group);
    std::vector<Candidate> first;
    std::vector<int> at;
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].group == group) {
            first.push_back(cs[i]);
            at.push_back(static_cast<int>(i));
        }
    return at[static_cast<size_t>(nearestTo(first, Screen::size() * 0.5f))];
}

void setFocus(const std::vector<Candidate>& cs, int i) {
    State& s = st();
    s.settled = true;
    s.focused = cs[static_cast<size_t>(i)].obj;
    reveal(cs[static_cast<size_t>(i)].obj, cs[static_cast<size_t>(i)].rect);
}

// The switch scan: steps, selects, and the pauses around them.
void switchScan(const std::vector<Candidate>& cs, int& cur, bool screenChanged) {
    State& s = st();
    float interval = s.sw.interval;
    if (screenChanged) {
        s.firstStep = true;
        s.dwell = 2.0 * interval;
    }
    bool select = false, step = false;
    if (s.sw.switches == 2) {
        step = keyDown(Key::Space) || padDown(PadButton::X);
        select = keyDown(Key::Return) || padDown(PadButton::A);
    } else {
        select = keyDown(Key::Space) || keyDown(Key::Return) || padDown(PadButton::A) || padDown(PadButton::X) ||
                 padDown(PadButton::Y);
    }
    if (cs.empty()) return;
    if (select && cur >= 0) {
        useActivationInput();
        SceneObject* o = cs[static_cast<size_t>(cur)].obj;
        Rect r = cs[static_cast<size_t>(cur)].rect;
        s.dwell = 2.0 * interval;  // the step after a choice waits a further interval
        s.firstStep = false;
        s.settled = true;
        activate(o, r);
        return;
    }
    if (step) {
        Input::useKey(Key::Space);
        Input::usePadButton(PadButton::X);
        cur = (cur + 1) % static_cast<int>(cs.size());
        setFocus(cs, cur);
        return;
    }
    if (s.sw.switches != 1) return;
    s.dwell -= Time::unscaledDeltaTime();
    if (s.dwell > 0) return;
    s.firstStep = false;
    s.dwell = interval;
    cur = (cur + 1) % static_cast<int>(cs.size());
    setFocus(cs, cur);
}

}  // namespace

SceneObject* Focus::focused() { return st().focused.get(); }
bool Focus::visible() { return st().visible && st().focused.get() != nullptr; }

std::optional<Rect> Focus::focusedRect() {
    SceneObject* o = focused();
    Frame* f = Frame::current();
    if (!o || !f) return std::nullopt;
    return f->screenRectOf(o);
}

std::vector<SceneObject*> Focus::candidates() {
    std::vector<SceneObject*> out;
    if (asleep()) return out;
    for (auto& c : gather()) out.push_back(c.obj);
    return out;
}

void Focus::focus(SceneObject* obj) {
    st().focused = obj;
    st().visible = obj != nullptr;
}

void Focus::setSwitchPlay(const SwitchPlay& sw) {
    SwitchPlay v = sw;
    v.interval = std::isfinite(v.interval) ? std::clamp(v.interval, 1.0f, 5.0f) : 2.0f;
    v.switches = v.switches == 2 ? 2 : 1;
    bool turnedOn = v.on && !st().sw.on;
    st().sw = v;
    if (turnedOn) {
        st().firstStep = true;
        st().dwell = 2.0 * v.interval;
    }
}

const SwitchPlay& Focus::switchPlay() { return st().sw; }
void Focus::setHold(std::function<bool()> hold) { st().hold = std::move(hold); }
void Focus::setCalmMotion(bool calm) { st().calm = calm; }

void Focus::tick() {
    State& s = st();
    // The pointer takes over: the ring goes (switch play keeps it, a helper's tap aside).
    Vec2 mouse = Input::mousePosition();
    bool mouseMoved = s.haveMouse && !(mouse == s.lastMouse);
    s.lastMouse = mouse;
    s.haveMouse = true;
    auto p = Input::pointer();
    if (!s.sw.on && ((p && p->phase == TouchPhase::Began) || mouseMoved)) {
        s.visible = false;
        s.haveShown = false;
    }
    // Pointer play pays nothing: no search until a key or button asks for the focus.
    if (!s.sw.on && !s.visible && !Input::anyKeyOrPadDown()) return;
    if (asleep()) {
        s.visible = false;
        s.haveShown = false;
        return;
    }

    // A new scene starts afresh in its middle, wherever the ring was on the last one.
    if (std::string scene = SceneManager::activeSceneName(); scene != s.scene) {
        s.scene = scene;
        s.focused = nullptr;
        s.haveShown = false;
        s.settled = false;
    }
    std::vector<Candidate> cs = gather();
    int cur = indexOf(cs, s.focused.get());
    bool screenChanged = false;
    if (!s.settled && !cs.empty()) {
        if (int d = defaultIndex(cs); d != cur) {
            screenChanged = true;
            cur = d;
            s.focused = cs[static_cast<size_t>(cur)].obj;
        }
    }
    if (cur < 0) {
        // The focused thing went (a popup closed, a new scene): the nearest one takes it.
        screenChanged = true;
        if (!cs.empty()) {
            // A new screen starts in its middle, where its main choices are.
            cur = nearestTo(cs, s.haveShown ? s.shown.center() : Screen::size() * 0.5f);
            s.focused = cs[static_cast<size_t>(cur)].obj;
        } else {
            s.focused = nullptr;
        }
    }

    if (s.sw.on) {
        s.visible = true;
        switchScan(cs, cur, screenChanged && !cs.empty());
    } else if (!cs.empty()) {
        bool tab = keyDown(Key::Tab);
        auto dir = directionPressed();
        bool act = keyDown(Key::Return) || keyDown(Key::Space) || padDown(PadButton::A);
        if (!s.visible) {
            if (tab || dir || act) {
                s.visible = true;  // the first press shows where the focus is
                if (act) useActivationInput();
                reveal(cs[static_cast<size_t>(cur)].obj, cs[static_cast<size_t>(cur)].rect);
            }
        } else if (act) {
            useActivationInput();
            s.settled = true;
            activate(cs[static_cast<size_t>(cur)].obj, cs[static_cast<size_t>(cur)].rect);
        } else if (tab) {
            int n = static_cast<int>(cs.size());
            cur = (cur + (Input::getKey(Key::Shift) ? n - 1 : 1)) % n;
            setFocus(cs, cur);
        } else if (dir) {
            if (int next = nearestInDirection(cs, cur, *dir); next >= 0) {
                cur = next;
                setFocus(cs, cur);
            }
        }
    }

    // The ring glides to the focused rectangle over a few frames.
    SceneObject* fo = s.focused.get();
    if (s.visible && fo) {
        ensureRing();
        int i = indexOf(cs, fo);
        Rect target = i >= 0 ? cs[static_cast<size_t>(i)].rect : s.shown;
        if (!s.haveShown) {
            s.shown = target;
            s.haveShown = true;
        } else {
            float k = 1 - std::exp(-Time::unscaledDeltaTime() / 0.05f);
            auto lerp = [k](float a, float b) { return std::abs(b - a) < 0.5f ? b : a + (b - a) * k; };
            s.shown = {lerp(s.shown.x, target.x), lerp(s.shown.y, target.y), lerp(s.shown.w, target.w),
                       lerp(s.shown.h, target.h)};
        }
    } else {
        s.haveShown = false;
    }
}

}  // namespace eng
