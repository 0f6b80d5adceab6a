/*
 * Publishes the board's place index and find effect as named fields.
 */
#include "game/games/hidenseek/HideNSeekBoard.h"

#include "engine/scene/Template.h"

ENG_REGISTER_COMPONENT(HideNSeekBoard);

void HideNSeekBoard::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("boardIdx", boardIdx).field("particleObj", particleObj);
}
