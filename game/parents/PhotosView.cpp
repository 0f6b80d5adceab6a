/*
 * Lets a parent pick pictures, frame them for the board and keep or remove them. Files arrive from
 * the chooser or as drops seen in update; a single one goes to BeginFraming and several go
 * straight to AddFiles. Framing holds the decoded picture in pending_ and the box in crop_, and
 * input changes crop_ through Move and Zoom, which redraw with showCrop. SaveFraming hands the
 * picture to a worker through the save routine, and finishSaving brings the result back to the
 * view. From then until the end saving_ is set, and the framing methods and update's input turn
 * away.
 */
#include "game/parents/PhotosView.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/automation/Automation.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Weak.h"
#include "engine/core/Work.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/parents/ParentsWidgets.h"
#include "game/photos/PhotoCommands.h"
#include "platform/FileChooser.h"

namespace game::parents {

ENG_REGISTER_COMPONENT(PhotosView);

namespace {

using namespace Widgets;
using eng::SceneObject;
using eng::TextAnchor;
using eng::Vec2;

constexpr eng::Color kShade{0x24 / 255.0f, 0x30 / 255.0f, 0x5e / 255.0f, 0.55f};
constexpr int kColumns = 8;
constexpr Vec2 kCard{140, 103}, kPreviewArea{820, 440};
// Zoom steps multiply, so one step in and one step out cancel unless the crop was clamped between
// them. Move steps are fractions of the picture: 0.02 is a fiftieth of its width or height.
constexpr double kZoomStep = 1.15, kMoveStep = 0.02;
constexpr int kFramingDetail = 2;

// Copies row by row because an SDL surface may pad its rows: pitch can be larger than width * 4,
// while the source rows are packed tightly. Returns null when SDL cannot make the surface.
std::shared_ptr<eng::Texture> textureOf(const game::photos::RgbaPicture& p) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < p.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    p.rgba.data() + static_cast<size_t>(y) * p.width * 4, static_cast<size_t>(p.width) * 4);
    return eng::Texture::fromSurface(s, 1.0f);
}

// A rectangle of the preview, from its top-left corner (y down), in preview units.
void place(SceneObject* o, double x, double y, double w, double h) {
    if (!o) return;
    eng::RectData& r = o->rect();
    // Anchor and pivot sit at the parent's top-left corner, where layout y grows upward, hence the
    // minus on y. Negative sizes become 0, so a shade with no room vanishes instead of turning
    // inside out.
    r.anchorMin = r.anchorMax = r.pivot = {0, 1};
    r.anchoredPosition = {static_cast<float>(x), static_cast<float>(-y)};
    r.sizeDelta = {static_cast<float>(std::max(0.0, w)), static_cast<float>(std::max(0.0, h))};
}

nlohmann::json dropCommand(const nlohmann::json& req) {
    auto it = req.find("files");
    if (it == req.end() || !it->is_array() || it->empty())
        return {{"ok", false}, {"error", "\"files\" is a list of paths"}};
    // The whole list is checked before the first drop is injected, so one bad entry means that
    // nothing is dropped.
    for (const auto& f : *it)
        if (!f.is_string()) return {{"ok", false}, {"error", "\"files\" is a list of paths"}};
    for (const auto& f : *it) eng::Input::injectDrop(f.get<std::string>());
    return {{"ok", true}, {"dropped", it->size()}};
}

}  // namespace

void startPhotos() { eng::Automation::addCommand("drop", dropCommand); }

PhotosView* PhotosView::Build(SceneObject* panel, SceneObject* mainView) {
    // This object stays active for as long as the page has it; Show switches only its child
    // "View". That is how update can still notice a drop while the photos are hidden.
    SceneObject* o = fill(panel, "Photos");
    if (!o) return nullptr;
    auto* v = o->addComponent<PhotosView>();
    v->build(panel, mainView);
    return v;
}

PhotosView* PhotosView::Current() { return current_; }

void PhotosView::build(SceneObject* panel, SceneObject* mainView) {
    current_ = this;
    main_ = mainView;
    if (main_)
        pill(
            main_, "PhotosButton", {0, 1}, {32, -16}, {250, 72}, term("photos_section"), [this] { Show(true); },
            "Images/parents/pill_coral");
    view_ = fill(object(), "View");
    (void)panel;
    button(at(view_, "Back", {0, 1}, {-10, 10}, {110, 110}), "Images/ui/buttons/back", [this] { Back(); });
    text(box(view_, "Heading", {0, 1}, {0, 1}, {0, 1}, {38, -90}, {560, 40}), term("photos_section"), 30, true,
         TextAnchor::MiddleLeft);
    text(box(view_, "Count", {1, 1}, {1, 1}, {1, 1}, {-38, -90}, {300, 40}), "", 28, false, TextAnchor::MiddleRight);
    text(box(view_, "Private", {0, 1}, {1, 1}, {0, 1}, {38, -132}, {-76, 40}), term("photos_private"), 26, false,
         TextAnchor::MiddleLeft);
    pill(view_, "Add", {0, 1}, {38, -186}, {300, 80}, term("photos_add"), [this] { chooseFile(); });
    text(box(view_, "Status", {0, 1}, {1, 1}, {0, 1}, {360, -188}, {-400, 76}), term("photos_drop_hint"), 24, false,
         TextAnchor::MiddleLeft);
    // Room for three rows of eight cards with their gaps: 8 * 148 = 1184 wide and 3 * 117 = 351
    // high. The steps here must match those used in refresh.
    grid_ = box(view_, "Grid", {0, 1}, {0, 1}, {0, 1}, {38, -300}, {kColumns * (kCard.x + 8), 3 * (kCard.y + 14)});

    framing_ = fill(view_, "Framing");
    // This picture catches touches and covers the whole view, so the cards and buttons under it
    // cannot be pressed while framing.
    picture(framing_, "Images/ui/panel/rounded", kWhite, true, kPanelSlice);
    text(box(framing_, "Hint", {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-240, 44}), term("photos_frame_hint"), 26, false,
         TextAnchor::MiddleCenter);
    preview_ = at(framing_, "Preview", {0.5f, 1}, {0, -100}, kPreviewArea);
    pill(framing_, "ZoomOut", {0.5f, 0}, {-420, 62}, {96, 80}, "-", [this] { Zoom(1 / kZoomStep); });
    pill(framing_, "ZoomIn", {0.5f, 0}, {-310, 62}, {96, 80}, "+", [this] { Zoom(kZoomStep); });
    pill(
        framing_, "Cancel", {0.5f, 0}, {140, 62}, {240, 80}, term("photos_cancel"), [this] { CancelFraming(); },
        "Images/parents/pill_coral");
    pill(framing_, "Save", {0.5f, 0}, {400, 62}, {240, 80}, term("photos_save"), [this] { SaveFraming(); });
    framing_->setActive(false);
    view_->setActive(false);
}

bool PhotosView::shown() const { return view_ && view_->activeSelf(); }

void PhotosView::Show(bool show) {
    if (!view_) return;
    view_->setActive(show);
    // The main view and this one take turns on the same panel. The grid is rebuilt on showing, so
    // it reflects what the store lists now.
    if (main_) main_->setActive(!show);
    if (show) refresh();
}

bool PhotosView::Back() {
    // Must come before the framing test: framing() is also true while saving, and CancelFraming
    // would then do nothing. Returning true uses up the back key, so the view stays as it is.
    if (saving()) return true;  // a photo being written is not dropped half-way
    if (framing()) {
        CancelFraming();
        return true;
    }
    if (!shown()) return false;
    Show(false);
    return true;
}

void PhotosView::setStatus(const std::string& line) {
    status_ = line;
    if (auto* t = view_ ? view_->find("Status") : nullptr)
        if (auto* txt = t->getComponent<eng::Text>()) txt->setText(line);
    eng::Log::info("My photos: " + line);
}

void PhotosView::refresh() {
    if (!grid_) return;
    std::vector<game::photos::KeptPhoto> kept = store_.list();
    if (auto* c = view_->find("Count"))
        if (auto* t = c->getComponent<eng::Text>()) {
            std::string line = term("photos_count", std::to_string(kept.size()));
            // term fills only "{0}", the number kept; the limit in "{1}" is put in here, if the
            // translation has that mark.
            if (auto p = line.find("{1}"); p != std::string::npos)
                line.replace(p, 3, std::to_string(game::photos::kMaxPhotos));
            t->setText(line);
        }
    // The cards are rebuilt from nothing each time, since their names and places follow the
    // position in the list and shift when a photo is removed.
    for (auto* child : grid_->children()) SceneObject::destroy(child);
    for (size_t k = 0; k < kept.size(); ++k) {
        // Card 10, for example, is in column 10 % 8 = 2 and row 10 / 8 = 1, so it lies at x = 2 *
        // 148 = 296 and 117 below the top.
        float x = static_cast<float>(k % kColumns) * (kCard.x + 8),
              y = static_cast<float>(k / kColumns) * (kCard.y + 14);
        SceneObject* card = box(grid_, "Card_" + std::to_string(k), {0, 1}, {0, 1}, {0, 1}, {x, -y}, kCard);
        auto* img = card->addComponent<eng::Image>();
        img->sprite = eng::Texture::loadFromFile(kept[k].thumb);
        img->raycastTarget = false;
        // The press keeps the photo's id and not its index, so it names the same photo however the
        // list is ordered.
        std::string id = kept[k].id;
        button(at(card, "Remove", {1, 1}, {-6, -6}, {52, 52}), "Images/ui/buttons/close", [this, id] { Remove(id); });
    }
    // At the limit the button goes away; a drop can still come in, and BeginFraming answers that
    // case itself.
    if (auto* add = view_->find("Add")) add->setActive(kept.size() < static_cast<size_t>(game::photos::kMaxPhotos));
}

void PhotosView::Remove(const std::string& id) {
    store_.remove(id);
    refresh();
}

// Each file is tried even after another has failed. With several failures the line names the last
// one, and the success text appears only when none failed; an empty list also counts as success.
void PhotosView::AddFiles(const std::vector<std::string>& files) {
    int added = 0;
    std::string why;
    for (const std::string& f : files) {
        game::photos::AddResult r = store_.addFile(f);
        if (r.error == game::photos::PhotoError::None)
            ++added;
        else
            why = std::filesystem::path(f).filename().string() + ": " + game::photos::errorText(r.error);
    }
    refresh();
    setStatus(why.empty() ? term("photos_added") : why);
}

bool PhotosView::BeginFraming(const std::filesystem::path& file) {
    // Asked first, so a full store costs no reading or decoding.
    if (store_.full()) {
        setStatus(game::photos::errorText(game::photos::PhotoError::Full));
        return false;
    }
    std::vector<std::uint8_t> bytes;
    game::photos::PhotoError e = game::photos::PhotoStore::readFile(file, bytes);
    game::photos::DecodeResult d;
    // Decoded to cover the board twice over, so a box zoomed in up to 2 times keeps the board sharp.
    if (e == game::photos::PhotoError::None)
        d = game::photos::decodePhoto(bytes, kFramingDetail * game::photos::kBoardWidth,
                                      kFramingDetail * game::photos::kBoardHeight);
    // A read error is kept as it is; the decoder's own error counts only when the bytes were read.
    if (e == game::photos::PhotoError::None) e = d.error;
    if (e != game::photos::PhotoError::None) {
        setStatus(file.filename().string() + ": " + game::photos::errorText(e));
        return false;
    }
    pending_ = std::move(d.image);
    // Each picture starts from the default box; the last one's zoom and position must not carry
    // over.
    crop_ = {};
    // The preview: the whole picture fitted into the area.
    double uw = pending_->uprightWidth(), uh = pending_->uprightHeight();
    // The smaller ratio wins, so that both sides fit: 4000x3000 gives min(820 / 4000, 440 / 3000)
    // = 0.1467, a preview of about 587x440.
    double s = std::min(kPreviewArea.x / uw, kPreviewArea.y / uh);
    previewSize_ = {static_cast<float>(uw * s), static_cast<float>(uh * s)};
    for (auto* child : preview_->children()) SceneObject::destroy(child);
    SceneObject* pic = at(preview_, "Picture", {0.5f, 0.5f}, {0, 0}, previewSize_);
    auto* img = pic->addComponent<eng::Image>();
    img->sprite = textureOf(
        game::photos::renderUpright(*pending_, static_cast<int>(previewSize_.x), static_cast<int>(previewSize_.y)));
    img->raycastTarget = true;
    auto* trigger = pic->addComponent<eng::EventTrigger>();
    auto drag = [this](eng::PointerEventData& e) {
        // Screen pixels to the page's units (its canvas fits 1280 x 720 whole), then to the picture.
        float unit = std::min(eng::Screen::size().x / 1280.0f, eng::Screen::size().y / 720.0f);
        if (unit <= 0 || previewSize_.x <= 0) return;
        Move(e.delta.x / unit / previewSize_.x, -e.delta.y / unit / previewSize_.y);
    };
    trigger->add(eng::UiEventType::BeginDrag, [](eng::PointerEventData&) {});
    trigger->add(eng::UiEventType::Drag, drag);
    // The shades and the box's edges start without a size and get it from showCrop. They catch no
    // touches, so a drag that begins on them still reaches the picture.
    for (const char* name : {"ShadeTop", "ShadeBottom", "ShadeLeft", "ShadeRight"})
        picture(box(pic, name, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}), "", kShade);
    SceneObject* frame = box(pic, "Box", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) picture(fill(frame, name), "", kWhite);
    framing_->setActive(true);
    showCrop();
    return true;
}

void PhotosView::showCrop() {
    if (!pending_ || !preview_) return;
    SceneObject* pic = preview_->find("Picture");
    if (!pic) return;
    double uw = pending_->uprightWidth(), uh = pending_->uprightHeight();
    // The clamped crop is written back, so the next Move or Zoom starts from the box as drawn and
    // not from a value beyond the limits.
    crop_ = game::photos::clampCrop(pending_->uprightWidth(), pending_->uprightHeight(), crop_);
    game::photos::CropBox b = game::photos::cropBox(pending_->uprightWidth(), pending_->uprightHeight(), crop_);
    // One scale serves both axes, as the preview keeps the picture's proportions. At 0.1467 a box
    // of 4000x2500 at (0, 250) in a 4000x3000 picture is drawn about 587x367, 37 units down.
    double s = previewSize_.x / uw, pw = previewSize_.x, ph = previewSize_.y;
    double x = b.x * s, y = b.y * s, w = b.w * s, h = b.h * s;
    (void)uh;
    // The top and bottom shades take the full width, while the side ones span only the box's
    // height, so the four never overlap and the half-clear colour is not laid on twice.
    place(pic->find("ShadeTop"), 0, 0, pw, y);
    place(pic->find("ShadeBottom"), 0, y + h, pw, ph - y - h);
    place(pic->find("ShadeLeft"), 0, y, x, h);
    place(pic->find("ShadeRight"), x + w, y, pw - x - w, h);
    SceneObject* frame = pic->find("Box");
    place(frame, x, y, w, h);
    constexpr double t = 4;
    // The edges are children of the box, so their places count from its corner; they lie inside
    // it, within the area that is kept.
    place(frame->find("Top"), 0, 0, w, t);
    place(frame->find("Bottom"), 0, h - t, w, t);
    place(frame->find("Left"), 0, 0, t, h);
    place(frame->find("Right"), w - t, 0, t, h);
}

void PhotosView::Zoom(double factor) {
    if (saving()) return;
    crop_.zoom *= factor;
    showCrop();
}

void PhotosView::Move(double dx, double dy) {
    if (saving()) return;
    crop_.cx += dx;
    crop_.cy += dy;
    showCrop();
}

void PhotosView::SaveFraming() {
    if (!pending_ || saving()) return;
    // Made and written on the worker pool (a third of a second): the page keeps drawing meanwhile.
    // The work owns the picture; the view shows "Saving" and takes no framing input until it ends.
    auto image = std::make_shared<const game::photos::RgbImage>(std::move(*pending_));
    // Moving out of an optional leaves it engaged, so it is emptied by hand. framing() stays true
    // through saving_, which is set before the routine starts.
    pending_.reset();
    saving_ = true;
    // Engine-owned, so closing the page does not cut the save short: the photo is kept all the
    // same, and the answer is shown only if the view is still there.
    eng::RoutineScheduler::current()->start(nullptr, save(this, store_.folder(), std::move(image), crop_));
    for (const char* name : {"ZoomIn", "ZoomOut", "Save", "Cancel"})
        if (SceneObject* b = framing_->find(name)) b->setActive(false);
    if (auto* hint = framing_->find("Hint"))
        if (auto* t = hint->getComponent<eng::Text>()) t->setText(term("photos_saving"));
}

// Takes its arguments by value because a routine can outlive the call and the view that started
// it. The worker opens its own PhotoStore on the folder and so does not touch the view's store_
// from another thread. The view is looked up only after the wait, when it may be gone.
eng::Routine PhotosView::save(eng::Weak<PhotosView> view, std::filesystem::path folder,
                              std::shared_ptr<const game::photos::RgbImage> image, game::photos::Crop crop) {
    auto add = [folder, image, crop] { return game::photos::PhotoStore(folder).add(*image, crop); };
    const game::photos::AddResult r = co_await eng::wait::work(add);
    if (PhotosView* v = view.get()) v->finishSaving(r);
}

void PhotosView::finishSaving(const game::photos::AddResult& r) {
    // Cleared first, because CancelFraming returns at once while saving() is true and the framing
    // would stay on screen.
    saving_ = false;
    for (const char* name : {"ZoomIn", "ZoomOut", "Save", "Cancel"})
        if (SceneObject* b = framing_->find(name)) b->setActive(true);
    if (auto* hint = framing_->find("Hint"))
        if (auto* t = hint->getComponent<eng::Text>()) t->setText(term("photos_frame_hint"));
    CancelFraming();
    refresh();
    // A failed save closes the framing too, so the picture must be chosen again; the reason stays
    // in the status line.
    setStatus(r.error == game::photos::PhotoError::None ? term("photos_added") : game::photos::errorText(r.error));
}

bool PhotosView::saving() const { return saving_; }

void PhotosView::CancelFraming() {
    if (saving()) return;
    pending_.reset();
    if (preview_)
        for (auto* child : preview_->children()) SceneObject::destroy(child);
    if (framing_) framing_->setActive(false);
}

void PhotosView::chooseFile() {
    // The answer may come after the page has closed: then it finds no view and is dropped.
    eng::Weak<PhotosView> self(this);
    bool asked = plat::FileChooser::open(term("photos_add"), [self](std::vector<std::string> files) {
        PhotosView* v = self.get();
        // An answer that arrives during another framing or a save is ignored, so it cannot replace
        // the picture being worked on. An empty list changes nothing.
        if (!v || v->framing()) return;
        if (files.size() == 1)
            v->BeginFraming(files[0]);
        else if (!files.empty())
            v->AddFiles(files);
    });
    if (!asked) setStatus(term("photos_no_chooser"));
}

void PhotosView::update() {
    // Polled before the early returns below, so a chooser's answer is still collected during a
    // save.
    plat::FileChooser::poll();
    if (saving()) return;
    const std::vector<std::string>& dropped = eng::Input::droppedFiles();
    // Files dropped during a framing or a save are passed over, not queued for later. Otherwise
    // the view is brought up first, even from the main view.
    if (!dropped.empty() && !framing()) {
        Show(true);
        if (dropped.size() == 1)
            BeginFraming(dropped[0]);
        else
            AddFiles(dropped);
    }
    if (!framing()) return;
    if (eng::Input::getKeyDown(eng::Key::Left)) Move(-kMoveStep, 0);
    if (eng::Input::getKeyDown(eng::Key::Right)) Move(kMoveStep, 0);
    if (eng::Input::getKeyDown(eng::Key::Up)) Move(0, -kMoveStep);
    if (eng::Input::getKeyDown(eng::Key::Down)) Move(0, kMoveStep);
    if (eng::Input::getKeyDown(eng::Key::Plus)) Zoom(kZoomStep);
    if (eng::Input::getKeyDown(eng::Key::Minus)) Zoom(1 / kZoomStep);
    if (eng::Input::getKeyUp(eng::Key::Return)) SaveFraming();
    // The power makes several notches in one frame equal to as many single steps: 2 give 1.15 *
    // 1.15 = 1.3225, and -1 gives 1 / 1.15.
    if (float notches = eng::Input::mouseWheel().y; notches != 0) Zoom(std::pow(kZoomStep, notches));
}

void PhotosView::onDestroy() {
    // A newer view may already have taken current_, so only the view that is still registered
    // clears it.
    if (current_ == this) current_ = nullptr;
}

}  // namespace game::parents
