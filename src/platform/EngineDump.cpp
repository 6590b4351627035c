// The state dump: the scene as JSON, for automation and bug reports.
#include "platform/Engine.h"

#include <variant>

#include "platform/JsonFields.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"

namespace ts {

using json = nlohmann::ordered_json;

// Log lines may hold any bytes (a script line, a file's own text): the dump is always UTF-8.
std::string Engine::DumpStateText() const {
    // Invalid bytes become the Unicode replacement character; the library's default handler would
    // throw instead.
    return DumpState().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Reads the live state without changing it. Inactive objects are listed too, with "active" false,
// and the ordered JSON type keeps the keys in the order they are written here.
json Engine::DumpState() const {
    json j;
    j["scene"] = sceneName;
    j["frame"] = frame;
    j["time"] = clock;
    j["screen"] = {screen.width, screen.height};
    j["camera"] = {{"position", {camera.position.x, camera.position.y, camera.position.z}},
                   {"orthographicSize", camera.orthographicSize}};
    json objs = json::array();
    for (auto& o : objects) {
        json e;
        e["name"] = o->name;
        e["tag"] = o->tag;
        e["active"] = o->ActiveInHierarchy();
        // The parent is given by name only, null for a root, so equal names cannot be told apart
        // here.
        e["parent"] = o->Parent() ? json(o->Parent()->name) : json(nullptr);
        Vec3 p = o->Position(), s = o->WorldScale();
        e["position"] = {p.x, p.y, p.z};
        e["scale"] = {s.x, s.y, s.z};
        e["rotation"] = o->Rotation();
        // Where it shows: [x, y, width, height] in screen pixels, origin bottom-left.
        auto rectJson = [](const Rect& r) { return json{r.minX, r.minY, r.Width(), r.Height()}; };
        if (auto* rt = o->GetComponent<RectTransform>()) {
            e["rect"] = rectJson(rt->ScreenRect());
        } else if (auto* sr = o->GetComponent<SpriteRenderer>()) {
            Vec2 c[4];
            // All four corners are projected and then boxed, so a rotated sprite gets the upright
            // rectangle around it.
            sr->WorldQuad(c);
            for (Vec2& p : c) p = WorldToScreen(p);
            e["rect"] = rectJson(Rect::Around(c));
        }
        // The image is consulted only when there is no sprite renderer, as both write the same
        // keys.
        if (auto* sr = o->GetComponent<SpriteRenderer>()) {
            e["sprite"] = sr->sprite;
            e["colour"] = {sr->colour.r, sr->colour.g, sr->colour.b, sr->colour.a};
            e["order"] = sr->order;
        } else if (auto* img = o->GetComponent<Image>()) {
            e["sprite"] = img->sprite;
            e["colour"] = {img->colour.r, img->colour.g, img->colour.b, img->colour.a};
        }
        if (auto* t = o->GetComponent<Text>()) {
            e["text"] = t->text;
            e["textSize"] = t->DrawnSize();  // pixels
        }
        // Where it is on screen, so that automation can tap it: [minX, minY, maxX, maxY] in pixels.
        std::optional<Rect> onScreen;
        if (auto* rt = o->GetComponent<RectTransform>()) {
            onScreen = rt->ScreenRect();
        } else if (auto* box = o->GetComponent<BoxCollider>()) {
            const Rect w = box->WorldBounds();
            // With size 5, a 1000 by 1000 screen and the camera at the origin, a box from (1, 1)
            // to (2, 3) gives [600, 600, 700, 800].
            const Vec2 a = WorldToScreen({w.minX, w.minY}), b = WorldToScreen({w.maxX, w.maxY});
            onScreen = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        }
        // An object with neither a RectTransform nor a collider gets no "screenRect" key.
        if (onScreen) e["screenRect"] = {onScreen->minX, onScreen->minY, onScreen->maxX, onScreen->maxY};
        json comps = json::object();
        for (auto& c : o->components) {
            json f = json::object();
            JsonFieldWriter w(f);
            c->Fields(w);
            // Written only when false: a component without this entry is enabled, unless its own
            // fields say otherwise.
            if (!c->enabled) f["enabled"] = false;
            comps[c->TypeName()] = f;
        }
        e["components"] = comps;
        objs.push_back(std::move(e));
    }
    j["objects"] = std::move(objs);
    json prefs = json::object();
    for (const auto& [k, v] : svc.prefs.All()) {
        // The stored type is tested so that numbers stay numbers in the JSON; what is neither an
        // integer nor a float is read as a string.
        if (auto* i = std::get_if<int32_t>(&v)) prefs[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) prefs[k] = *f;
        else prefs[k] = std::get<std::string>(v);
    }
    j["preferences"] = prefs;
    j["log"] = svc.log.Lines();
    return j;
}

}  // namespace ts
