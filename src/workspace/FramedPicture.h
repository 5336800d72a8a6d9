#pragma once

#include "editing/PreviewContent.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace glimmet {

// The open still on the capture stage, or the dark placeholder at its aspect while it decodes: fitted into
// the stage with 16 points at each side and framed as the live picture and the review panel are, the
// placeholder without the shadow. Overlays (the ink layer, the timeline) lie exactly over the picture,
// the border above them all.
class FramedPicture final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSidePadding = 16;
    static constexpr qreal kPlaceholderOpacity = 0.36;

    explicit FramedPicture(QWidget* parent = nullptr);

    // A decoded picture; a null image with a size shows the placeholder at that aspect.
    void setPicture(const QImage& picture);
    void setPlaceholder(const QSizeF& aspect);
    bool isPlaceholder() const { return m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }
    void setBorder(const PreviewBorder& border);
    const PreviewBorder& border() const { return m_border; }

    // Where the picture lies in the widget.
    QRectF pictureRect() const;
    // Takes `overlay` as a child laid exactly over the picture and clipped to its corners, above the
    // overlays there already, or below them all with `bottom`.
    void addOverlay(QWidget* overlay, bool bottom = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlays();

    QImage m_picture;
    QSizeF m_aspect;
    PreviewBorder m_border = previewBorder(false, false);
    QList<QPointer<QWidget>> m_overlays;
    QWidget* m_borderLayer;
};

}  // namespace glimmet
