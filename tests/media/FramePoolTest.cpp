#include "media/FramePool.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glimmet;
using namespace glimmet::media;

// Pixels come back for reuse only once every holder, the encoder's reference among them, has let go.
TEST(FramePoolTest, HandsOutWritableFramesAndReusesPixelsNobodyHolds) {
    FramePool pool(QSize(1171, 2533), AV_PIX_FMT_YUV420P);
    auto first = pool.frame();
    ASSERT_TRUE(first);
    AVFrame* frame = first.value().get();
    EXPECT_EQ(frame->width, 1171);
    EXPECT_EQ(frame->height, 2533);
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    EXPECT_TRUE(av_frame_is_writable(frame));
    for (int plane = 0; plane < 3; ++plane) {
        ASSERT_NE(frame->data[plane], nullptr);
        EXPECT_EQ(frame->linesize[plane] % 64, 0);
        EXPECT_GE(frame->linesize[plane], plane ? 586 : 1171);
    }
    // The planes lie one after another, each wholly within the buffer.
    const int chromaRows = (2533 + 1) / 2;
    EXPECT_GE(frame->data[1], frame->data[0] + qsizetype(frame->linesize[0]) * 2533);
    EXPECT_GE(frame->data[2], frame->data[1] + qsizetype(frame->linesize[1]) * chromaRows);
    EXPECT_LE(frame->data[2] + qsizetype(frame->linesize[2]) * chromaRows, frame->buf[0]->data + frame->buf[0]->size);
    std::memset(frame->data[2] + qsizetype(frame->linesize[2]) * (chromaRows - 1), 7, size_t(frame->linesize[2]));

    const std::uint8_t* pixels = frame->data[0];
    // Held elsewhere, as by an encoder that has not finished with it: a second frame gets other pixels.
    FramePtr held(av_frame_clone(frame));
    first.value().reset();
    auto second = pool.frame();
    ASSERT_TRUE(second);
    EXPECT_NE(second.value()->data[0], pixels);
    // Once let go, the pixels are handed out again.
    held.reset();
    auto third = pool.frame();
    ASSERT_TRUE(third);
    EXPECT_EQ(third.value()->data[0], pixels);
}

TEST(FramePoolTest, FramesOutliveTheirPoolAndAnEmptySizeGivesNone) {
    FramePtr kept;
    {
        FramePool pool(QSize(64, 48), AV_PIX_FMT_BGR0);
        auto frame = pool.frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame.value()->linesize[0], 256);
        EXPECT_EQ(frame.value()->data[1], nullptr);
        kept = std::move(frame.value());
    }
    std::memset(kept->data[0], 1, size_t(kept->linesize[0]) * 48);
    kept.reset();
    FramePool empty(QSize(0, 48), AV_PIX_FMT_YUV420P);
    EXPECT_FALSE(empty.frame());
}
