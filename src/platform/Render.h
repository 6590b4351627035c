#pragma once
// Collects what components draw in a frame; the engine sorts it into the backend's draw list.
// World items sort by sorting order, then nearness (smaller z drawn later), then scene order;
// UI items by canvas order, then hierarchy order. Canvases of negative order lie behind the world.
#include <cstdint>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Math.h"

namespace ts {

class Engine;
struct AtlasMemo;

class RenderQueue {
public:
    explicit RenderQueue(const Engine& e);
    // A world-space textured rectangle: `corners` in world units (bottom-left, bottom-right, top-right, top-left).
    // `memo` (the drawing component's own, when it has one) keeps the texture's atlas region.
    void AddWorld(int order, float z, const std::string& texture, const Vec2 corners[4], Color tint, Rect src = {},
                  AtlasMemo* memo = nullptr);
    // A screen-space item of a canvas.
    void AddUi(int canvasOrder, DrawItem item, AtlasMemo* memo = nullptr);
    // A screen-space quad of a canvas drawing `picture`, named through the drawing component's memo.
    void AddUi(int canvasOrder, DrawItem item, const std::string& picture, AtlasMemo& memo);
    [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
    [[nodiscard]] const Engine& Owner() const { return engine; }
    // Room for `items` entries ahead (last frame's count), so that a frame's adds do not regrow the list.
    void Reserve(size_t items);
    void Build(DrawList& out);

private:
    struct Entry {
        int order;
        float z;
        bool ui;
        DrawItem item;
    };
    const Engine& engine;
    // The camera's mapping, taken once a frame (Engine::WorldToScreen's, step by step the same).
    float cameraX, cameraY, pixelsPerUnit, halfWidth, halfHeight;
    std::vector<Entry> entries;
};

}  // namespace ts
