#pragma once

#include <functional>

namespace glimmet {

// Qt's raster engine hands every batch of a hundred spans or so to its global thread pool and waits for
// it, unless it paints on a thread of that pool. A large antialiased mark is thousands of such batches,
// and the hand-offs, not the pixels, are then what it costs. Runs `paint` on a thread of that pool (at
// once when already on one) and waits for it; the pixels are the same either way. For painting on an
// image, never on a widget. With no thread of the pool free it paints here.
void paintOnRasterThread(const std::function<void()>& paint);

}  // namespace glimmet
