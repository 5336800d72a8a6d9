#pragma once

#include "media/VideoFrame.h"
#include "platform/Result.h"

#include <QString>

#include <memory>

struct AVFilterGraph;
struct AVFilterContext;

namespace glimmet::media {

// Turns pictures upright through FFmpeg's own transpose and flip filters, as a track's display matrix
// asks (`VideoTrack::turn`); made for the first picture's geometry and made again when it changes.
class FrameTurn {
public:
    explicit FrameTurn(QString filters);
    ~FrameTurn();
    FrameTurn(const FrameTurn&) = delete;
    FrameTurn& operator=(const FrameTurn&) = delete;

    // Fails with the corrupt-file error when the filters can't take the picture.
    Result<VideoFrame> apply(const AVFrame* in, std::int64_t timeMicroseconds);

private:
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const;
    };
    bool build(const AVFrame* in);

    QString m_filters;
    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

}  // namespace glimmet::media
