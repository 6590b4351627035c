#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/Preferences.h"
#include "platform/RoutineScheduler.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/AdScheduler.h"
#include "play/Bone.h"
#include "play/DailyRecords.h"
#include "play/DealRequest.h"
#include "play/EventManager.h"
#include "play/FinishDialog.h"
#include "play/FormList.h"
#include "play/FreeTileRules.h"
#include "play/GameSceneParts.h"
#include "play/Lesson.h"
#include "play/PlayerSettings.h"
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/GameStats.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

// The game screen: its fields, the bus, the frame (timer and taps) and its buttons, and the
// finish. The deal, taps and matching, helps, and zoom and tray are in GameScene<Topic>.cpp.
namespace ts {

using namespace gamescene;

namespace {
constexpr const char* kCelebrationTag = "Celebration";
}  // namespace

void GameScene::Fields(FieldVisitor& v) {
    v.Field("Form", Form);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("firstBone", firstBone);
    v.Field("secondBone", secondBone);
    v.Field("backlightON", backlightON);
    v.Field("time", time);
    v.Field("timeLabel", timeLabel);
    v.Field("finished", finished);
    v.Field("deal", deal);
    v.Field("dailyDate", dailyDate);
    v.Field("winnableDeal", winnableDeal);
    v.Field("dealAttempts", dealAttempts);
    v.Field("zoomBase", zoomBase);
    v.Field("solvableShuffle", solvableShuffle);
    v.Field("noMovesBanner", noMovesBanner);
    v.Field("safeHint", safeHint);
    v.Field("deadEndWarning", deadEndWarning);
    v.Field("searchSliceMs", searchSliceMs);
    v.Field("shuffleNextFrame", shuffleNextFrame);
    v.Field("undoEnabled", undoEnabled);
    v.Field("undos", undos);
    v.Field("paused", paused);
    v.Field("resumeGames", resumeGames);
    v.Field("keyboardPlay", keyboardPlay);
    v.Field("wheelZoom", wheelZoom);
    v.Field("dragToPan", dragToPan);
    v.Field("tapEmptyDeselects", tapEmptyDeselects);
    v.Field("rememberSettings", rememberSettings);
    v.Field("zoomStep", zoomStep);
    v.Field("celebration", celebration);
    v.Field("reducedMotion", reducedMotion);
    v.Field("hints", hints);
    v.Field("fillView", fillView);
    v.Field("panelRoom", panelRoom);
    v.Field("layerColours", layerColours);
    v.Field("relaxedPlay", relaxedPlay);
    v.Field("leftHanded", leftHanded);
    v.Field("keepStatistics", keepStatistics);
    v.Field("cleanRecords", cleanRecords);
}

void GameScene::OnEnable() {
    backlightSubscription = EventManager::OnBacklightEvent().Listen(MakeHandler(this, &GameScene::onBacklight));
    checkFinishSubscription = EventManager::OnCheckFinishEvent().Listen(MakeHandler(this, &GameScene::onCheckFinish));
}

void GameScene::OnDisable() {
    backlightSubscription.Reset();
    checkFinishSubscription.Reset();
}

std::string GameScene::FormName() const {
    GameObject* f = Form.Get();
    return f ? f->name : std::string();
}

double GameScene::NextUpdate() const {
    if (finished) return kOnInput;
    if (movesCheckDue || shuffleDue || searchDue) return 0;
    // The clearing search runs a slice a frame until it answers.
    if ((safeHint || deadEndWarning) && (!clearSearch || clearSearch->Verdict() == ClearVerdict::Searching)) return 0;
    if (paused) return kOnInput;
    if (shufflePrepDue || (preparedShuffle && !preparedShuffle->searched)) return 0;
    if (relaxedPlay) return kOnInput;  // no clock to show
    // The label shows whole seconds of the time rounded to the millisecond: it changes half a
    // millisecond before each whole second. A fifth of a millisecond later is safely past it.
    const long long ms = std::llround(static_cast<double>(time) * 1000.0);
    const double change = static_cast<double>(ms / 1000 + 1) - 0.0005;
    return engine().Clock() + std::max(0.0, change - static_cast<double>(time)) + 0.0002;
}

void GameScene::Update() {
    // A resized window shows more or less of the world: the board is fitted to it again (the
    // player's zoom step kept) and the tray follows the corner of the play area.
    if (const ScreenSize now = engine().Screen(); now.width != placedFor.width || now.height != placedFor.height)
        refit();
    const Input& in = engine().GetInput();
    const bool panel = inputTo() == InputTo::Panel;
    // The promotion panel answers the back key itself, even while it waits unseen for its feed.
    if (in.backDown && !panel && !engine().Find("CrossPromo"))
        engine().LoadScene(dailyDate.empty() ? FormListScene(engine()) : std::string("DailyScene"));
    // A hidden window may never come back (the system ends the program): keep the game now. A
    // player who comes back finds the board covered and the clock stopped, and resumes when ready.
    if (in.hidden && !wasHidden) {
        KeepGame();
        SetPaused(true);
    }
    wasHidden = in.hidden;
    showCounters();
    if (in.KeyDown("ctrl+c")) CopyDeal();  // in the finish dialog too
    // A tap during the celebration ends it: the player wants the dialog now.
    if (finished && in.pointerDown && inputTo() != InputTo::Panel) skipCelebration();
    if (finished) return;

    if (!panel) {
        if (in.KeyDown("p")) SetPaused(!paused);
        if (in.KeyDown("ctrl+z")) Undo();
        if (keyboardPlay) handleKeys(in);
    }

    // After the keys, which may just have paused or resumed. The clock of the game stops while the
    // window can't be seen (minimised, hidden), while the player pauses and under a panel.
    const bool board = !panel && !paused;
    if (!in.hidden && board) time += engine().DeltaTime();
    if (GameObject* label = timeLabel.Get())
        if (auto* text = label->GetComponent<Text>()) text->text = relaxedPlay ? "Relaxed" : FormatTime(time);

    // What follows a landing is done one piece a frame, so that no frame carries two: the check for
    // a free pair, the start of the clearing search, the two halves of the next shuffle's
    // arrangement. The search takes its slice only in frames without one, and none while tiles fly.
    bool busy = true;
    if (movesCheckDue) {
        checkMoves();
    } else if (searchDue) {
        searchDue = false;
        if (boardStill()) SearchBoard();  // else a later landing asks again
    } else if (!paused && (shufflePrepDue || (preparedShuffle && !preparedShuffle->searched))) {
        prepareShuffle();
    } else if (!rehearse()) {
        busy = false;
    }
    // The first search of a deal starts once the board stands still; later ones after each move.
    if (!busy && !clearSearch && (safeHint || deadEndWarning) && boardStill()) {
        SearchBoard();
        busy = true;
    }
    if (!busy) runSearch(searchSliceMs);
    if (board) {
        handlePointer(in);
    } else {
        // A press or wheel turn begun on the board ends with the cover: it is no tap or drag later.
        pressing = panning = false;
        wheelRest = 0;
    }
}

GameScene::InputTo GameScene::inputTo() const {
    // The game's own covers leave the screen its keys: the pause cover (P goes on, Escape leaves)
    // and, once the board is finished, the dim behind the finish dialog. Any other cover over the
    // whole screen is a panel laid over the game: the promotion panel, a dialog during play.
    if (const GameObject* cover = engine().ScreenCover()) {
        const bool own = cover->name == "PauseCover" || (finished && cover->name == "Fade");
        if (!own) return InputTo::Panel;
    }
    return paused || finished ? InputTo::Screen : InputTo::Board;
}

void GameScene::onBacklight() {
    Backlight(0, false);
    movesCheckDue = true;  // a pair has landed
}

void GameScene::onCheckFinish() {
    // Once finished, a later landing (two pairs flying together) must not show the dialog again:
    // that would turn round a dialog already leaving with the player's command.
    if (finished) return;
    std::vector<GameObject*> tiles = engine().FindAllWithTag(kTileTag);
    if (tiles.size() > static_cast<size_t>(kFinishCheckMaxTiles)) return;
    for (GameObject* t : tiles)
        if (Bone* b = BoneOf(t); b && b->active) return;

    finished = true;
    // A test play of the editor's design is no game of the player's: it leaves no record.
    if (ActiveTestPlay(engine())) {
        report = FinishReport{.time = time, .undos = undos, .hints = hints, .recorded = false};
    } else {
        report = RecordFinish(engine(), FormName(), time, undos, hints, relaxedPlay, cleanRecords);
        if (recordsStatistics()) {
            if (statsId.empty()) statsId = BeginGameRecord(engine(), FormName(), time, hints, undos, deal);
            EndGameRecord(engine(), statsId, true, time, hints, undos);
        }
        if (report.best == time && !relaxedPlay) best = time;  // beside the timer too
        if (!dailyDate.empty()) RecordDailyClear(engine(), dailyDate, time);
    }
    report.deal = deal;
    report.dailyDate = dailyDate;
    if (!gameKey.empty() && !keepLeftAlone && dailyDate.empty()) RemoveSavedGame(engine(), gameKey);
    showNoMoves(false);
    SetPaused(false);
    if (GameObject* c = engine().Find("Cursor")) c->SetActive(false);

    if (celebration) celebrationRoutine = StartRoutine(celebrate());
    else showFinish();
}

void GameScene::CopyDeal() {
    if (deal.empty()) return;
    if (engine().GetBackend().CopyText(deal)) engine().LogLine("Deal code copied: " + deal);
    else engine().LogLine("No clipboard to copy the deal code " + deal + " to");
}

void GameScene::ReplayDeal() {
    if (deal.empty()) return;
    // The board starts again from the deal: the kept game of it goes with the new start.
    if (!gameKey.empty() && !keepLeftAlone && dailyDate.empty()) RemoveSavedGame(engine(), gameKey);
    progress = false;
    RequestDeal(engine(), deal, dailyDate);
    engine().LoadScene("GameScene");
}

void GameScene::showFinish() {
    if (GameObject* menu = engine().Find("Menu"))
        if (FinishDialog* dialog = FinishDialog::Of(*menu)) dialog->ShowFinishReport(report);
}

void GameScene::burst(Vec2 at, float reach, const Color& colour, const Color& endColour) {
    // One shell: a ring of sparks thrown out at nearly one speed (so it reads as a ring), falling
    // and darkening as it goes, with a short white flash at its heart.
    const float life = 0.95f;
    const float speed = reach / life;
    auto shell = [&](int count, float vMin, float vMax, float lifeMin, float lifeMax, float size, const Color& from,
                     const Color& to, float fall) {
        nlohmann::ordered_json desc = {
            {"name", "Celebration"},
            {"tag", kCelebrationTag},
            {"position", {at.x, at.y, -20}},
            {"components",
             {{"ParticleSystem",
               {{"sprite", "Images/UI/spark"}, {"duration", 0.01}, {"burst", count}, {"rate", 0}, {"speedMin", vMin},
                {"speedMax", vMax}, {"lifetimeMin", lifeMin}, {"lifetimeMax", lifeMax}, {"startSize", size},
                {"endSize", size * 0.25f}, {"colour", {from.r, from.g, from.b, from.a}}, {"colourOverLife", true},
                {"endColour", {to.r, to.g, to.b, to.a}}, {"gravity", fall}, {"spin", 180}, {"order", 2100}}},
              {"DestroyParticles", nlohmann::ordered_json::object()}}}};
        if (GameObject* o = engine().InstantiateJson(desc, nullptr, "celebration"))
            if (auto* ps = o->GetComponent<ParticleSystem>()) ps->Play();
    };
    shell(72, speed * 0.85f, speed, life * 0.8f, life, reach * 0.3f, colour, endColour, reach * 0.9f);
    shell(36, speed * 0.35f, speed * 0.55f, life * 0.6f, life * 0.85f, reach * 0.22f, {1, 1, 0.9f, 1}, colour, reach * 0.6f);
    shell(8, 0, speed * 0.15f, 0.25f, 0.4f, reach * 0.6f, {1, 1, 1, 1}, colour, 0);
}

Routine GameScene::celebrate() {
    EventManager::Sound("finish", 1.f);
    const Rect area = PlayArea();
    if (reducedMotion) {
        // Nothing moves: one soft glow over the middle of the board for a moment, then the dialog.
        const Vec2 mid{(area.minX + area.maxX) * 0.5f, (area.minY + area.maxY) * 0.5f};
        const float side = std::min(area.Width(), area.Height()) * 0.8f;
        nlohmann::ordered_json desc = {
            {"name", "CelebrationStill"},
            {"tag", kCelebrationTag},
            {"position", {mid.x, mid.y, -20}},
            {"components",
             {{"SpriteRenderer",
               {{"sprite", "Images/UI/glow"}, {"size", {side, side}}, {"colour", {1, 1, 1, 0.9}}, {"order", 2100}}}}}};
        engine().InstantiateJson(desc, nullptr, "celebration");
        co_await WaitSeconds{0.6f};
        clearCelebration();
        showFinish();
        co_return;
    }
    // Shells burst all over the cleared board, one after another, in colours that show on every theme.
    struct Shell {
        float fx, fy;  // share of the play area
        Color colour, endColour;
    };
    static const Shell kShells[] = {
        {0.50f, 0.58f, {1, 0.78f, 0.15f, 1}, {0.9f, 0.3f, 0.05f, 1}}, {0.20f, 0.72f, {0.95f, 0.25f, 0.45f, 1}, {0.6f, 0.1f, 0.4f, 1}},
        {0.80f, 0.74f, {0.1f, 0.75f, 0.68f, 1}, {0.1f, 0.35f, 0.7f, 1}}, {0.30f, 0.30f, {1, 0.55f, 0.1f, 1}, {0.8f, 0.2f, 0.1f, 1}},
        {0.72f, 0.34f, {0.55f, 0.3f, 0.95f, 1}, {0.35f, 0.15f, 0.6f, 1}}, {0.10f, 0.42f, {0.2f, 0.55f, 1, 1}, {0.1f, 0.25f, 0.6f, 1}},
        {0.90f, 0.46f, {1, 0.3f, 0.3f, 1}, {0.7f, 0.1f, 0.2f, 1}},       {0.52f, 0.88f, {0.45f, 0.85f, 0.25f, 1}, {0.2f, 0.5f, 0.2f, 1}},
    };
    const float reach = std::min(area.Width(), area.Height()) * 0.24f;
    for (const Shell& s : kShells) {
        burst({area.minX + area.Width() * s.fx, area.minY + area.Height() * s.fy}, reach, s.colour, s.endColour);
        co_await WaitSeconds{0.14f};
    }
    // The last sparks fade while the dialog comes in.
    co_await WaitSeconds{0.75f};
    showFinish();
}

void GameScene::skipCelebration() {
    if (!engine().GetRoutines().IsRunning(celebrationRoutine)) return;  // over: the dialog is on its way
    engine().GetRoutines().Stop(celebrationRoutine);
    celebrationRoutine = {};
    clearCelebration();
    showFinish();
}

void GameScene::clearCelebration() {
    for (GameObject* o : engine().FindAllWithTag(kCelebrationTag)) engine().Destroy(o);
}

void GameScene::ButtonsCallback(const std::string& name) {
    if (!rehearsing) EventManager::Sound("touch", 1.f);
    if (name == "Main") {
        TestPlay* test = ActiveTestPlay(engine());
        engine().LoadScene(test ? test->returnScene : "MainScene");
    } else if (name == "Hint") {
        Hint();
    } else if (name == "Shuffle") {
        pressShuffle();
    } else if (name == "Backlight") {
        backlightON = !backlightON;
        Backlight(0, !backlightON);
        if (rememberSettings) engine().GetPreferences().SetInt(prefkeys::kBacklight, backlightON ? 1 : 0);
        showToggles();
    } else if (name == "SizeMinus") {
        PlayerZoom(-1);
    } else if (name == "SizePlus") {
        PlayerZoom(+1);
    } else if (name == "Sound") {
        EventManager::Sound("enable", 1.f);  // the sound player switches and stores the switch
        showToggles();
    } else if (name == "Undo") {
        Undo();
    } else if (name == "Pause") {
        SetPaused(!paused);
    } else if (name == "PauseCover") {
        SetPaused(false);
    } else if (name == "NoMovesShuffle" || name == "DeadEndShuffle") {
        pressShuffle();
    } else if (name.starts_with("Lesson")) {
        if (Lesson* l = ActiveLesson(engine())) l->Press(name);
    } else if (name == "Settings") {
        // The panel lies over the whole screen: the game holds its clock and input while it shows.
        if (!engine().Find("SettingsPanel")) engine().Instantiate("Prefabs/UI/SettingsPanel", {0, 0, 0});
    } else if (name == "DeadEndUndo") {
        undoToClearable();
    } else if (name == "NoMovesReplay") {
        ReplayDeal();
    } else if (name == "DealCode") {
        CopyDeal();
    }
}

bool GameScene::Command(const std::string& command) {
    if (command != "settingsChanged") return false;
    SettingsChanged();
    return true;
}

void GameScene::SettingsChanged() {
    Engine& e = engine();
    const bool highlight = backlightON;
    if (rememberSettings) ApplyPlayerSwitches(e.GetPreferences(), *this);
    if (highlight != backlightON) Backlight(0, !backlightON);
    if (GameObject* u = e.Find("Undo")) u->SetActive(undoEnabled);
    if (!noMovesBanner) showNoMoves(false);
    else movesCheckDue = true;
    applyMotion();
    placeBar();
    refit();
    showToggles();
    showCounters();
}

void GameScene::applyMotion() {
    for (GameObject* o : engine().FindAllWithTag(kTileTag))
        if (Bone* b = BoneOf(o)) b->reducedMotion = reducedMotion;
}

}  // namespace ts
