/*
 * An ads network that shows picture cards from the build's own assets as interstitials and answers
 * banner and rewarded loads with a failure. Calls from the game mostly record a wish: they queue
 * an event in `due`, start a load delay or mark an ad as requested. Update() then does the work,
 * running queued events, finishing loads, and opening, fitting and closing the overlay. An ad
 * passes from Loading through Loaded, ShowRequested and Showing back to Created. `showing` holds
 * the one ad that owns the overlay, and 0 leaves the place free.
 */
#include "promo/HouseAds.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/AdsNetwork.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Ui.h"

namespace ts {

namespace {
constexpr const char* kPrefix = "house-pub-";
constexpr int kCanvasOrder = 1000;  // above every screen, dialog and panel
constexpr float kCardW = 1280, kCardH = 800;

bool Digits(const std::string& s, size_t from, size_t count) {
    // Checked first, because the iterators below would otherwise run past the end of the string.
    if (from + count > s.size()) return false;
    return std::all_of(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + count),
                       [](unsigned char c) { return std::isdigit(c); });
}

RectTransform* AddRect(GameObject* o, Vec2 amin, Vec2 amax, Vec2 omin, Vec2 omax) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->offsetMin = omin;
    rt->offsetMax = omax;
    rt->Layout();
    return rt;
}
}  // namespace

std::vector<std::string> HouseAds::Cards(const Assets& assets) {
    auto cards = assets.List(kCardFolder, ".png");
    // The browser build ships its pictures as WebP.
    for (auto& c : assets.List(kCardFolder, ".webp"))
        if (std::find(cards.begin(), cards.end(), c) == cards.end()) cards.push_back(c);
    // Sorted so that the rotation in Update() does not depend on the order in which the assets are
    // listed.
    std::sort(cards.begin(), cards.end());
    return cards;
}

bool HouseAds::IsUnitId(const std::string& id) {
    // The form is the prefix, 16 digits, a slash and 10 digits, 37 characters in all. The length
    // test comes first and keeps the index p + 16 inside the string.
    const size_t p = std::char_traits<char>::length(kPrefix);
    return id.size() == p + 16 + 1 + 10 && id.compare(0, p, kPrefix) == 0 && Digits(id, p, 16) && id[p + 16] == '/' &&
           Digits(id, p + 17, 10);
}

HouseAds::Ad* HouseAds::find(AdHandle h) {
    // The result points into `ads`, so it must not be used after an ad has been made or destroyed.
    for (auto& a : ads)
        if (a.handle == h) return &a;
    return nullptr;
}

const HouseAds::Ad* HouseAds::find(AdHandle h) const {
    for (auto& a : ads)
        if (a.handle == h) return &a;
    return nullptr;
}

void HouseAds::Initialize(std::function<void()> onComplete) {
    // Queued, not called: the handler runs in the next Update(), after the caller has returned.
    if (onComplete) due.push_back(std::move(onComplete));
}

AdHandle HouseAds::CreateInterstitial(const std::string& unitId, AdEvents events) {
    ads.push_back(Ad{++next, unitId, std::move(events)});
    return next;
}

void HouseAds::LoadInterstitial(AdHandle h, const AdRequest&) {
    Ad* ad = find(h);
    if (!ad || ad->state == State::Showing) return;
    if (!IsUnitId(ad->unitId)) {
        ad->state = State::Failed;
        // The queued call holds copies of the handler and the id, since the ad may be destroyed
        // before Update() gets to it.
        if (ad->events.failedToLoad)
            due.push_back([f = ad->events.failedToLoad, id = ad->unitId] { f("invalid ad unit id \"" + id + "\""); });
        return;
    }
    ad->state = State::Loading;
    ad->wait = kLoadDelay;
}

bool HouseAds::IsInterstitialLoaded(AdHandle h) const {
    const Ad* ad = find(h);
    return ad && ad->state == State::Loaded;
}

void HouseAds::ShowInterstitial(AdHandle h) {
    // A network shows nothing for an ad that has not loaded.
    if (Ad* ad = find(h); ad && ad->state == State::Loaded && showing == 0) {
        // Update() builds the overlay. Taking `showing` here already refuses a second show in the
        // meantime.
        ad->state = State::ShowRequested;
        showing = h;
    }
}

void HouseAds::DestroyInterstitial(AdHandle h) {
    // Removing an ad from the screen this way raises no closed event. When close() has led here
    // through its handler, `showing` is already 0 and this part is skipped.
    if (showing == h) {
        if (GameObject* o = overlay.Get()) o->engine().Destroy(o);
        overlay.Reset();
        showing = 0;
    }
    std::erase_if(ads, [&](const Ad& a) { return a.handle == h; });
}

AdHandle HouseAds::CreateBanner(const std::string& unitId, AdSize, AdPosition, AdEvents events) {
    return CreateInterstitial(unitId, std::move(events));
}

void HouseAds::LoadBanner(AdHandle h, const AdRequest&) {
    if (Ad* ad = find(h); ad && ad->events.failedToLoad)
        due.push_back([f = ad->events.failedToLoad] { f("the house network has no banners"); });
}

void HouseAds::DestroyBanner(AdHandle h) { std::erase_if(ads, [&](const Ad& a) { return a.handle == h; }); }

AdHandle HouseAds::CreateRewarded(const std::string&, RewardedAdEvents events) {
    // Rewarded ads are not kept: the only event they ever get is this failure.
    if (events.failedToLoad) rewardedFailures.push_back(events.failedToLoad);
    return ++next;
}

void HouseAds::LoadRewarded(AdHandle, const AdRequest&) {
    // The handle is not looked at: every failure handler gathered so far is queued, then dropped,
    // so it is told once.
    for (auto& f : rewardedFailures) due.push_back([f] { f("the house network has no rewarded ads"); });
    rewardedFailures.clear();
}

// ---------------------------------------------------------------- the frame

void HouseAds::Update(Engine& engine) {
    // Sampled here and again at the end, so the frame in which the overlay closes still counts as
    // covered.
    covering = overlay.IsValid();
    std::vector<std::function<void()>> now;
    // Handlers may queue further events. The swap keeps the loop's list still and leaves new
    // entries for the next Update().
    now.swap(due);
    for (auto& f : now) f();

    const float dt = engine.DeltaTime();
    // By index, since a handler may change `ads` and invalidate iterators. For the same reason
    // `ad` is not touched after its handler has run.
    for (size_t i = 0; i < ads.size(); ++i) {
        Ad& ad = ads[i];
        if (ad.state != State::Loading) continue;
        ad.wait -= dt;
        if (ad.wait > 0) continue;
        auto cards = Cards(engine.GetAssets());
        if (cards.empty()) {
            ad.state = State::Failed;
            if (auto f = ad.events.failedToLoad) f("no house ad cards in this build's assets");
            continue;
        }
        // Successive loads step through the cards and start again after the last: with 3 cards,
        // nextCard 4 picks index 1.
        ad.card = cards[static_cast<size_t>(nextCard++) % cards.size()];
        ad.state = State::Loaded;
        if (auto f = ad.events.loaded) f();  // a copy: the handler may make or destroy ads
    }

    if (Ad* ad = find(showing)) {
        // Input is first read in the Update() after this one, so the press that led to the ad
        // cannot close it as well.
        if (ad->state == State::ShowRequested) open(engine, *ad);
        else if (ad->state == State::Showing) {
            shownFor += dt;
            fit(engine);
            GameObject* closeButton = overlay ? overlay->FindChild("HouseAdClose") : nullptr;
            auto* closeRect = closeButton ? closeButton->GetComponent<RectTransform>() : nullptr;
            // The back key closes at any time; a press must hit the close control until
            // kClickAnywhere has passed. close() waits until the loop is over, so several events
            // in one frame close the ad once.
            bool done = false;
            for (const InputEvent& e : engine.FrameEvents()) {
                if (e.type == InputEvent::Type::BackKey) done = true;
                if (e.type == InputEvent::Type::PointerDown &&
                    (shownFor >= kClickAnywhere || (closeRect && closeRect->ScreenRect().Contains(e.position))))
                    done = true;
            }
            if (done) close(engine, *ad);
        }
    } else {
        showing = 0;
    }
    covering = covering || overlay.IsValid();
}

double HouseAds::NextDue() const {
    // 0 asks for an update now. Otherwise the shortest load wait decides, so waits of 0.5 and 0.2
    // give 0.2, and infinity means that nothing is pending.
    if (!due.empty() || showing != 0) return 0;
    double next = std::numeric_limits<double>::infinity();
    for (const Ad& ad : ads)
        if (ad.state == State::Loading) next = std::min(next, static_cast<double>(std::max(0.f, ad.wait)));
    return next;
}

void HouseAds::open(Engine& engine, Ad& ad) {
    ad.state = State::Showing;
    shownFor = 0;
    GameObject* root = engine.CreateObject("HouseAd");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->order = kCanvasOrder;
    canvas->referenceHeight = 0;  // pixels: the card is fitted to the screen by hand
    canvas->Layout();
    engine.KeepOnLoad(root);

    GameObject* backdrop = engine.CreateObject("HouseAdBackdrop", root);
    AddRect(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* shade = backdrop->AddComponent<Image>();
    shade->sprite = "Images/UI/plain";
    shade->colour = {0.03f, 0.035f, 0.045f, 1};
    shade->raycastTarget = true;

    GameObject* card = engine.CreateObject("HouseAdCard", root);
    AddRect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {-kCardW / 2, -kCardH / 2}, {kCardW / 2, kCardH / 2});
    auto* img = card->AddComponent<Image>();
    img->sprite = ad.card;
    img->raycastTarget = true;

    // The close control and the "Ad" tag keep to the screen's corners, not the card's.
    GameObject* close = engine.CreateObject("HouseAdClose", root);
    // A 56 pixel square, 20 pixels in from the top right corner. It has no press handler of its
    // own; Update() tests its rectangle.
    AddRect(close, {1, 1}, {1, 1}, {-76, -76}, {-20, -20});
    close->AddComponent<Image>()->sprite = "Images/Promo/close";

    GameObject* label = engine.CreateObject("HouseAdLabel", root);
    AddRect(label, {0, 1}, {0, 1}, {18, -52}, {98, -18});
    auto* tag = label->AddComponent<Image>();
    tag->sprite = "Images/Promo/adtag";

    overlay = root;
    // A size of 0 x 0 differs from the real screen, so fit() does its work and replaces the pixel
    // offsets set above.
    fittedWidth = fittedHeight = 0;
    fit(engine);
    if (auto f = ad.events.opening) f();
}

void HouseAds::fit(Engine& engine) {
    GameObject* root = overlay.Get();
    if (!root) return;
    ScreenSize s = engine.Screen();
    if (s.width == fittedWidth && s.height == fittedHeight) return;
    fittedWidth = s.width;
    fittedHeight = s.height;
    if (auto* c = root->GetComponent<Canvas>()) c->Layout();
    // The whole card, as large as the screen allows, on the backdrop.
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // The tighter direction wins: 1920 x 1080 gives min(1.5, 1.35), a card of 1728 x 1080, and 400
    // x 800 gives 0.3125, a card of 400 x 250.
    const float k = std::min(w / kCardW, h / kCardH);
    if (GameObject* card = root->FindChild("HouseAdCard"))
        if (auto* rt = card->GetComponent<RectTransform>()) {
            rt->offsetMin = {-kCardW * k / 2, -kCardH * k / 2};
            rt->offsetMax = {kCardW * k / 2, kCardH * k / 2};
        }
    // Sized by the screen's shorter side, so that a phone held upright still gets a fair target.
    const float side = std::min(w, h) / kCardH;
    // On 400 x 800 `side` is 0.5, so the control would shrink to 28 pixels and is held at 36, with
    // a margin of 10.
    float b = std::max(36.f, 56 * side), m = std::max(10.f, 20 * side);
    if (GameObject* x = root->FindChild("HouseAdClose"))
        if (auto* rt = x->GetComponent<RectTransform>()) {
            rt->offsetMin = {-m - b, -m - b};
            rt->offsetMax = {-m, -m};
        }
    if (GameObject* t = root->FindChild("HouseAdLabel"))
        if (auto* rt = t->GetComponent<RectTransform>()) {
            rt->offsetMin = {m, -m - 34 * std::max(0.6f, side)};
            rt->offsetMax = {m + 80 * std::max(0.6f, side), -m};
        }
    if (auto* c = root->GetComponent<Canvas>()) c->Layout();
}

void HouseAds::close(Engine& engine, Ad& ad) {
    // The overlay and `showing` are cleared before the closed event, because its handler may
    // destroy this ad and make the next. `ad` must not be used after that call.
    if (GameObject* o = overlay.Get()) engine.Destroy(o);
    overlay.Reset();
    showing = 0;
    ad.state = State::Created;  // shown once; the scheduler loads the next
    if (auto f = ad.events.closed) f();  // a copy: the handler destroys this ad
}

}  // namespace ts
