#pragma once

#include <QSizeF>

namespace glimmet {

// The geometry the island's shell springs towards, as the workspace computes it from the controller's state.
struct IslandLayout {
    QSizeF size;              // shell width and height
    double cornerRadius = 0;  // shell corner radius
    double bottomInset = 0;   // extra distance of the shell's bottom edge above its resting line
    double header = 0;        // height the workspace header bar springs to
    double dock = 0;          // height the workspace bottom bar springs to

    bool operator==(const IslandLayout&) const = default;
};

}  // namespace glimmet
