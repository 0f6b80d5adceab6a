#pragma once
// The theme menu of the scene "SubZigsawPuzzleScene": screen view "ZigsawPuzzleSub"; each theme button
// calls DoZigSawPuzzleScene with its value. The parent's own photos follow the built-in boards as
// cards "Photo_<k>" with their thumbnails, valued by their board index (JigsawBoards).
#include <string>

#include "game/scenes/SubScene.h"

class SubZigsawPuzzleScene : public SubScene {
    ENG_COMPONENT(SubZigsawPuzzleScene)
public:
    void start() override;
    void Choose(const std::string& value) override;
    void DoZigSawPuzzleScene(int idx);

private:
    void AddPhotoCards();
};
