/*
 * Turns a JSON text resource into placed puzzle pieces, and tells the piece kit where a piece
 * belongs and how large it is there. On waking, each child is paired by index with a file entry;
 * its box sets both the child's rectangle and the region its image cuts from the picture. The same
 * pass counts the placed children, and a PuzzleMaker on the object then receives that count and
 * the grid.
 */
#include "game/games/jigsaw/PuzzleLayout.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "game/games/jigsaw/Puzzle.h"
#include "game/games/jigsaw/PuzzleMaker.h"
#include "game/games/jigsaw/PuzzlePieceImage.h"

ENG_REGISTER_COMPONENT(PuzzleLayout);

eng::Vec3 PuzzleLayout::PointFor(const kit::Piece& piece) const {
    auto* p = dynamic_cast<const Puzzle*>(&piece);
    return p ? p->CorrectPosNow() : Place::PointFor(piece);
}

eng::Vec2 PuzzleLayout::SizeFor(const kit::Piece& piece) const {
    const auto* i = piece.Interactive();
    return i ? i->object()->rectSize() : Place::SizeFor(piece);
}

void PuzzleLayout::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("data", data);
}

namespace {
// Succeeds only for four numbers with a positive width and height. r may already be overwritten
// when the size check fails, so use it only after a true result.
bool readRect(const eng::Json& j, eng::Rect& r) {
    if (!j.is_array() || j.size() != 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    r = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return r.w > 0 && r.h > 0;
}
std::string stringOr(const eng::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void PuzzleLayout::awake() {
    auto text = eng::Resources::load<eng::TextAsset>(data);
    // A resource that fails to load becomes a null Json, which fails the object test below and
    // shares its error exit.
    eng::Json j = text ? text->json() : eng::Json();
    const std::string where = object()->path() + " (" + data + ")";
    if (!j.is_object() || !j.contains("pieces") || !j["pieces"].is_array()) {
        eng::Log::error(where + ": no readable piece layout; the layout keeps its pieces as they are");
        return;
    }
    eng::Vec2 board{960, 600};
    if (j.contains("board") && j["board"].is_array() && j["board"].size() == 2 && j["board"][0].is_number() &&
        j["board"][1].is_number())
        board = {j["board"][0].get<float>(), j["board"][1].get<float>()};

    const eng::Json& pieces = j["pieces"];
    int children = object()->childCount();
    int n = static_cast<int>(pieces.size());
    if (n != children)
        eng::Log::warning(where + ": " + std::to_string(n) + " pieces in the file for " + std::to_string(children) +
                          " piece objects");
    for (int i = 0; i < children; ++i) {
        eng::SceneObject* piece = object()->child(i);
        eng::Rect r;
        const eng::Json* p = i < n ? &pieces[static_cast<size_t>(i)] : nullptr;
        // An unusable entry hides only its own child; later children keep their index, so they
        // still match their own entries.
        if (!p || !p->is_object() || !p->contains("rect") || !readRect((*p)["rect"], r)) {
            piece->setActive(false);
            continue;
        }
        eng::RectData& rd = piece->rect();
        // Anchored to the parent's top-left corner with y up, hence the negated y: a box at 100,
        // 50 sized 200 x 120 puts the pivot at (200, -110).
        rd.anchorMin = rd.anchorMax = {0, 1};
        rd.pivot = {0.5f, 0.5f};
        rd.sizeDelta = {r.w, r.h};
        rd.anchoredPosition = {r.x + r.w / 2, -(r.y + r.h / 2)};
        if (piece->childCount() > 0)
            if (auto* img = piece->child(0)->getComponent<PuzzlePieceImage>()) {
                img->region = r;
                img->boardSize = board;
                std::string mask = stringOr(*p, "mask"), edge = stringOr(*p, "edge");
                // Without a mask, compose leaves the piece a plain rectangle of the picture.
                img->mask = mask.empty() ? nullptr : eng::Resources::load<eng::Texture>(mask);
                img->edge = edge.empty() ? nullptr : eng::Resources::load<eng::Texture>(edge);
                if (!mask.empty() && !img->mask) eng::Log::warning(where + ": missing piece mask " + mask);
            }
        ++laidOut_;
    }
    if (auto* maker = getComponent<PuzzleMaker>()) {
        // Counts placed children, not file entries: 24 entries for 20 children give at most 20.
        maker->piecesCnt = laidOut_;
        auto whole = [&](const char* k) { return j.contains(k) && j[k].is_number_integer() ? j[k].get<int>() : 0; };
        maker->sliceCnt = {whole("columns"), whole("rows")};
    }
}
