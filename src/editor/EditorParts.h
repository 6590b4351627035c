#pragma once
// What the editor's source files share: the assets it uses and small lookups.
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/Bone.h"

namespace ts::editor {

inline constexpr const char* kPointTemplate = "Prefabs/Point";
inline constexpr const char* kBoneTemplate = "Prefabs/Bone";
inline constexpr const char* kThumbTemplate = "Prefabs/TileThumb";
inline constexpr float kPointZ = -6;
inline constexpr float kTooltipDelay = 0.35f;  // seconds the pointer rests before its tooltip

inline Bone* BoneOf(GameObject* o) { return o ? o->GetComponent<Bone>() : nullptr; }
inline SpriteRenderer* SpriteOf(GameObject* o) { return o ? o->GetComponent<SpriteRenderer>() : nullptr; }
inline Text* TextOf(Engine& e, const char* name) {
    GameObject* o = e.Find(name);
    return o ? o->GetComponent<Text>() : nullptr;
}

}  // namespace ts::editor
