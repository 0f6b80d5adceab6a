#pragma once
// "My photos" on the parents' page: the kept photos as cards with a remove button each, the
// number kept of the 24 allowed, a line saying that photos stay on this device, an "Add a photo"
// button that opens the desktop's file chooser, and the line each file gets (added, or why not).
// Picture files dropped onto the window while the page is open are taken too: one file opens
// the framing, several are kept with the middle framing.
//
// Framing: the picture with the board's 16:10 box over it; dragging or the arrow keys move the
// box, the wheel, the +/- buttons or keys zoom; Save (or Return) keeps the board, Cancel (or the
// back key) drops the picture.
//
// Object names below "ParentsPage/Panel": Main/PhotosButton opens the view "Photos/View" with
// Back, Count, Private, Add, Status and Grid/Card_<k> (Card_<k>/Remove); "Photos/View/Framing"
// with Preview (Preview/Box), ZoomIn, ZoomOut, Save, Cancel.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Weak.h"
#include "game/photos/PhotoBoard.h"
#include "game/photos/PhotoStore.h"

namespace game::parents {

class PhotosView : public eng::Component {
    ENG_COMPONENT(PhotosView)
public:
    // Adds the view to the page's panel and its button to the main view.
    static PhotosView* Build(eng::SceneObject* panel, eng::SceneObject* mainView);
    // The view of the open page, if any.
    static PhotosView* Current();
    // The back key: closes the framing, else the view. False when the view was not shown.
    bool Back();

    void Show(bool show);
    bool shown() const;
    // Decodes one picture for framing; false (with the line shown) when it cannot be kept.
    bool BeginFraming(const std::filesystem::path& file);
    bool framing() const { return pending_.has_value() || saving(); }
    // A framed photo is being made and written (on a worker thread).
    bool saving() const;
    void SaveFraming();
    void CancelFraming();
    void Zoom(double factor);
    void Move(double dx, double dy);  // fractions of the picture's width and height
    const game::photos::Crop& crop() const { return crop_; }
    // Keeps each file with the middle framing; one line for all.
    void AddFiles(const std::vector<std::string>& files);
    void Remove(const std::string& id);
    const std::string& status() const { return status_; }

    void update() override;
    void onDestroy() override;

private:
    void build(eng::SceneObject* panel, eng::SceneObject* mainView);
    void refresh();
    void setStatus(const std::string& line);
    void showCrop();
    void chooseFile();
    static eng::Routine save(eng::Weak<PhotosView> view, std::filesystem::path folder,
                             std::shared_ptr<const game::photos::RgbImage> image, game::photos::Crop crop);
    void finishSaving(const game::photos::AddResult& r);

    eng::SceneObject* main_ = nullptr;
    eng::SceneObject* view_ = nullptr;
    eng::SceneObject* grid_ = nullptr;
    eng::SceneObject* framing_ = nullptr;
    eng::SceneObject* preview_ = nullptr;
    eng::Vec2 previewSize_;
    std::optional<game::photos::RgbImage> pending_;
    bool saving_ = false;  // a photo is being made and written on the worker pool
    game::photos::Crop crop_;
    std::string status_;
    game::photos::PhotoStore store_;
    static inline PhotosView* current_ = nullptr;
};

// The automation request "drop": {"cmd":"drop","files":[path, ...]} drops the files onto the
// window as the desktop would.
void startPhotos();

}  // namespace game::parents
