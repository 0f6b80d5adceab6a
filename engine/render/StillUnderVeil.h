#pragma once
// What lies under a steady full-screen dim holds still. A modal page (the parents' page) dims the
// whole scene under it; whatever keeps moving there (bobbing cards, a breathing glow) would be
// redrawn through the dim, the panel and its widgets every frame, the costliest repaint a window
// can have, for motion a child sees through a veil while busy with the page. Once the topmost
// full-screen flat colour of some opacity has stayed the same for a frame, the items under it are
// taken as they were at that frame and shown so until the veil changes or goes; the items above
// it (the page) stay live. The list shown is then exactly what a whole-frame redraw of it gives,
// so partial redraws stay exact. A veil that fades in or out changes every frame and holds
// nothing still.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/DrawList.h"

namespace eng {

class StillUnderVeil {
public:
    // A full-screen flat colour at least this opaque is a veil.
    static constexpr float kMinAlpha = 0.2f;

    StillUnderVeil();
    ~StillUnderVeil();

    // The list to show for `live`: `live` itself, or a list whose items under a steady veil are
    // those shown when the veil settled. The result lives until the next call, and no longer than
    // `live` (it may be `live` itself).
    const DrawList& shown(const DrawList& live, int screenWidth, int screenHeight);
    void reset();
    bool holding() const { return holding_; }

private:
    struct VeilKey {
        ObjectId owner;
        Vec2 quad[4];
        Color color;
        bool operator==(const VeilKey& o) const;
    };
    std::optional<VeilKey> last_;
    bool holding_ = false;
    std::vector<DrawItem> under_;  // as shown when the veil settled
    DrawList composed_;
};

// The index of the topmost veil in `list` (see StillUnderVeil), if any.
std::optional<size_t> topmostVeil(const DrawList& list, int screenWidth, int screenHeight);

}  // namespace eng
