#pragma once
// The choices that travel between scenes (scene loads carry no arguments). Values live for one
// run and start from these every time the app starts.
#include <string>

class GameData {
public:
    static inline int curBoardIndex = 0;
    static inline std::string ObjectPuzzleIdx;
    static inline std::string stickerPuzzleIdx;
    static inline int hideNSeekPuzzleIdx = -1;
    static inline std::string findRoadPuzzleIdx;
    static inline bool firstMainSceneEnter = true;

    // Back to the start-of-run values (tests).
    static void reset();
};
