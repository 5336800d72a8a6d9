/*
 * Keeps the samples, flush counts and status of a pretend renderer under one mutex, so a sink can
 * call it from another thread while a test looks on.
 */
#pragma once

#include "devices/preview/SampleBufferRenderer.h"

#include <QList>

#include <mutex>

// Records what the sink does to a display layer's renderer.
class FakeSampleBufferRenderer : public glimmet::SampleBufferRenderer {
public:
    Status status() const override {
        std::lock_guard guard(lock);
        return currentStatus;
    }
    bool isReadyForMoreMediaData() const override {
        std::lock_guard guard(lock);
        return ready;
    }
    void enqueue(const glimmet::VideoSample& sample) override {
        std::lock_guard guard(lock);
        enqueued.append(sample);
        currentStatus = Status::rendering;
    }
    void flush() override {
        std::lock_guard guard(lock);
        ++plainFlushes;
        currentStatus = Status::unknown;
    }
    // Unlike flush(), this leaves currentStatus as it was.
    void flushRemovingDisplayedImage() override {
        std::lock_guard guard(lock);
        ++removingFlushes;
    }

    // Hold this when reading the fields directly from another thread, but not while calling a
    // method, which takes the same non-recursive lock.
    mutable std::mutex lock;
    Status currentStatus = Status::unknown;
    bool ready = true;
    QList<glimmet::VideoSample> enqueued;
    int plainFlushes = 0;
    int removingFlushes = 0;
};
