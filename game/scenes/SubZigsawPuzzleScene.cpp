/*
 * Offers the jigsaw boards as menu cards and turns a press into the board to play. start() adds a
 * card for each kept photo whose thumbnail loads, carrying its board index as decimal text. Choose
 * parses that text back to a number, which goes into GameData::curBoardIndex before the menu
 * leaves for GameScene.
 */
#include "game/scenes/SubZigsawPuzzleScene.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GameData.h"
#include "game/photos/JigsawBoards.h"
#include "game/scenes/SubSceneButton.h"
#include "game/telemetry/KVFirebaseManager.h"

ENG_REGISTER_COMPONENT(SubZigsawPuzzleScene);

void SubZigsawPuzzleScene::start() {
    AddPhotoCards();
    SubScene::start();
    m_subSceneName = "ZigsawPuzzleSub";
    Kestrova::Util::KVFirebaseManager::SetScreenView(m_subSceneName);
}

void SubZigsawPuzzleScene::AddPhotoCards() {
    using game::photos::JigsawBoards;
    eng::World* w = eng::World::current();
    eng::SceneObject* content = w ? w->find("Content") : nullptr;
    if (!content) return;
    std::vector<game::photos::KeptPhoto> kept = game::photos::PhotoStore().list();
    for (size_t k = 0; k < kept.size(); ++k) {
        auto thumb = eng::Texture::loadFromFile(kept[k].thumb);
        if (!thumb) continue;
        // The index follows the photo's place in the list, not the number of cards made. If the
        // second of three thumbnails fails to load, the cards are Photo_0 and Photo_2, with
        // kBuiltIn and kBuiltIn + 2.
        int idx = JigsawBoards::kBuiltIn + static_cast<int>(k);
        eng::SceneObject* card = eng::SceneObject::create("Photo_" + std::to_string(k), content);
        if (!card) return;
        card->rect().sizeDelta = {360, 264};
        card->addComponent<eng::Image>()->sprite = thumb;
        card->addComponent<eng::Button>();
        card->addComponent<SubSceneButton>()->value = std::to_string(idx);
    }
}

void SubZigsawPuzzleScene::Choose(const std::string& value) {
    int idx = 0;
    if (ParseIndex(value, idx)) DoZigSawPuzzleScene(idx);
}

void SubZigsawPuzzleScene::DoZigSawPuzzleScene(int idx) {
    GameData::curBoardIndex = idx;
    Leave("GameScene");
}
