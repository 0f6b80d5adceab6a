/*
 * Keeps the current frame service, which its constructor and destructor set and clear, and the
 * waker hook, atomic because wake() may come from another thread; Random draws from the service's
 * generator.
 */
#include "engine/core/Frame.h"

#include <atomic>

namespace eng {

namespace {
Frame* gCurrent = nullptr;
std::atomic<void (*)()> gWaker{nullptr};
}  // namespace

void Frame::wake() {
    if (auto w = gWaker.load()) w();
}

void Frame::setWaker(void (*waker)()) { gWaker = waker; }

Frame::Frame() { gCurrent = this; }

Frame::~Frame() {
    if (gCurrent == this) gCurrent = nullptr;
}

Frame* Frame::current() { return gCurrent; }

float Random::value() {
    if (!gCurrent) return 0;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(gCurrent->random());
}

float Random::range(float lo, float hi) {
    if (!gCurrent || hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(gCurrent->random());
}

int Random::range(int lo, int hi) {
    // hi is exclusive, so range(3, 4) returns 3 without advancing the generator.
    if (!gCurrent || hi <= lo + 1) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(gCurrent->random());
}

}  // namespace eng
