#pragma once
// The game screen's controller: the deal, the timer, taps on tiles (selection and matching), the
// finish check and records, the hint, the free-tile highlight, the shuffle, zoom and the tray.
// The tiles animate themselves (Bone); landings reach this screen through the event bus.
#include <array>
#include <string>

#include "platform/Backend.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"
#include "play/BoardModel.h"

namespace ts {

class Bone;
struct TileGeometry;
class TileSnapshot;

class GameScene : public Component {
    TS_COMPONENT(GameScene)
public:
    // -- one game's state
    ObjectRef Form;            // the form root: its name keys the records, its x scale is the zoom
    float width = 0.7f;        // tile width at scale 1: the side probes' distance
    float height = 0.88f;      // tile height at scale 1
    ObjectRef firstBone;       // the selected tile
    ObjectRef secondBone;      // the tile judged against it, within one frame
    std::array<int, 44> replace{};  // the deal: replace[designer id] = dealt face id (1..42)
    FaceTable bonesImages;     // "1".."42" -> image name
    bool backlightON = true;   // free-tile highlight switched on
    float time = 0;            // seconds played
    ObjectRef timeLabel;       // the "Timer" text object
    bool finished = false;     // board cleared: no more timer or taps

    void Fields(FieldVisitor& v) override;
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    // Taps wake the screen; while the board is in play, so does the timer's next second.
    [[nodiscard]] double NextUpdate() const override;
    // "Main", "Hint", "Shuffle", "Backlight", "SizeMinus", "SizePlus", "Sound"; every press also
    // sounds "touch".
    void ButtonsCallback(const std::string& name) override;

    // -- free-tile rules (each reads the current geometry of the whole tile list)
    [[nodiscard]] bool IsOpenLeft(GameObject* tile) const;
    [[nodiscard]] bool IsOpenRight(GameObject* tile) const;
    [[nodiscard]] bool IsOpenAbove(GameObject* tile) const;

    // -- helps
    // Marks the first free pair in list order (tiles tinted and wiggling); nothing when none.
    void Hint();
    // After `delay` seconds (0: next frame): with the highlight on, brightens free tiles in play
    // and dims the others; with `reset`, brings them all back to full colour. Starts at once.
    RoutineId Backlight(float delay, bool reset);
    // The highlight's work at once: what a Backlight routine does when its delay is over.
    void RefreshHighlight(bool reset);
    // Moves every tile in play to another one's place (each place keeps its draw order).
    void Shuffle();

    // -- zoom and tray
    // Changes the form root's x and y scale by `delta` within the limits 0.7..1.4.
    void ScaleBones(float delta);
    // Rescales the tray "Box" by `scaleDelta`, puts it in the bottom-right corner of the view and
    // re-places the tiles that are not in play at their tray slots.
    void UpdateBoxPosition(float scaleDelta);
    // The area the main camera shows, in world units.
    [[nodiscard]] Rect CameraBounds() const;

    // The time's record keys: the form's name, or empty without a form.
    [[nodiscard]] std::string FormName() const;

private:
    void initBonesSettings();
    void setupBones();
    GameObject* loadForm();
    void onBacklight();
    void onCheckFinish();
    void handleTap(Vec2 pixel);
    void dispatchPair(GameObject* first, GameObject* second);
    void startWiggle(Bone& b, bool openLeft, bool openRight);
    void reseed();
    void finishDeal();
    Routine backlightRoutine(float delay, bool reset);

    ScreenSize placedFor{};  // the screen the tray was last placed for
};

}  // namespace ts
