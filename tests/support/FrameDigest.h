#pragma once

#include "media/VideoFrame.h"

#include <QByteArray>
#include <QCryptographicHash>

// A digest of a frame's luma plane (its visible width only), enough to tell pictures apart.
inline QByteArray frameDigest(const glimmet::media::VideoFrame& frame) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const AVFrame* f = frame.raw();
    for (int y = 0; y < f->height; ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(f->data[0] + qsizetype(y) * f->linesize[0]), f->width));
    return hash.result();
}
