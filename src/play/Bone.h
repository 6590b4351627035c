#pragma once
// A tile on the board. Other code only starts motions through the operations below; each frame
// the tile advances whatever is running: the curved flight of a matched tile, the pause and the
// move into the tray and the shrink there, the shake after a tap on a blocked tile, the two legs
// of a shuffle, brightening and dimming for the free-tile highlight, the fly-in of the deal and
// the selection wiggle. A tile with nothing to do for more than 5 s skips its per-frame work
// until an operation (or someone setting `sleepTimer` to 0) wakes it.
#include <optional>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"
#include "play/Bezier.h"

namespace ts {

class SpriteRenderer;

// The tile's motion state, readable for tests and tools.
struct BoneMotion {
    bool move = false;                     // curved flight running
    std::optional<Bezier> bezierCurve;     // made by Move
    float timer = 0;                       // curve parameter; never reset
    int rotationIt = 0;                    // swings done in this shake
    int rotateSign = -1;                   // direction of the current swing
    float rotationDegree = 15;             // degrees left in the current swing
    bool wrongRotation = false;            // shake running
    bool shuffleForward = false;           // first shuffle leg running
    bool shuffleBack = false;              // second shuffle leg running
    Vec3 shuffleFirstPosition{};
    Vec3 shuffleSecondPosition{};
    bool fade = false;                     // brightening running
    bool fadeout = false;                  // dimming running
    float signX = 0;                       // side of the meeting point (-1 left, +1 right); tray slot
    Vec3 boxPosition{};                    // target of the move into the tray
    bool moveToBox = false;
    Vec3 toPosition{};                     // target of the fly-in
    bool moveToPosition = false;
    bool hinted = false;                   // shows the hint's glow
    float hintClock = 0;                   // seconds since the hint showed, for its pulse
    bool selection = false;                // wiggle running
    int selectionDirection = 0;            // -1 left, +1 right
    float selectionDst = 0;                // distance covered in this wiggle leg
    Vec3 startSelectionPosition{};         // the wiggle's anchor
};

class Bone : public Component {
    TS_COMPONENT(Bone)
public:
    // -- the tile record
    float sleepTimer = 0;    // seconds since the tile last had work; above 5 it sleeps
    bool inBox = false;      // arrived in the tray
    ObjectRef boundedBone;   // the other tile of the matched pair
    int type = 0;            // face id: the designer's before the deal, 1..42 after
    int group = 0;           // 2 flowers, 3 seasons, 0 otherwise
    int layer = 0;           // the editor's layer index; no play rule reads it
    bool active = true;      // on the board and in play
    int taken = 0;           // when its pair was taken (1, 2, ... in play order); 0 if not known
    bool reducedMotion = false;  // the player's switch: shorter flights, a steady hint glow

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    // Every frame while a motion runs; a tile at rest waits for an operation.
    [[nodiscard]] double NextUpdate() const override {
        const bool moving = m.move || m.wrongRotation || m.shuffleForward || m.shuffleBack || m.fade || m.fadeout ||
                            m.moveToBox || m.moveToPosition || m.selection || m.hinted;
        return moving ? 0 : kOnInput;
    }

    // Starts the flight of a matched tile towards the pair's meeting point, then on to the tray.
    void Move(Vec3 crossPoint);
    // Shakes the tile (a tap on a blocked tile); again while shaking only keeps it going.
    void WrongRotation();
    // Takes the selection back and flies straight to `firstPosition`, then to `secondPosition`
    // (its new place), at 10 units/s; inactive until it arrives.
    void Shuffle(Vec3 firstPosition, Vec3 secondPosition);
    void FadeIn();   // towards full colour, 2 per second
    void FadeOut();  // towards grey 0.75, 2 per second
    // Shows a colour of the game's own (selected, hinted, normal) and ends a fade in progress, which
    // would otherwise brighten or dim the mark away within a few frames.
    void Mark(Color c);
    // Shows the hint on the tile: its own colours and a pulsing glow around it, until its colour
    // is changed (Mark, a fade of the highlight), its selection is taken back or it leaves play.
    void ShowHint();
    [[nodiscard]] bool Hinted() const { return m.hinted; }
    // The glow's object (a child of the tile, made by the first hint), or none.
    [[nodiscard]] GameObject* HintGlow() const;
    // Straight move to `pos` at 9 units/s (the deal's fly-in).
    void MoveToPosition(Vec3 pos);
    // enabled: starts the wiggle towards `direction` (-1 or +1) about the tile's resting place. Disabled: back to the
    // wiggle's anchor if it wiggled, and normal colour. Changes nothing on an inactive tile.
    void Selection(bool enabled, int direction);
    // Puts the tile at once at its tray slot (after the tray moved or was rescaled).
    void UpdatePositionInBox();
    // Lying in the tray or on the last leg into it: the tile goes with the tray when it moves.
    [[nodiscard]] bool FollowsTray() const { return inBox || m.moveToBox; }
    // Ends the deal's fly-in at once: the tile stands on its place.
    void FinishFlyIn();
    // Ends a shuffle flight at once: the tile stands on its new place, in play again.
    void FinishShuffle();
    // The form root was rescaled about the origin by (rx, ry): a running shuffle flight's targets
    // move with the board, so the tile lands on its place at the new zoom.
    void FollowZoom(float rx, float ry);
    // Where the tile belongs on the board now: the end of its fly-in while that runs.
    [[nodiscard]] Vec3 BoardPosition() const;
    // Where the tile comes to rest on the board: the end of a shuffle flight or fly-in, a
    // wiggle's anchor, or where it stands.
    [[nodiscard]] Vec3 RestingPosition() const;
    // Lays the tile in the tray at once, out of play, in the slot of `side` (-1 left, +1 right),
    // shrunk as a landed tile is (a game put back as it was left).
    void RestInTray(float side);

    // The tray slot for this tile: left or right of the tray's centre by `signX`, slightly low.
    [[nodiscard]] Vec3 TraySlot() const;
    // The local scale of a tile resting in the tray: a fixed share of the tray's size, whatever
    // the board's own scale.
    [[nodiscard]] float TrayScale() const;
    [[nodiscard]] const BoneMotion& Motion() const { return m; }
    [[nodiscard]] SpriteRenderer* Sprite() const { return spriteRenderer; }

private:
    Routine MoveToBox();
    Routine Scale();
    // The steps of Update, one a motion.
    void flyAlongCurve(GameObject& o, float dt);
    void flyToTray(GameObject& o, float dt);
    void shake(GameObject& o, float dt);
    void shuffleStep(GameObject& o, float dt);
    void fadeStep(float dt);
    void pulseHint(float dt);
    void wiggle(GameObject& o, float dt);
    [[nodiscard]] float flightSpeedUp() const;  // reduced motion flies faster
    void Land();
    void SetColour(Color c);
    void endHint();
    [[nodiscard]] Color GetColour() const;

    BoneMotion m;
    SpriteRenderer* spriteRenderer = nullptr;  // on this object: lives exactly as long as the tile
};

}  // namespace ts
