#pragma once
// The game screen's door to the ad scheduler, which lives above play/: the kept scheduler
// registers itself here, and the game screen hands it every game start.
namespace ts {

class AdScheduler {
public:
    // The scheduler of this run, or nullptr while none exists.
    [[nodiscard]] static AdScheduler* Current() { return current; }
    // Counts a game start and shows what is due for it (an interstitial or the promotion panel).
    virtual void Show() = 0;

protected:
    AdScheduler() = default;
    ~AdScheduler() = default;
    static inline AdScheduler* current = nullptr;
};

}  // namespace ts
