#pragma once

#include <QMetaType>
#include <QString>

namespace glimmet {

// Why the USB picture has no frame yet.
struct PreviewDelay {
    enum class Kind { waiting, locked };

    Kind kind = Kind::waiting;
    // For `locked`: the device's model, "iPhone" or "iPad".
    QString model;

    static PreviewDelay waiting() { return {}; }
    static PreviewDelay locked(QString model) { return {Kind::locked, std::move(model)}; }
    bool operator==(const PreviewDelay&) const = default;
};

}  // namespace glimmet

Q_DECLARE_METATYPE(glimmet::PreviewDelay)
