#pragma once
// The little motions of the loading screen: a swimming shark (picture frames) and a turning
// spinner. They run on unscaled time so a paused game still shows that it is loading.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class Texture;
}

class LoadingSwim : public eng::Component {
    ENG_COMPONENT(LoadingSwim)
public:
    std::vector<std::shared_ptr<eng::Texture>> frames;
    float framesPerSecond = 8;
    void reflect(eng::Fields& f) override;
    void update() override;

private:
    float t_ = 0;
};

class LoadingSpin : public eng::Component {
    ENG_COMPONENT(LoadingSpin)
public:
    float degreesPerSecond = -180;
    void reflect(eng::Fields& f) override;
    void update() override;
};
