/*
 * Runs the lesson as a small state machine driven by what the player does. StartLesson creates the
 * lasting object, and Deal puts a board into the TestPlay beside the lesson and loads the game
 * screen. Saw moves `step` on or schedules the next board; Update deals that board when it is due
 * and otherwise has showPanel bring the panel in line with `step`. Finishing, skipping or leaving
 * the game screen stores kLessonDone, which LessonDue checks.
 */
#include "play/Lesson.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/GameScene.h"
#include "play/PrefKeys.h"
#include "play/TestPlay.h"

namespace ts {

namespace {
constexpr const char* kPanelName = "LessonPanel";
constexpr double kLandingWait = 1.2;  // seconds for a taken pair to reach the tray before the next board
}  // namespace

// The returned text is translated only when showPanel passes it to Tr. The default covers kDone
// and any value out of range.
const char* Lesson::StepText(int step) {
    // Short lines: the panel must read on a phone held either way.
    // TRANSLATORS: keep the lines about as short as the English ones; the breaks are yours to place.
    switch (step) {
        case kFreeTiles: return TrLater("A tile with a tile on it, or\ntiles on both sides, is held.\nTap a held tile.");
        case kPair: return TrLater("The orange tiles hold it.\nNow tap two free tiles\nwith the same face.");
        case kFlowers: return TrLater("Flowers match any flower,\nand seasons any season.\nTake two flowers.");
        case kHint: return TrLater("Stuck? Press Hint, the\nlight bulb, to see a pair\nyou can take.");
        case kUndo: return TrLater("Press Undo to take\nback your last pair.");
        case kShuffle: return TrLater("Press Shuffle, the crossed\narrows: the tiles on the\nboard change places.");
        default: return TrLater("That is all. Clear a board\nof pairs against the clock.\nHave fun!");
    }
}

// Relies on the order of Step: the first two steps share one board, and everything from kFlowers
// on shares the other.
std::string Lesson::Board(int step) { return step < kFlowers ? "Prefabs/Lesson/Board1" : "Prefabs/Lesson/Board2"; }

Lesson* ActiveLesson(const Engine& e) {
    Lesson* l = e.FindComponent<Lesson>();
    // A lesson already marked for removal can still be found, but no longer counts as running.
    return l && !l->gameObject().PendingRemoval() ? l : nullptr;
}

bool LessonDue(const Preferences& prefs) {
    if (prefs.HasKey(prefkeys::kLessonDone)) return false;
    if (prefs.GetInt(prefkeys::kAdsCounter, 0) > 0) return false;  // a game was started
    // Only the key names matter here: any stored time, whatever its value, shows earlier play.
    for (const auto& [key, value] : prefs.All())
        if (key.starts_with(prefkeys::kTimePrefix) || key.starts_with(prefkeys::kBestTimePrefix)) return false;
    return true;
}

void StartLesson(Engine& e) {
    if (Lesson* old = ActiveLesson(e)) e.Destroy(&old->gameObject());
    GameObject* o = e.CreateObject("Lesson");
    // TestPlay has to be added before Deal runs, because Deal looks for it on this object and ends
    // the lesson without it.
    o->AddComponent<TestPlay>()->returnScene = "MainScene";
    o->AddComponent<Lesson>()->Deal(Lesson::kFreeTiles);
    e.KeepOnLoad(o);
}

void Lesson::Deal(int toStep) {
    Engine& e = engine();
    auto* test = gameObject().GetComponent<TestPlay>();
    const std::string path = Board(toStep);
    const std::string file = e.GetAssets().Resolve(path, ".json");
    nlohmann::ordered_json form;
    if (!file.empty()) {
        std::ifstream in(file);
        // With exceptions turned off, bad JSON gives a discarded value, which is tested below.
        form = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    // This way out does not set kLessonDone, so a board that fails to load does not count as a
    // finished lesson.
    if (!test || file.empty() || form.is_discarded()) {
        e.LogLine("Lesson: the board \"" + path + "\" cannot be read; the lesson ends");
        e.Destroy(&gameObject());
        if (e.SceneName() != "MainScene") e.LoadScene("MainScene");
        return;
    }
    test->form = std::move(form);
    test->fixedFaces = true;
    step = toStep;
    // No step equals -1, so the panel is filled again on the newly loaded screen.
    panelShows = -1;
    e.LoadScene("GameScene");
}

void Lesson::Finish() {
    engine().GetPreferences().SetInt(prefkeys::kLessonDone, 1);
    engine().GetPreferences().Save();
    engine().Destroy(&gameObject());
    engine().LoadScene("MainScene");
}

void Lesson::Saw(Did d) {
    // While the next board is due, further actions are ignored, so a second pair cannot restart
    // the wait.
    if (nextBoardAt >= 0) return;
    switch (step) {
        case kFreeTiles:
            if (d == Did::HeldTap) step = kPair;
            [[fallthrough]];  // a player who takes a pair at once has learnt that too
        case kPair:
            if (d == Did::Pair || d == Did::GroupPair) {
                // `step` stays unchanged during the wait, so the panel keeps its text; Deal sets
                // the new step. A pair taken at clock 10.0 brings the next board from 11.2 on.
                nextBoardAt = engine().Clock() + kLandingWait;
                nextStep = kFlowers;
            }
            break;
        case kFlowers:
            // An ordinary pair does not count here; it must be flowers or seasons.
            if (d == Did::GroupPair) step = kHint;
            break;
        case kHint:
            if (d == Did::Hint) step = kUndo;
            break;
        case kUndo:
            if (d == Did::Undo) step = kShuffle;
            break;
        case kShuffle:
            if (d == Did::Shuffle) step = kDone;
            break;
        default: break;
    }
}

void Lesson::Press(const std::string& name) {
    if (name == "LessonSkip" || (name == "LessonNext" && step == kDone)) Finish();
}

void Lesson::Update() {
    Engine& e = engine();
    if (gameObject().PendingRemoval()) return;
    if (e.SceneName() != "GameScene") {
        // Left the game screen another way (Main, Escape): that is a skip.
        if (begun) {
            e.GetPreferences().SetInt(prefkeys::kLessonDone, 1);
            e.Destroy(&gameObject());
        }
        return;
    }
    begun = true;
    if (nextBoardAt >= 0 && e.Clock() >= nextBoardAt) {
        // Cleared before dealing, or the same board would be dealt again at the next update and
        // Saw would stay blocked.
        nextBoardAt = -1;
        Deal(nextStep);
        return;
    }
    showPanel();
}

void Lesson::showPanel() {
    Engine& e = engine();
    GameScene* game = e.FindComponent<GameScene>();
    // Returning early leaves panelShows behind `step`, so NextUpdate asks for another try at once.
    if (!game) return;
    GameObject* panel = e.Find(kPanelName);
    if (!panel) {
        // Beside the no-moves banner, on the canvas over the board.
        GameObject* banner = e.Find("NoMoves");
        GameObject* canvas = banner ? banner->Parent() : nullptr;
        if (!canvas) return;
        panel = e.Instantiate("Prefabs/UI/LessonPanel", {0, 0, 0});
        if (panel) panel->SetParent(canvas, false);
        if (!panel) {
            e.LogLine("Lesson: the panel cannot be made; the lesson ends");
            Finish();
            return;
        }
        // A new panel has to be filled even though the step has not changed.
        panelShows = -1;
    }
    if (panelShows != step) {
        panelShows = step;
        if (GameObject* t = e.Find("LessonText"))
            if (auto* text = t->GetComponent<Text>()) text->text = Tr(StepText(step));
        if (GameObject* next = e.Find("LessonNext")) next->SetActive(step == kDone);
        if (GameObject* skip = e.Find("LessonSkip")) skip->SetActive(step != kDone);
        // Forgets the last placement, so PlaceBanner starts afresh for the new text.
        placedFor.clear();
    }
    game->PlaceBanner(panel, placedFor);
}

}  // namespace ts
