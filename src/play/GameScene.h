#pragma once
// The game screen's controller: the deal, the timer, taps on tiles (selection and matching), the
// finish check and records, the hint, the free-tile highlight, the shuffle, zoom and the tray.
// The tiles animate themselves (Bone); landings reach this screen through the event bus.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/ObjectRef.h"
#include "play/Board.h"
#include "play/BoardGeometry.h"
#include "play/BoardModel.h"
#include "play/ClearSearch.h"
#include "play/DealCode.h"
#include "play/EventManager.h"
#include "play/FinishRecords.h"
#include "play/SolvableShuffle.h"

namespace ts {

class Bone;
class Device;
struct Input;
struct SavedGame;
struct TileGeometry;
class TileSnapshot;

class GameScene : public Component {
    TS_COMPONENT(GameScene)
public:
    // -- one game's state
    ObjectRef Form;            // the form root: its name keys the records, its x scale is the zoom
    float width = kTileWidth;    // tile width at scale 1: the side probes' distance
    float height = kTileHeight;  // tile height at scale 1
    ObjectRef firstBone;       // the selected tile
    ObjectRef secondBone;      // the tile judged against it, within one frame
    std::array<int, 44> replace{};  // the deal: replace[designer id] = dealt face id (1..42)
    FaceTable bonesImages;     // "1".."42" -> image name
    bool backlightON = true;   // free-tile highlight switched on
    float time = 0;            // seconds played
    ObjectRef timeLabel;       // the "Timer" text object
    bool finished = false;     // board cleared: no more timer or taps
    std::string deal;          // the code of the board dealt ("Medium2-48213"); empty for a test play
                               // or a kept game of a version before codes
    std::string dailyDate;     // the daily deal's date ("2026-12-25") when the board is that deal

    // -- helps beyond the basic rules; each can be switched off (the scene file can set them)
    bool solvableShuffle = true;  // off: the shuffle puts the tiles in plain random order
    ArrangementBudget shuffleBudget{};  // how long the winnable search may try before the plain order
    bool winnableDeal = true;     // the deal is made by playing the form backwards, so it can be cleared
    int dealAttempts = 200;       // fresh starts of that search for one number before the next is tried
    bool noMovesBanner = true;    // "No more moves" with a Shuffle button when no free pair is left
    bool safeHint = true;         // the hint shows a pair that leaves the board clearable (a search decides)
    bool deadEndWarning = true;   // "This board can no longer be cleared" once a search proves it, with Undo
    float searchSliceMs = 3;      // how long the clearing search may run in one frame, in milliseconds
    // A press of Shuffle sends the tiles off in the next frame, so that the press's own frame carries
    // only the button's sound (the browser sets it: a slow phone has little room in one frame).
    bool shuffleNextFrame = false;
    bool undoEnabled = true;      // Undo button and Ctrl+Z
    int undos = 0;                // undo steps taken in this game
    int hints = 0;                // hints shown in this game (a pair lit up)
    bool paused = false;          // the player's pause: clock stopped, board covered
    bool resumeGames = true;      // an unfinished game is kept on leaving and put back on return
    bool keyboardPlay = true;     // arrows move a cursor over the tiles, Enter/Space take; letter keys
    bool wheelZoom = true;        // the wheel zooms about the pointer
    bool dragToPan = true;        // a board larger than the view is dragged; taps then count on release
    bool tapEmptyDeselects = true;  // a tap on the empty table takes the selection back
    bool rememberSettings = true;   // highlight and zoom step come from the preferences and go back
    int zoomStep = 0;             // accepted zoom steps from the form's own scale (+ in, - out)
    bool celebration = true;      // fireworks over the cleared board before the finish dialog
    bool reducedMotion = false;   // the finish shows a short, still glow instead of the fireworks
    bool fillView = true;         // the first view enlarges a board that would leave its room half empty
    bool layerColours = false;    // a light colour per layer on the tiles' bodies (the stored switch wins)
    float panelRoom = 0;          // share of the play area's height the board leaves free at its top (a panel's)
    bool relaxedPlay = false;     // no clock on screen; the finish is recorded apart from timed games
    bool leftHanded = false;      // in a wide window the button bar runs down the right side
    bool keepStatistics = true;   // every game played is recorded for the Statistics screen
    bool cleanRecords = true;     // the best time won without hints or undos is kept and told beside the best

    void Fields(FieldVisitor& v) override;
    [[nodiscard]] bool IsScreenController() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    // Taps wake the screen; while the board is in play, so does the timer's next second.
    [[nodiscard]] double NextUpdate() const override;
    void OnDestroy() override;
    // "Main", "Hint", "Shuffle", "Backlight", "SizeMinus", "SizePlus", "Sound", "Undo", "Pause",
    // "PauseCover" (a tap on the cover resumes), "NoMovesShuffle", "DeadEndShuffle", "DeadEndUndo",
    // "Settings" (opens the settings panel over the game); every press also sounds "touch".
    void ButtonsCallback(const std::string& name) override;
    // The player changed settings over the game: the stored switches are read again and shown.
    void SettingsChanged();
    // "settingsChanged" (the settings panel's, as it closes): SettingsChanged.
    bool Command(const std::string& command) override;

    // The game's board: faces by place and the places in play.
    [[nodiscard]] const Board& CurrentBoard() const { return board; }
    // Reads the board from the tile objects as they stand (faces, in play or not, places): for a
    // board set up by hand on the tiles, as a test does. The game itself never needs it.
    void ReadBoardFromTiles();
    // The place a tile object of this game stands on (or last stood on); -1 for any other object.
    [[nodiscard]] int PlaceOfTile(const GameObject* tile) const;

    // -- free-tile rules (each asks the board)
    [[nodiscard]] bool IsOpenLeft(GameObject* tile) const;
    [[nodiscard]] bool IsOpenRight(GameObject* tile) const;
    [[nodiscard]] bool IsOpenAbove(GameObject* tile) const;

    // -- a tap on a tile that is not free
    int heldTaps = 0;  // such taps in this game
    // The tiles outlined now as holding the tile last tapped while not free; they show for a
    // moment (kHoldersShown seconds) after the tap.
    [[nodiscard]] std::vector<GameObject*> OutlinedHolders() const;
    static constexpr float kHoldersShown = 1.1f;

    // -- helps
    // Marks a free pair (tiles glowing and wiggling): one that keeps the board clearable when the
    // search knows one, else the first free pair in place order; "No more moves" when none.
    void Hint();
    // After `delay` seconds (0: next frame): with the highlight on, brightens free tiles in play
    // and dims the others; with `reset`, brings them all back to full colour. Starts at once.
    RoutineId Backlight(float delay, bool reset);
    // The highlight's work at once: what a Backlight routine does when its delay is over.
    void RefreshHighlight(bool reset);
    // Moves every tile in play to another one's place (each place keeps its draw order). With
    // `solvableShuffle`, the new arrangement can still be cleared whenever one can be found.
    void Shuffle();
    // True when the next press of Shuffle finds its arrangement worked out ahead (see prepareShuffle).
    [[nodiscard]] bool ShufflePrepared() const { return preparedShuffle && preparedShuffle->searched; }
    // True once the press of Shuffle and what follows its landing have been run through (see rehearse).
    [[nodiscard]] bool Rehearsed() const;
    // Takes back the last step: a matched pair flies back from the tray to its places, or the last
    // shuffle flies back. Nothing when there is none, once finished or while paused.
    void Undo();
    [[nodiscard]] size_t UndoSteps() const { return history.size(); }
    // Pauses (the clock stops, the board is covered) or resumes; not once finished.
    void SetPaused(bool on);
    // Places a panel of the canvas (a banner) where it covers none of the screen's controls and
    // least of the board, large enough to read; `placedFor` remembers for what, so an unchanged
    // screen leaves it alone.
    void PlaceBanner(GameObject* banner, std::vector<float>& placedFor);
    // Whether two free tiles in play match now (the banner's question).
    [[nodiscard]] bool FreePairLeft() const;
    // Whether the "No more moves" banner shows.
    [[nodiscard]] bool NoMovesShown() const;
    // Whether the banner shows as "This board can no longer be cleared".
    [[nodiscard]] bool DeadEndShown() const;
    // What the clearing search knows of the tiles in play now (Searching while it runs or before
    // it starts; Unknown when both switches that use it are off).
    [[nodiscard]] ClearVerdict BoardVerdict() const;
    // Starts the clearing search of the tiles in play unless one for them runs or has answered; the
    // screen does so itself once the board stands still after a deal, a pair, a shuffle or an undo.
    void SearchBoard();
    // Undo steps back to the last position known clearable (none known: 0).
    [[nodiscard]] size_t StepsToClearable() const;

    // -- zoom and tray
    // One zoom step of the player's (+1 in, -1 out), counted in `zoomStep` and stored; false when
    // the limit refuses it.
    bool PlayerZoom(int direction);
    // Changes the form root's x and y scale by `delta` within the limits 0.7..1.4.
    void ScaleBones(float delta);
    // Rescales the tray "Box" by `scaleDelta`, puts it in the bottom-right corner of the view and
    // re-places the tiles that are not in play at their tray slots.
    void UpdateBoxPosition(float scaleDelta);
    // The area the main camera shows, in world units.
    [[nodiscard]] Rect CameraBounds() const;
    // The part of it the board and the tray may use: the view less the button bar (down the left
    // side of a wide screen, along the bottom of a tall one).
    [[nodiscard]] Rect PlayArea() const;
    // The zoom at which the form fits the play area clear of the timer and the tray (at most 1):
    // the first zoom step; the steps and limits of the zoom are shares of it.
    float zoomBase = 1;

    // The time's record keys: the form's name, or empty without a form.
    [[nodiscard]] std::string FormName() const;
    // The name the unfinished game of this board is kept under ("Small3"); empty for a test play.
    [[nodiscard]] const std::string& GameKey() const { return gameKey; }
    // Keeps the unfinished game in the data folder now (leaving the screen does it too).
    void KeepGame();
    // Puts the deal's code on the clipboard (the browser: the share sheet or the clipboard).
    void CopyDeal();
    // Deals the same code again, from the start, as a new game.
    void ReplayDeal();
    // The tile the keyboard cursor stands on, or nullptr while it is hidden.
    [[nodiscard]] GameObject* CursorTile() const;
    // Tiles in play (not counting a pair on its way to the tray).
    [[nodiscard]] int TilesLeft() const;
    // Moves the view by `world` units, kept within bounds that leave part of the board on screen.
    void Pan(Vec2 world);
    // The board's extent in the world: every tile at its resting place, at the current zoom.
    [[nodiscard]] Rect BoardBounds() const;

private:
    void initBonesSettings();
    void setupBones();
    void fitBoard(GameObject* root);
    struct Fit {
        float scale;  // of the form at the first zoom step
        Vec2 shift;   // of the view from its place in the scene, in world units
    };
    // The fit of a board (its rectangle around the form root at scale 1) to the current screen.
    Fit fitFor(const Rect& board);
    // Fits the board again after the window changed shape.
    void refit();
    GameObject* loadForm();
    // The faces of the deal by tile (0: none), from the asked or a fresh number; sets `deal`.
    // `dealtAt`: the tiles where they are dealt (the form's own scale and place).
    std::vector<int> dealFaces(const std::vector<GameObject*>& tiles, const TileSnapshot& dealtAt);
    // -- the board model (GameSceneBoard.cpp)
    // The places as dealt: place p is where tile p was dealt, read once at the form's own scale,
    // with its relations worked out once; a zoom or a pan never changes them.
    std::shared_ptr<const BoardLayout> layout;
    // The game's state on that layout: the face on each place and which are in play. The deal,
    // a pair taken, a shuffle, an undo and a kept game restored set it; the tiles show it.
    Board board;
    // The board with the tile objects showing it: on[p] is the tile object standing in play on
    // place p (nullptr for none, or while it flies).
    struct BoardNow {
        const Board& board;
        std::vector<GameObject*> on;
    };
    [[nodiscard]] BoardNow boardNow() const;
    // The place tile object `o` stands on while in play, or SIZE_MAX.
    [[nodiscard]] size_t placeInPlay(const BoardNow& now, const GameObject* o) const;
    // Left, right and above of a tile of the deal on its place, with the tiles in play now.
    [[nodiscard]] std::optional<Openness> opennessOf(GameObject* tile) const;
    void onBacklight();
    void onCheckFinish();
    void showFinish();
    Routine celebrate();
    // Ends the celebration at once (a tap): its effects go and the dialog comes.
    void skipCelebration();
    void clearCelebration();
    void burst(Vec2 at, float reach, const Color& colour, const Color& endColour);
    void handleTap(Vec2 pixel);
    void tapTile(GameObject* tapped);
    // The free tile a tap at `world` is meant for when the tile `under` it (if any) is not free:
    // the nearest one within a fifth of a tile's size beside the point, or nullptr.
    [[nodiscard]] GameObject* nearFreeTile(Vec2 world, GameObject* under) const;
    // -- statistics
    void startStatistics();
    void noteStatistics();
    // Whether this game goes into the statistics: not a test play, nor a relaxed game (whose
    // records are kept apart from the timed ones), nor with the switch off.
    [[nodiscard]] bool recordsStatistics() const;
    // -- unfinished games
    [[nodiscard]] bool hasProgress() const;
    bool restoreGame();
    // Whether a kept game fits this form, each of its tiles found on one of the form's places:
    // the fault, or empty.
    [[nodiscard]] std::string placeKeptGame(SavedGame& g) const;
    // The tiles as the kept game has them: on their places, in the tray, or gone.
    void layKeptTiles(const SavedGame& g);
    // The kept steps as moves on the board, and the order the pairs were taken in.
    void restoreHistory(const SavedGame& g);
    // -- keyboard, wheel, drag
    // Who this frame's input is for: the board (taps, drags, the wheel, keys; the clock runs), the
    // screen alone (its own keys while paused or finished), or a panel laid over the game, which
    // takes all of it and holds the clock as a pause does.
    enum class InputTo { Board, Screen, Panel };
    [[nodiscard]] InputTo inputTo() const;
    void handlePointer(const Input& in);
    void handleKeys(const Input& in);
    void moveCursor(Vec2 direction);
    void showCursor();
    void zoomAbout(Vec2 pixel, int direction);
    void clampView();
    [[nodiscard]] bool boardLargerThanView() const;
    // -- what the screen shows beside the board
    void setupButtons();
    // Puts the button bar on the side the player chose (left-handed: the right one in a wide
    // window) and the timer's group clear of it.
    void placeBar();
    void applyMotion();
    bool barPlacedRight = false;  // the bar's wide place is mirrored to the right side
    float barShift = 0;           // how far the timer's group stepped left of it, canvas units
    void showToggles();
    void showCounters();
    // What the counter labels were last given: they are written again only when it changes (the
    // counters are looked at every frame, and making their texts costs more than the look).
    struct ShownCounters {
        float best = 0;
        std::string deal;
        int tilesLeft = 0;
        bool relaxed = false;
        std::string language;
        bool operator==(const ShownCounters&) const = default;
    };
    std::optional<ShownCounters> shownCounters;
    ObjectRef tilesLeftPlate, buttonBar;  // found once, as the labels are
    void dispatchPair(GameObject* first, GameObject* second);
    void startWiggle(Bone& b, bool openLeft, bool openRight);
    // Lays each tile's layer colour over its body, or takes it away with `layerColours` off.
    void tintLayers();
    // Outlines `holders` in orange for a moment, in place of any earlier outline.
    void outlineHolders(const std::vector<GameObject*>& holders);
    void clearHolders();
    Routine holdersRoutine();
    void reseed();
    void finishDeal();
    Routine backlightRoutine(float delay, bool reset);
    void showNoMoves(bool on);
    void placeNoMoves();
    void checkMoves();
    // -- the clearing search (GameSceneSolver.cpp)
    // The tiles in play stand still: none flies back to its place or is on a shuffle flight.
    [[nodiscard]] bool boardStill() const;
    // What the search runs on: the board (searchKeyOf); a zoom or a pan leaves it as it is.
    [[nodiscard]] std::vector<int> searchKeyNow() const;
    // The key of a board: each place's match class, or INT_MIN for a place out of play.
    [[nodiscard]] static std::vector<int> searchKeyOf(const Board& board);
    // Gives the search its slice of the frame; acts on the answer when it comes.
    void runSearch(double milliseconds);
    void onVerdict();
    // The hint of the rules: the first free pair in place order (or "No more moves").
    void plainHint();
    void showHintPair(GameObject* a, GameObject* b);
    // Lights up the pair on places pa and pb of `now` (both free) as the hint.
    void showHint(const BoardNow& now, size_t pa, size_t pb);
    void showDeadEnd();
    void undoToClearable();
    [[nodiscard]] size_t tileId(const GameObject* o) const;

    // One tile of a move on the board: which tile, the place it stood on before the move, and its
    // face. Where it lies, how it is drawn and its layer all follow from its place.
    struct StepTile {
        size_t id = 0;          // index into tileRefs
        int place = -1;         // the place it stood on (see tilePlace)
        Face face{};
        float side = 0;         // a matched tile's tray slot (-1 left, +1 right); 0 before it flew
    };
    // The undo history is a stack of moves: a pair taken, or a shuffle (every tile it moved).
    struct UndoStep {
        bool shuffle = false;
        std::vector<StepTile> tiles;
    };
    [[nodiscard]] StepTile recordOf(GameObject* tile) const;
    [[nodiscard]] StepTile recordOf(GameObject* tile, size_t id) const;  // id: tileId(tile), known
    // The tile `r` names made again on its place with its face (undo); nullptr when it cannot be made.
    GameObject* remakeTile(const StepTile& r);
    // Where place `place` lies in the world for tile `id` (under that tile's parent); nothing
    // when either is unknown.
    [[nodiscard]] std::optional<Vec3> placeInWorld(int place, size_t id) const;
    // Lays the pair taken last (the newest pair step left in the history) back in the tray where a
    // later landing removed it; the tray is left empty when no pair is taken.
    void showTrayPair();

    ScreenSize placedFor{};  // the screen the tray was last placed for
    Rect boardAtOne{};       // the dealt board around the form root at the form's own scale
    Vec3 cameraHome{};       // the view's place in the scene, before any fitting
    std::vector<ObjectRef> tileRefs;  // every playable tile of the deal, by id; undo re-makes some
    std::vector<UndoStep> history;
    bool movesCheckDue = false;  // a landing, shuffle or undo happened: look for a free pair
    // A winnable arrangement worked out ahead in two quiet frames once the board stands still, so
    // that a press of Shuffle only sends the tiles off: on a phone the search alone takes longer
    // than a frame. Used only while every tile in play still stands where it was read.
    struct PreparedShuffle {
        struct Tile {
            const GameObject* object = nullptr;
            Vec3 at{};
            int type = 0, group = 0;
            int order = 0;
            bool operator==(const Tile&) const = default;
        };
        std::vector<Tile> tiles;              // the tiles in play, in tile-list order, where they stood
        std::vector<StepTile> record;         // the undo step of the shuffle, read with them
        Vec3 zoom{};                          // the form root's scale then
        std::vector<size_t> ids;              // their tile ids: read in the first frame, searched in the second
        std::vector<ShuffleTile> faces;
        bool searched = false;
        std::optional<std::vector<size_t>> placeOf;  // none: the search found none in its budget
    };
    std::optional<PreparedShuffle> preparedShuffle;
    bool shufflePrepDue = false;  // dealt, or the board stood still after a change
    bool shuffleDue = false;      // Shuffle pressed with shuffleNextFrame: the tiles go next frame
    bool searchDue = false;       // the moves were checked: the clearing search starts next frame
    void prepareShuffle();
    // -- a shuffle's parts
    struct ShufflePlace {
        Vec3 position;
        int order;
        int place;  // which of the form's places
    };
    // The tiles in play, in tile-list order, with their ids and the places they stand on.
    struct ShuffleSet {
        std::vector<Bone*> tiles;
        std::vector<size_t> ids;
        std::vector<ShufflePlace> places;
    };
    // Reads the set (a wiggle stops, so every tile is read at its place; each brightens).
    ShuffleSet shuffleSet();
    // The arrangement worked out ahead when it still holds for `set`; it is used up either way.
    std::optional<PreparedShuffle> takePrepared(const ShuffleSet& set);
    // For tile k of `set`, the index into set.places it goes to: the winnable arrangement (ahead
    // or now), else plain random order (set.places is then shuffled).
    std::vector<size_t> arrangeShuffle(ShuffleSet& set, std::optional<PreparedShuffle>& prepared);
    // A winnable arrangement of the tiles in play (tile ids `ids`, showing `faces`): for each, the
    // index into `ids` of the tile whose place it takes; nothing when none turned up.
    [[nodiscard]] std::optional<std::vector<size_t>> shufflePlaces(const std::vector<size_t>& ids,
                                                                 const std::vector<ShuffleTile>& faces, Device& random) const;
    // The board's face on place `place` as the shuffle's search takes it (none for an unknown place).
    [[nodiscard]] ShuffleTile shuffleFaceAt(int place) const;
    void pressShuffle();
    Routine shuffleNextFrameRoutine();
    // A browser compiles each function on its first call, which on a phone takes longer than a
    // frame: the press of Shuffle and the check after its landing are called once, one a quiet
    // frame after the deal, while `rehearsing` makes them return at once (GameSceneRehearsal.cpp).
    int rehearsalStep = 0;
    bool rehearsing = false;
    bool rehearse();  // false once done, or while the board moves
    Subscription backlightSubscription;    // held while enabled
    Subscription checkFinishSubscription;  // held while enabled

    std::string gameKey;                 // "Small3"; empty for a test play
    std::string statsId;                 // this game's statistics record; empty until its first pair
    DealCode dealt;                      // the form loaded (size and number) and the deal's number
    std::optional<DealCode> asked;       // the code a request named, taken at the start
    std::vector<ObjectRef> tileParents;  // by tile id: the object each tile lies under
    // The places of the form, by the id of the tile dealt there: its position under that tile's
    // parent, draw order and layer, and the tile's own scale.
    struct FormPlace {
        Vec3 at{};
        Vec3 scale{1, 1, 1};
        int order = 0;
        int layer = 0;
    };
    std::vector<FormPlace> formPlaces;
    std::vector<int> tilePlace;          // by tile id: the place it stands on (or last stood on)
    // The position of place `place` under the parent of tile `id`.
    [[nodiscard]] Vec3 placeUnder(size_t place, size_t id) const;
    bool keepLeftAlone = false;          // the kept file could not be read or set aside: not written over
    std::vector<int> matchOrder;         // by tile id: when its pair was taken (0: never)
    int matchCount = 0;
    bool progress = false;               // a pair taken or a shuffle made: worth keeping
    bool wasHidden = false;
    ObjectRef cursorTile;                // the keyboard cursor's tile
    Vec3 viewHome{};                     // the camera's place as the board was fitted; the pan moves away from it
    bool pressing = false, panning = false;
    Vec2 pressPixel{};
    Vec3 pressCamera{};
    float wheelRest = 0;                 // wheel movement not yet turned into a zoom step
    float best = 0;                      // the form's best time when the game started
    FinishReport report;                 // what the finish dialog tells, made at the finish
    RoutineId celebrationRoutine{};      // running while the fireworks hold the dialog back
    int tileSetInUse = 1;
    Rect layoutBounds{};                 // every tile's place, in the form root's own units
    std::vector<ObjectRef> outlined;     // the tiles outlined as holders (see OutlinedHolders)
    RoutineId holdersShown{};            // ends the outline
    std::vector<float> noMovesPlacedFor;  // what the banner was last placed around (screen, board, plate)
    std::unique_ptr<ClearSearch> clearSearch;           // of the tiles in searchKey
    std::vector<int> searchKey;                   // the board searched: by place, its class (INT_MIN: out of play)
    std::vector<ObjectRef> searchTiles;           // the tile on each place then, held weakly
    size_t clearableSteps = SIZE_MAX;  // history size at the last position known clearable
    bool deadEndSaid = false;          // the dead end was told; not again until a clearable position
    bool hintPending = false;          // the hint waits for the search's answer
};

}  // namespace ts
