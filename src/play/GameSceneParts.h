#pragma once
// What the game screen's files share: GameScene is one class whose operations lie in files by
// topic (GameScene, GameSceneDeal, GameSceneTaps, GameSceneHelps, GameSceneZoom, GameSceneInput,
// GameSceneResume).
#include "platform/GameObject.h"
#include "play/BoardGeometry.h"
#include "play/BoardModel.h"
#include "play/Bone.h"

namespace ts::gamescene {

inline constexpr float kLaunchMargin = 3;        // tiles fly in from this far beyond the view's edge
inline constexpr float kPlateGap = 0.15f;        // the tiles-left plate over the board's corner, in plate heights
inline constexpr int kFinishCheckMaxTiles = 10;  // more tile objects than this: the board is not done
inline constexpr const char* kFallbackSize = kBoardSizes[0].name;
inline constexpr int kFallbackForm = 1;

inline Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }

inline void SetTileColour(Bone* b, Color c) {
    if (b) b->Mark(c);
}

}  // namespace ts::gamescene
