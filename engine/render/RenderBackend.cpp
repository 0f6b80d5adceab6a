#include "engine/render/RenderBackend.h"

#include <algorithm>

namespace eng {

namespace {
// The backends alive. Never destroyed: pictures held in statics may go after everything else.
std::vector<RenderBackend*>& backends() {
    static auto* all = new std::vector<RenderBackend*>;
    return *all;
}
}  // namespace

RenderBackend::RenderBackend() { backends().push_back(this); }

RenderBackend::~RenderBackend() { std::erase(backends(), this); }

void RenderBackend::pictureChanged(const Texture& picture) {
    for (RenderBackend* b : backends()) b->updatePicture(picture);
}

void RenderBackend::pictureGone(uint64_t pictureId) {
    for (RenderBackend* b : backends()) b->dropPicture(pictureId);
}

}  // namespace eng
