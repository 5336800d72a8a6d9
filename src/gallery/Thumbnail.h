#pragma once

#include "gallery/ThumbnailPicture.h"
#include "platform/CancelToken.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QThreadPool;

namespace glimmet {

// The small picture of one capture file (a still or an MP4 recording): a dark tile at once, then a
// downscaled picture loaded away from the main thread and faded in, or the missing-picture glyph.
// Pictures already in `ThumbnailCache` show in the first frame and start no load. A load whose view
// goes away or changes path is dropped, neither cached nor shown.
class Thumbnail : public QWidget {
    Q_OBJECT
public:
    // The longest side of a still's picture, and the box a movie's picture fits in.
    static constexpr int kLongestStillSide = 520;
    static constexpr QSize kLargestMovieSize{520, 360};

    explicit Thumbnail(const QString& path = {}, bool fill = true, QWidget* parent = nullptr);

    QString path() const { return m_picture.path(); }
    // Keeps showing the previous picture while the new one loads.
    void setPath(const QString& path) { m_picture.setPath(path); }
    // True: the picture fills the tile and is cropped; false: it fits inside it.
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    // The tile's corners; half the shorter side or more makes a capsule or circle.
    void setCornerRadius(qreal radius);

    std::optional<QImage> picture() const { return m_picture.picture(); }
    bool failed() const { return m_picture.failed(); }
    bool isLoading() const { return m_picture.isLoading(); }

    // A picture of the file, or none for anything that is not a readable regular file of a picture or
    // an MP4 movie with a first frame. Any thread; never blocks on a pipe or a device.
    static std::optional<QImage> load(const QString& path, const CancelToken& cancel = {});
    // The small pool the loads run on, apart from the app's other background work.
    static QThreadPool& pool();
    // Called on the loading thread before each load; for tests that watch where decoding runs.
    static void setLoadWatcher(std::function<void(const QString& path)> watcher);

signals:
    // The picture or the failure glyph changed.
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class ThumbnailPicture;
    static void watchLoad(const QString& path);

    bool m_fill;
    qreal m_cornerRadius = 0;
    ThumbnailPicture m_picture;
};

}  // namespace glimmet
