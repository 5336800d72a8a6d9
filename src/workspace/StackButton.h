#pragma once

#include "kit/GlassButtonBase.h"

namespace glimmet {

class Studio;

// The capture stack button: the open stack's file count on an amber capsule and a "Tab" key, on a glass
// capsule. Clicking runs "tab", back to the editor.
class StackButton final : public GlassButtonBase {
    Q_OBJECT
public:
    StackButton(Studio& studio, int fileCount, QWidget* parent = nullptr);

    int fileCount() const { return m_fileCount; }
    void setFileCount(int count);

    static QString accessibleNameFor(int fileCount);
    static inline const QString kHelp = QStringLiteral("Resume editing  Tab");

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    QSizeF countSize() const;

    int m_fileCount;
};

}  // namespace glimmet
