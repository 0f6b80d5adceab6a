// CPU pixels above the drawing layer: a buffer made by hand becomes a picture whose pixels read
// back the same through a view; bad sizes and pictures without CPU pixels give invalid ones.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"
#include "tests/support/HeadlessEngine.h"

TEST(PixelBufferTest, ABufferBecomesAPictureThatReadsBackThroughAView) {
    testsupport::HeadlessEngine h;
    eng::PixelBuffer buf(3, 2);
    ASSERT_TRUE(buf.valid());
    EXPECT_EQ(buf.at(2, 1)[3], 0) << "a new buffer is transparent";
    uint8_t* p = buf.at(2, 1);
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 200;
    eng::PixelBuffer moved = std::move(buf);
    EXPECT_FALSE(buf.valid());  // NOLINT: moved-from is empty by contract
    auto tex = std::move(moved).toTexture(2.0f);
    EXPECT_FALSE(moved.valid());  // NOLINT
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_FLOAT_EQ(tex->density(), 2.0f);
    eng::PixelView v = eng::PixelView::of(tex.get());
    ASSERT_TRUE(v.valid());
    EXPECT_EQ(v.width, 3);
    EXPECT_GE(v.pitch, 12);
    const uint8_t* q = v.at(2, 1);
    EXPECT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{10, 20, 30, 200}));
    EXPECT_EQ(v.at(0, 0)[3], 0);
}

TEST(PixelBufferTest, BadSizesAndMissingPicturesAreInvalidNotFatal) {
    testsupport::HeadlessEngine h;
    for (auto [w, hgt] : {std::pair{0, 4}, {4, 0}, {-1, 3}}) {
        eng::PixelBuffer buf(w, hgt);
        EXPECT_FALSE(buf.valid()) << w << "x" << hgt;
        EXPECT_EQ(std::move(buf).toTexture(1.0f), nullptr);
    }
    EXPECT_FALSE(eng::PixelView::of(nullptr).valid());
}
