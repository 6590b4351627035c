#include "play/GameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "play/AdScheduler.h"
#include "play/Bone.h"
#include "play/EventManager.h"
#include "play/FinishDialog.h"
#include "play/FormList.h"
#include "play/FreeTileRules.h"
#include "play/GameSceneParts.h"
#include "play/PrefKeys.h"
#include "play/RandomOrder.h"
#include "play/SavedGame.h"
#include "play/SolvableShuffle.h"
#include "play/TestPlay.h"

// The game screen: its fields, the bus, the frame (timer and taps) and its buttons, and the
// finish. The deal, taps and matching, helps, and zoom and tray are in GameScene<Topic>.cpp.
namespace ts {

using namespace gamescene;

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
    v.Field("zoomBase", zoomBase);
    v.Field("solvableShuffle", solvableShuffle);
    v.Field("noMovesBanner", noMovesBanner);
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
    v.Field("fillView", fillView);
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
    if (movesCheckDue) return 0;
    if (paused) return kOnInput;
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
        engine().LoadScene(FormListScene(engine()));
    // A hidden window may never come back (the system ends the program): keep the game now. A
    // player who comes back finds the board covered and the clock stopped, and resumes when ready.
    if (in.hidden && !wasHidden) {
        KeepGame();
        SetPaused(true);
    }
    wasHidden = in.hidden;
    showCounters();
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
        if (auto* text = label->GetComponent<Text>()) text->text = FormatTime(time);

    if (movesCheckDue) checkMoves();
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
    const std::string name = FormName();
    Preferences& prefs = engine().GetPreferences();
    bool recordFell = false;
    // A test play of the editor's design is no game of the player's: it leaves no record.
    if (!ActiveTestPlay(engine())) {
        prefs.SetFloat(prefkeys::kTimePrefix + name, time);
        prefs.SetInt(prefkeys::kUndosPrefix + name, undos);
        const float record = prefs.GetFloat(prefkeys::kBestTimePrefix + name, 0.f);
        recordFell = record > 0.f && record > time;
        if (record == 0.f || record > time) {
            best = time;  // beside the timer too
            prefs.SetFloat(prefkeys::kBestTimePrefix + name, time);
            prefs.SetInt(prefkeys::kBestUndosPrefix + name, undos);  // how the record was made
        }
    }
    if (!gameKey.empty() && !keepLeftAlone) RemoveSavedGame(engine(), gameKey);
    showNoMoves(false);
    SetPaused(false);
    if (GameObject* c = engine().Find("Cursor")) c->SetActive(false);

    if (celebration) StartRoutine(celebrate(recordFell));
    else showFinish(recordFell);
}

void GameScene::showFinish(bool recordFell) {
    if (GameObject* menu = engine().Find("Menu"))
        if (FinishDialog* dialog = FinishDialog::Of(*menu)) {
            if (ActiveTestPlay(engine())) dialog->ShowFinishUnrecorded(time, undos);
            else dialog->ShowFinish(FormName(), recordFell);
        }
}

Routine GameScene::celebrate(bool recordFell) {
    // Sparks rise from a few points over the board, one after the other, then the dialog comes.
    const Rect board = BoardBounds();
    constexpr int kBursts = 5;
    for (int k = 0; k < kBursts; ++k) {
        const float fx = 0.15f + 0.7f * static_cast<float>((k * 3) % kBursts) / (kBursts - 1);
        const float fy = 0.3f + 0.4f * static_cast<float>(k % 2);
        nlohmann::ordered_json desc = {
            {"name", "Celebration"},
            {"position", {board.minX + board.Width() * fx, board.minY + board.Height() * fy, -20}},
            {"components",
             {{"ParticleSystem",
               {{"sprite", "Images/UI/spark"}, {"duration", 0.2}, {"burst", 40}, {"rate", 40}, {"speedMin", 1.2},
                {"speedMax", 3.6}, {"lifetimeMin", 0.5}, {"lifetimeMax", 1.1}, {"startSize", 0.36}, {"endSize", 0.05},
                {"colour", {1, 0.88, 0.45, 1}}, {"colourOverLife", true}, {"endColour", {1, 0.55, 0.3, 1}},
                {"gravity", 2.2}, {"order", 2100}}},
              {"DestroyParticles", nlohmann::ordered_json::object()}}}};
        if (GameObject* fx2 = engine().InstantiateJson(desc, nullptr, "celebration"))
            if (auto* ps = fx2->GetComponent<ParticleSystem>()) ps->Play();
        if (k == 0) EventManager::Sound("box", 1.2f);
        co_await WaitSeconds{0.18f};
    }
    co_await WaitSeconds{0.6f};
    showFinish(recordFell);
}

void GameScene::ButtonsCallback(const std::string& name) {
    EventManager::Sound("touch", 1.f);
    if (name == "Main") {
        TestPlay* test = ActiveTestPlay(engine());
        engine().LoadScene(test ? test->returnScene : "MainScene");
    } else if (name == "Hint") {
        Hint();
    } else if (name == "Shuffle") {
        Shuffle();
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
    } else if (name == "NoMovesShuffle") {
        Shuffle();
    }
}

}  // namespace ts
