#pragma once
// A full-screen image that starts opaque when its screen opens, fades out in two seconds and
// then removes its own object.
#include "platform/Component.h"

namespace ts {

class Image;

class Fade : public Component {
    TS_COMPONENT(Fade)
public:
    void Awake() override;
    void Update() override;

private:
    Image* fade = nullptr;  // the image on this object
    float alpha = 1;
};

}  // namespace ts
