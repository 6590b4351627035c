#pragma once
// The promotion panel: an overlay that presents one other game with an icon, a picture, a title, a
// description and a download button, filled from the promotion feed. It waits below the screen
// while the feed loads, rises when the content is complete (or is removed unseen when it is not),
// and slides away and removes itself on close, back key or download. While it exists its object
// is named "CrossPromo"; it is drawn above the game and takes every press while it shows.
//
// Template: a root canvas in screen pixels (referenceHeight 0) carrying this component, the
// panel's root rectangle (`rootChild`), inside it the content area (`contentChild`) with the five
// named widgets, and a full-screen shade (`shadeChild`) that follows the content in and out.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/ObjectRef.h"
#include "promo/PromoFeed.h"

namespace ts {

class Image;
class RectTransform;
class Text;

class CrossPromo : public Component {
    TS_COMPONENT(CrossPromo)
public:
    std::string contentChild = "Content";   // path below the root: Panel/Content
    std::string rootChild = "Panel";
    std::string shadeChild = "Shade";
    std::string desktopStoreSprite;  // store badge of the desktop build (the one used here)
    std::string webStoreSprite;      // store badge of the browser build
    float version = 1;
    std::string server;              // the feed endpoint; the build's promotion server
    float feedTimeout = HttpRequest{}.totalTimeout;  // seconds for the whole feed answer
    std::string clickURL;
    std::string statsURL;
    bool closing = false;

    CrossPromo();

    void Fields(FieldVisitor& v) override {
        v.Field("contentChild", contentChild);
        v.Field("rootChild", rootChild);
        v.Field("shadeChild", shadeChild);
        v.Field("desktopStoreSprite", desktopStoreSprite);
        v.Field("webStoreSprite", webStoreSprite);
        v.Field("version", version);
        v.Field("clickURL", clickURL);
        v.Field("statsURL", statsURL);
        v.Field("closing", closing);
    }

    void Start() override;
    void Update() override;
    // The panel's motions run in its routines, which keep the frames coming while they run; its
    // own Update has work only when the shade lags the content or the screen changed size.
    [[nodiscard]] double NextUpdate() const override;
    void OnDestroy() override;
    bool Command(const std::string& command) override;

    // Starts the feed on this panel (for a panel placed in a scene rather than made by the scheduler).
    void Show(const std::string& pid);
    // Slides the content away and removes the panel (the close control).
    void Close();
    // Counts the click, opens the offer and slides the panel away (the download control).
    void Download();

    // Timed routines, run by this panel.
    Routine LoadXML(std::string pid);
    Routine SendStatsThenOpen();
    Routine MoveUp(RectTransform* rect, float duration);
    Routine MoveDownThenDestroy(RectTransform* rect, float duration);
    Routine Blink(GameObject* element, float endScale, float duration, bool sleep);

    // The installation's identifier towards the promotion server, made and stored on first use.
    [[nodiscard]] std::string GetUID() const;
    // The platform the game runs on: "linux" on the desktop, "web" in the browser.
    [[nodiscard]] static std::string GetOS();

    [[nodiscard]] RectTransform* ContentRect() const;
    [[nodiscard]] RectTransform* RootRect() const;

private:
    void UseStoreButton();
    void applyOffset(RectTransform* rect, float offset) const;
    [[nodiscard]] float screenHeight() const;
    // How much of the content shows, 0 (below the screen) to 1 (risen).
    [[nodiscard]] float shownShare() const;
    void setPicture(ObjectRef widget, const std::string& bytes);
    void find();
    void fitContent();

    ObjectRef content;
    ObjectRef root;
    ObjectRef shade;
    ObjectRef promoIcon;
    ObjectRef promoImage;
    ObjectRef promoDownload;
    ObjectRef titleLabel;
    ObjectRef descriptionLabel;
    bool found = false;
    float titleSize = 0, descriptionSize = 0;  // the template's text sizes
    ScreenSize fittedFor{0, 0};

    // Working values of one feed run.
    PromoValues feed;
    bool haveImage = false;
    bool haveIcon = false;
    std::vector<std::string> pictures;  // runtime images this panel made; removed with it
};

}  // namespace ts
