#pragma once

#include "kit/AnimatedValue.h"
#include "platform/CancelToken.h"

#include <QImage>
#include <QObject>

#include <optional>

class QPainter;
class QRectF;

namespace glimmet {

// What a thumbnail shows of one file and the load behind it, for a view that paints it itself (a
// `Thumbnail` widget, or a card that scales as a whole). The first paint of a path looks it up in
// `ThumbnailCache`; only a miss starts a load on `Thumbnail::pool()`. A load is dropped, neither
// cached nor shown, when the path changes, the view hides, or this goes away. Main thread only.
class ThumbnailPicture : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailPicture(const QString& path = {}, QObject* parent = nullptr);
    ~ThumbnailPicture() override;

    QString path() const { return m_path; }
    // Keeps the previous picture until the new one comes.
    void setPath(const QString& path);

    std::optional<QImage> picture() const { return m_image; }
    bool failed() const { return m_failed; }
    bool isLoading() const { return m_loading; }

    // The dark tile, the picture filling (`fill`) or fitting `rect`, or the missing-picture glyph.
    void paint(QPainter& painter, const QRectF& rect, bool fill, qreal cornerRadius);
    // The view left the screen: a running load is dropped and the next paint looks the path up again.
    void hidden();

signals:
    // Something to repaint: a fade frame, a finished load.
    void changed();
    // The picture or the failure glyph was set.
    void shown();

private:
    void startLoad();
    void dropLoad();
    void finishLoad(quint64 generation, std::optional<QImage> image);

    QString m_path;
    std::optional<QImage> m_image;
    // What showed before the current picture, under its fade.
    std::optional<QImage> m_previous;
    bool m_failed = false;
    bool m_loading = false;
    // The current path was looked up or loaded, so painting starts nothing more.
    bool m_settled = false;
    quint64 m_generation = 0;
    CancelToken m_cancel;
    AnimatedValue m_fade{1};
};

}  // namespace glimmet
