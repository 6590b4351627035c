#include "screens/Menu.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Translate.h"
#include "platform/Ui.h"
#include "play/BoardModel.h"
#include "play/DealRequest.h"
#include "play/EventManager.h"
#include "play/FinishRecords.h"
#include "play/FormList.h"
#include "play/PrefKeys.h"
#include "screens/StatsScene.h"

namespace ts {

namespace {
constexpr float kWaiting = 1.8f, kShown = 0.5f, kGone = 1.5f;  // fractions of the screen height
constexpr float kDimAlpha = 0.4f;

Image* FadeImage(Engine& e) {
    GameObject* f = e.Find("Fade");
    return f ? f->GetComponent<Image>() : nullptr;
}

void SetText(Engine& e, const char* name, const std::string& text) {
    if (GameObject* o = e.Find(name))
        if (auto* t = o->GetComponent<Text>()) t->text = text;
}

// A time's place among the last ones, as each language says it (places run 1 to 10).
std::string PlaceName(int place) {
    static const char* const kPlaces[] = {TrLater("1st"), TrLater("2nd"), TrLater("3rd"), TrLater("4th"), TrLater("5th"),
                                          TrLater("6th"), TrLater("7th"), TrLater("8th"), TrLater("9th"), TrLater("10th")};
    return place >= 1 && place <= 10 ? Tr(kPlaces[place - 1]) : Ordinal(place);
}
}  // namespace

void Menu::Fields(FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("moveDown", moveDown);
    v.Field("moveUp", moveUp);
    v.Field("cmd", cmd);
    v.Field("STORE_RATE_URL", STORE_RATE_URL);
    v.Field("STORE_MORE_URL", STORE_MORE_URL);
}

void Menu::Awake() { PlaceAt(kWaiting, false); }

void Menu::PlaceAt(float fraction, bool sliding) {
    placed = fraction;
    const Vec3 p = gameObject().Position();
    gameObject().SetPosition({p.x, fraction * static_cast<float>(engine().Screen().height), sliding ? 0.f : p.z});
}

void Menu::Dim() {
    if (Image* img = FadeImage(engine())) {
        img->SetEnabled(true);
        img->colour.a = kDimAlpha;
    }
}

void Menu::ShowFinish(const std::string& FormName) {
    Preferences& prefs = engine().GetPreferences();
    const float played = prefs.GetFloat(prefkeys::kTimePrefix + FormName, 0.f);
    const float best = prefs.GetFloat(prefkeys::kBestTimePrefix + FormName, 0.f);
    showFigures(played, prefs.GetInt(prefkeys::kUndosPrefix + FormName, 0), 0, Fill(Tr("Best Time - %s"), {FormatTime(best)}));
    showExtras("", false);
    SetText(engine(), "CleanBestText", "");
    deal.clear();
    dailyDate.clear();
    SetText(engine(), "DealText", "");
    if (GameObject* b = engine().Find("Replay")) b->SetActive(false);
    if (newBestTime) SetText(engine(), "MenuTitle", Tr("New best time!"));
}

void Menu::ShowFinishReport(const FinishReport& r) {
    deal = r.deal;
    dailyDate = r.dailyDate;
    SetText(engine(), "DealText", deal.empty() ? std::string() : Fill(Tr("Deal %s"), {deal}));
    if (GameObject* b = engine().Find("Replay")) b->SetActive(!deal.empty());
    if (r.relaxed) {
        // No clock was shown: the dialog tells no time either.
        newBestTime = false;
        showFigures(r.time, r.undos, r.hints, "");
        SetText(engine(), "FinishText", Tr("Game Finished\nRelaxed"));
        showExtras("", r.Clean());
        return;
    }
    newBestTime = r.recorded && r.newBest;
    std::string bestLine = Tr("Test play: no record kept");
    if (r.recorded)
        bestLine = newBestTime ? Fill(Tr("Earlier best - %s"), {FormatTime(r.earlierBest)})
                               : Fill(Tr("Best Time - %s"), {FormatTime(r.best)});
    showFigures(r.time, r.undos, r.hints, bestLine);
    const bool ranked = r.recorded && r.place > 0;
    showExtras(ranked ? Fill(Tr("%1$s of your last %2$d"), {PlaceName(r.place), std::to_string(r.of)}) : "", r.Clean());
    // The record says how it was made: beside a best won with help, the best won without.
    std::string cleanLine;
    if (r.recorded && r.cleanBest > 0 && r.cleanBest != r.best)
        cleanLine = Fill(Tr("Best without help - %s"), {FormatTime(r.cleanBest)});
    else if (r.recorded && r.cleanBest <= 0 && r.bestWithHelp)
        cleanLine = Tr("No win without help yet");
    SetText(engine(), "CleanBestText", cleanLine);
    if (newBestTime) SetText(engine(), "MenuTitle", Tr("New best time!"));
}

void Menu::showFigures(float played, int undos, int hints, const std::string& bestLine) {
    Dim();
    moveDown = true;
    moveUp = false;  // a show that comes while leaving turns the panel round
    SetText(engine(), "FinishText", Fill(Tr("Game Finished\nTime - %s"), {FormatTime(played)}));
    SetText(engine(), "BestTimeText", bestLine);
    // A game played with helps says how many, where a game without them shows its mark.
    const auto u = static_cast<unsigned long>(std::max(undos, 0)), h = static_cast<unsigned long>(std::max(hints, 0));
    const std::string undoText = Fill(TrN("%d undo", "%d undos", u), {std::to_string(u)});
    const std::string hintText = Fill(TrN("%d hint", "%d hints", h), {std::to_string(h)});
    std::string helps;
    if (u > 0 && h > 0) helps = Fill(Tr("%1$s, %2$s"), {undoText, hintText});
    else if (u > 0) helps = undoText;
    else if (h > 0) helps = hintText;
    SetText(engine(), "HelpsText", helps);
}

void Menu::showExtras(const std::string& placeLine, bool clean) {
    SetText(engine(), "PlaceText", placeLine);
    if (GameObject* mark = engine().Find("CleanMark")) mark->SetActive(clean);
}

void Menu::ShowRate() {
    Dim();
    moveDown = true;
    moveUp = false;
}

void Menu::Leave(const char* command) {
    // Once the panel is on its way out, the answer given holds: a second, hurried press (Restart
    // then Next, No then Yes) must not swap it for another.
    if (moveUp) return;
    // A press during the slide-in turns the panel round at once: it never stops half-way.
    moveDown = false;
    moveUp = true;
    cmd = command;
}

bool Menu::Command(const std::string& command) {
    if (command == "Next") Next();
    else if (command == "Yes") Yes();
    else if (command == "No") No();
    else if (command == "Restart") Restart();
    else if (command == "Statistics") Statistics();
    else if (command == "Replay") Replay();
    else return false;
    EventManager::Sound("touch", 1.f);  // the same click as every other button of the screen
    return true;
}

void Menu::Update() {
    const float h = static_cast<float>(std::max(1, engine().Screen().height));
    const float step = speed * engine().DeltaTime() / h;  // in screen heights
    const float y = placed;
    if (moveDown) {
        if (y - step > kShown) {
            PlaceAt(y - step, true);
        } else {
            moveDown = false;
            PlaceAt(kShown, true);
        }
    } else if (moveUp) {
        if (y + step < kGone) {
            PlaceAt(y + step, true);
        } else {
            moveUp = false;
            PlaceAt(kGone, true);
            if (Image* img = FadeImage(engine())) img->SetEnabled(false);
            RunCommand();
        }
    } else {
        PlaceAt(y, false);  // at rest: keep the place across layouts and window sizes
    }
}

void Menu::RunCommand() {
    Engine& e = engine();
    Preferences& prefs = e.GetPreferences();
    if (cmd == "next") {
        e.LoadScene(dailyDate.empty() ? FormListScene(e) : std::string("DailyScene"));
    } else if (cmd == "no") {
        prefs.SetInt(prefkeys::kRateRuns, 0);
        prefs.Save();
    } else if (cmd == "yes") {
        prefs.SetInt(prefkeys::kRateRuns, -1);
        prefs.Save();
        e.OpenUrl(STORE_RATE_URL);
    } else if (cmd == "restart") {
        e.LoadScene("GameScene");
    } else if (cmd == "statistics") {
        // The statistics lead back to the form list, where "next" would have gone.
        if (GameObject* mark = e.CreateObject(StatsScene::kReturnMark)) {
            mark->tag = FormListScene(e);
            e.KeepOnLoad(mark);
        }
        e.LoadScene("StatsScene");
    } else if (cmd == "replay") {
        if (!deal.empty()) RequestDeal(e, deal, dailyDate);
        e.LoadScene("GameScene");
    }
}

}  // namespace ts
