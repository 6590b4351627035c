#include "play/Bone.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/SpriteRenderer.h"
#include "play/BoardModel.h"
#include "play/EventManager.h"

namespace ts {

namespace {
constexpr float kSleepAfter = 5;          // seconds without work before the tile sleeps
constexpr float kFlightRate = 1.2f;       // curve parameter per second: a flight takes 1/1.2 s
constexpr float kBoxSpeed = 15;
constexpr float kShakeSpeed = 200;        // degrees per second
constexpr float kShakeSwing = 15;         // degrees per swing
constexpr float kShuffleSpeed = 10;
constexpr float kFadeRate = 2;            // colour units per second
constexpr float kDimmed = kDimmedColour.r;
constexpr float kFlyInSpeed = 9;
constexpr float kWiggleSpeed = 0.09f;
constexpr float kWiggleReach = 0.04f;
constexpr float kTrayScale = 0.68f;
constexpr float kShrinkStep = 0.15f;
constexpr float kCalmSpeedUp = 2.5f;      // reduced motion: flights take this much less time
}  // namespace

void Bone::Fields(FieldVisitor& v) {
    v.Field("sleepTimer", sleepTimer);
    v.Field("inBox", inBox);
    v.Field("boundedBone", boundedBone);
    v.Field("type", type);
    v.Field("group", group);
    v.Field("layer", layer);
    v.Field("active", active);
    v.Field("taken", taken);
}

void Bone::Awake() { spriteRenderer = gameObject().GetComponent<SpriteRenderer>(); }

void Bone::SetColour(Color c) {
    if (spriteRenderer) spriteRenderer->colour = c;
}

Color Bone::GetColour() const { return spriteRenderer ? spriteRenderer->colour : kNormalColour; }

Vec3 Bone::TraySlot() const {
    GameObject* box = engine().Find("Box");
    if (!box) return gameObject().Position();
    Vec3 p = box->Position();
    Vec3 s = box->LocalScale();
    return {p.x + m.signX * (s.x * 0.3f), p.y + s.y * -0.03f, p.z};
}

float Bone::TrayScale() const {
    // In the tray a tile keeps the tray's proportions whatever the board's zoom: its parent (the
    // form) is scaled to fit the window, the tray is not.
    const GameObject* box = engine().Find("Box");
    const GameObject* parent = gameObject().Parent();
    const float boardScale = parent ? parent->WorldScale().x : 1.f;
    const float trayScale = box ? box->LocalScale().x : 1.f;
    return boardScale > 0 ? kTrayScale * trayScale / boardScale : kTrayScale;
}

void Bone::Update() {
    if (sleepTimer > kSleepAfter) return;
    const float dt = engine().DeltaTime();
    sleepTimer += dt;
    GameObject& o = gameObject();
    // Each running motion takes its step; several may run at once (a shake during a fade).
    if (m.move) flyAlongCurve(o, dt);
    if (m.moveToBox) flyToTray(o, dt);
    if (m.wrongRotation) shake(o, dt);
    if (m.shuffleForward || m.shuffleBack) shuffleStep(o, dt);
    if (m.fade || m.fadeout) fadeStep(dt);
    if (m.moveToPosition) {
        o.SetPosition(Vec3::MoveTowards(o.Position(), m.toPosition, kFlyInSpeed * dt));
        if (Vec3::Same(o.Position(), m.toPosition)) m.moveToPosition = false;
    }
    if (m.hinted) pulseHint(dt);
    if (m.selection) wiggle(o, dt);
}

float Bone::flightSpeedUp() const { return reducedMotion ? kCalmSpeedUp : 1.f; }

void Bone::flyAlongCurve(GameObject& o, float dt) {
    m.timer += kFlightRate * flightSpeedUp() * dt;
    // Not clamped: the last frame may place the tile a little past the end of the curve.
    o.SetPosition(m.bezierCurve->GetPointAtTime(m.timer));
    if (m.timer >= 1) {
        m.move = false;
        StartRoutine(MoveToBox());
    }
}

void Bone::flyToTray(GameObject& o, float dt) {
    m.boxPosition = TraySlot();  // the tray may have moved or grown on the way (zoom, resize)
    o.SetPosition(Vec3::MoveTowards(o.Position(), m.boxPosition, kBoxSpeed * flightSpeedUp() * dt));
    if (Vec3::Same(o.Position(), m.boxPosition)) Land();
}

// Two swings, one each way, then upright again.
void Bone::shake(GameObject& o, float dt) {
    m.rotationDegree -= kShakeSpeed * dt;
    o.SetLocalRotation(o.LocalRotation() + dt * static_cast<float>(m.rotateSign * static_cast<int>(kShakeSpeed)));
    if (m.rotationDegree > 0) return;
    m.rotationDegree = kShakeSwing;
    m.rotationIt += 1;
    m.rotateSign = -m.rotateSign;
    if (m.rotationIt >= 2) {
        m.rotationIt = 0;
        m.wrongRotation = false;
        o.SetLocalRotation(0);
    }
}

// Out to the first position, then on to the second, where the tile is in play again.
void Bone::shuffleStep(GameObject& o, float dt) {
    if (m.shuffleForward) {
        o.SetPosition(Vec3::MoveTowards(o.Position(), m.shuffleFirstPosition, kShuffleSpeed * dt));
        if (Vec3::Same(o.Position(), m.shuffleFirstPosition)) {
            m.shuffleForward = false;
            m.shuffleBack = true;
        }
    }
    if (m.shuffleBack) {
        o.SetPosition(Vec3::MoveTowards(o.Position(), m.shuffleSecondPosition, kShuffleSpeed * dt));
        if (Vec3::Same(o.Position(), m.shuffleSecondPosition)) {
            active = true;
            m.shuffleBack = false;
        }
    }
}

void Bone::fadeStep(float dt) {
    if (m.fade) {
        Color c = GetColour();
        SetColour({c.r + kFadeRate * dt, c.g + kFadeRate * dt, c.b + kFadeRate * dt, 1});
        if (c.r >= 1) m.fade = false;
    }
    if (m.fadeout) {
        Color c = GetColour();
        if (c.r - kFadeRate * dt < kDimmed) {
            SetColour(kDimmedColour);
            m.fadeout = false;
        } else {
            SetColour({c.r - kFadeRate * dt, c.g - kFadeRate * dt, c.b - kFadeRate * dt, 1});
        }
    }
}

void Bone::pulseHint(float dt) {
    sleepTimer = 0;
    m.hintClock += dt;
    GameObject* g = HintGlow();
    auto* sr = g ? g->GetComponent<SpriteRenderer>() : nullptr;
    if (!sr) return;
    // Reduced motion: a steady glow at full strength.
    const float wave = reducedMotion ? 1.f : 0.5f + 0.5f * std::cos(m.hintClock * 2 * 3.14159265f / kHintGlowPeriod);
    sr->colour.a = kHintGlowLow + (kHintGlowHigh - kHintGlowLow) * wave;
}

// Side to side about where the selection started, kWiggleReach each way.
void Bone::wiggle(GameObject& o, float dt) {
    sleepTimer = 0;  // a selected tile never sleeps
    const float step = dt * kWiggleSpeed;
    if (m.selectionDst >= kWiggleReach) {
        m.selectionDirection = -m.selectionDirection;
        m.selectionDst = 0;
    }
    m.selectionDst += step;
    Vec3 p = o.Position();
    p.x += step * static_cast<float>(m.selectionDirection);
    const Vec3 a = m.startSelectionPosition;
    // Pull back to the reach when the tile drifted past it on the side it is leaving.
    if (m.selectionDirection >= 1 && p.x < a.x - kWiggleReach) p = {a.x - kWiggleReach, a.y, a.z};
    if (m.selectionDirection < 0 && p.x > a.x + kWiggleReach) p = {a.x + kWiggleReach, a.y, a.z};
    o.SetPosition(p);
}

void Bone::Land() {
    m.moveToBox = false;
    StartRoutine(Scale());
    inBox = true;
    if (m.signX >= 0) return;  // the left-hand tile of the pair speaks for both

    if (GameObject* fx = engine().Find("EffectBox"))
        if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play();
    EventManager::Backlight();
    EventManager::CheckFinish();
    EventManager::Sound("box", 1.f);

    // The previous pair leaves the tray; this tile's partner stays even if it has not landed yet.
    // A pair taken before the one already lying there (its way to the tray was longer) leaves
    // instead: the tray shows the pair taken last.
    GameObject* partner = boundedBone.Get();
    std::vector<GameObject*> previous;
    for (GameObject* t : engine().FindAllWithTag(kTileTag)) {
        if (t == &gameObject() || t == partner) continue;
        Bone* b = t->GetComponent<Bone>();
        if (!b || !b->inBox) continue;
        if (taken > 0 && b->taken > taken) {
            engine().Destroy(&gameObject());
            if (partner) engine().Destroy(partner);
            return;
        }
        previous.push_back(t);
    }
    for (size_t k = 0; k < previous.size() && k < 2; ++k) engine().Destroy(previous[k]);
}

Routine Bone::MoveToBox() {
    sleepTimer = 0;
    co_await WaitSeconds{reducedMotion ? 0.2f / kCalmSpeedUp : 0.2f};  // the pair's moment at the meeting point
    m.moveToBox = true;
    m.boxPosition = TraySlot();
}

Routine Bone::Scale() {
    sleepTimer = 0;
    GameObject& o = gameObject();
    while (o.LocalScale().x > TrayScale()) {
        co_await WaitSeconds{0.001f};
        float s = o.LocalScale().x - kShrinkStep;
        o.SetLocalScale({s, s, s});
    }
    const float s = TrayScale();
    o.SetLocalScale({s, s, s});
    co_await NextFrame{};
}

void Bone::Move(Vec3 c) {
    sleepTimer = 0;
    endHint();
    active = false;
    m.move = true;
    m.moveToPosition = false;  // matched while still flying in: the deal's move must not pull it back
    const Vec3 p = gameObject().Position();
    float sx = p.x < c.x ? -1.f : 1.f;
    float sy = p.y < c.y ? -1.f : 1.f;
    // Exact ties, in this order, each overriding the one before: a horizontal pair flies apart
    // left and right with the left tile first, a vertical pair with the upper tile on the left.
    if (p.y == c.y && p.x > c.x) sx = 1, sy = 1;
    if (p.y == c.y && p.x <= c.x) sx = -1, sy = -1;
    if (p.x == c.x && p.y > c.y) sx = -1, sy = -1;
    if (p.x == c.x && p.y <= c.y) sx = 1, sy = 1;
    m.signX = sx;
    if (spriteRenderer) spriteRenderer->order = 1000 + static_cast<int>(sx);
    const float scaleX = gameObject().WorldScale().x;
    m.bezierCurve.emplace(p, Vec3{sx, sy, p.z}, Vec3{0, 0, 0}, Vec3{c.x + sx * 0.36f * scaleX, c.y, c.z});
}

void Bone::WrongRotation() {
    sleepTimer = 0;
    m.wrongRotation = true;
}

void Bone::Shuffle(Vec3 firstPosition, Vec3 secondPosition) {
    Selection(false, 0);
    sleepTimer = 0;
    active = false;
    m.shuffleFirstPosition = firstPosition;
    m.shuffleSecondPosition = secondPosition;
    m.shuffleForward = true;
    m.shuffleBack = false;  // sent off again mid-flight (an undone shuffle): the new flight alone
}

void Bone::FadeIn() {
    sleepTimer = 0;
    endHint();
    m.fade = true;
}

void Bone::FadeOut() {
    sleepTimer = 0;
    endHint();
    m.fadeout = true;
}

void Bone::Mark(Color c) {
    endHint();
    m.fade = false;
    m.fadeout = false;
    SetColour(c);
}

GameObject* Bone::HintGlow() const {
    for (GameObject* c : gameObject().Children())
        if (c->name == "HintGlow") return c;
    return nullptr;
}

void Bone::ShowHint() {
    Mark(kNormalColour);
    sleepTimer = 0;
    GameObject* glow = HintGlow();
    if (!glow) {
        // Drawn over the board's tiles (their orders stay below 1000), under a flying pair and
        // the keyboard cursor. Its picture is the tile's outline grown by 14 pixels a side.
        const nlohmann::ordered_json desc = {
            {"name", "HintGlow"},
            {"components",
             {{"SpriteRenderer",
               {{"sprite", kHintGlowSprite}, {"order", 990}, {"size", {0.859375, 1.046875}}, {"pivot", {0.52955, 0.52612}}}}}}};
        glow = engine().InstantiateJson(desc, &gameObject(), "Bone");
        if (!glow) return;
    }
    glow->SetActive(true);
    glow->SetLocalPosition({0, 0, 0});
    m.hinted = true;
    m.hintClock = 0;
    if (auto* sr = glow->GetComponent<SpriteRenderer>()) sr->colour = {1, 1, 1, kHintGlowHigh};
}

void Bone::endHint() {
    if (!m.hinted) return;
    m.hinted = false;
    if (GameObject* g = HintGlow()) g->SetActive(false);
}

void Bone::MoveToPosition(Vec3 pos) {
    sleepTimer = 0;
    m.toPosition = pos;
    m.moveToPosition = true;
}

void Bone::FinishFlyIn() {
    if (!m.moveToPosition) return;
    sleepTimer = 0;
    gameObject().SetPosition(m.toPosition);
    m.moveToPosition = false;
}

void Bone::FinishShuffle() {
    if (!m.shuffleForward && !m.shuffleBack) return;
    sleepTimer = 0;
    gameObject().SetPosition(m.shuffleSecondPosition);
    m.shuffleForward = false;
    m.shuffleBack = false;
    active = true;
}

void Bone::FollowZoom(float rx, float ry) {
    if (!m.shuffleForward && !m.shuffleBack) return;
    m.shuffleFirstPosition = {m.shuffleFirstPosition.x * rx, m.shuffleFirstPosition.y * ry, m.shuffleFirstPosition.z};
    m.shuffleSecondPosition = {m.shuffleSecondPosition.x * rx, m.shuffleSecondPosition.y * ry, m.shuffleSecondPosition.z};
}

Vec3 Bone::BoardPosition() const { return m.moveToPosition ? m.toPosition : gameObject().Position(); }

Vec3 Bone::RestingPosition() const {
    if (m.shuffleForward || m.shuffleBack) return m.shuffleSecondPosition;
    if (m.selection) return m.startSelectionPosition;
    return BoardPosition();
}

void Bone::RestInTray(float side) {
    sleepTimer = 0;
    endHint();
    active = false;
    inBox = true;
    m = BoneMotion{};
    m.signX = side < 0 ? -1.f : 1.f;
    if (spriteRenderer) spriteRenderer->order = 1000 + static_cast<int>(m.signX);
    const float s = TrayScale();
    gameObject().SetLocalScale({s, s, s});
    gameObject().SetLocalRotation(0);
    gameObject().SetPosition(TraySlot());
}

void Bone::Selection(bool enabled, int direction) {
    sleepTimer = 0;
    if (!active) return;
    if (enabled) {
        m.selectionDirection = direction;
        m.selectionDst = 0;
        // Anchored on the tile's resting place, so taking the selection back never leaves it
        // mid-flight; a tile already wiggling keeps its anchor (where it stands now is off it).
        if (!m.selection) m.startSelectionPosition = BoardPosition();
        m.selection = true;
        return;
    }
    if (m.selection) gameObject().SetPosition(m.startSelectionPosition);
    endHint();
    SetColour(kNormalColour);
    m.selection = false;
}

void Bone::UpdatePositionInBox() {
    sleepTimer = 0;
    if (inBox) {
        const float s = TrayScale();
        gameObject().SetLocalScale({s, s, s});
    }
    gameObject().SetPosition(TraySlot());
}

}  // namespace ts
