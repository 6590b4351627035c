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

class RenderQueue {
public:
    explicit RenderQueue(const Engine& e) : engine(e) {}
    // A world-space textured rectangle: `corners` in world units (bottom-left, bottom-right, top-right, top-left).
    void AddWorld(int order, float z, const std::string& texture, const Vec2 corners[4], Color tint, Rect src = {});
    // A screen-space item of a canvas.
    void AddUi(int canvasOrder, DrawItem item);
    [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
    [[nodiscard]] const Engine& Owner() const { return engine; }
    void Build(DrawList& out);

private:
    struct Entry {
        int order;
        float z;
        uint64_t seq;
        bool ui;
        DrawItem item;
    };
    const Engine& engine;
    std::vector<Entry> entries;
    uint64_t seq = 0;
};

}  // namespace ts
