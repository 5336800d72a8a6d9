#pragma once

#include "editing/ClipEditor.h"
#include "media/ClipPlayer.h"
#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace glimmet::test {

// Recordings made once per test binary: a 4 s phone-shaped movie with a marked first frame, two 3 s ones
// in which only a small box moves (across the middle, down the right edge), and a file that is no movie at
// all.
class ReviewMovies {
public:
    static ReviewMovies& shared() {
        static ReviewMovies movies;
        return movies;
    }
    QString path(const QString& name) const { return m_folder.file(name); }
    const QString& error() const { return m_error; }

private:
    ReviewMovies() {
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=120x260:rate=30", "-t", "4", "-g", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", m_folder.file("phone.mp4")});
        m_error += runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000:duration=1.5", "-af",
                              "volume='if(lt(t,0.75),t*1.3,0.3)':eval=frame", "-ac", "1", "-c:a", "pcm_s16le",
                              m_folder.file("voice.wav")});
        // Lossless, so its still ground decodes the same in every picture and only a small box moves.
        m_error +=
            runFfmpeg({"-f", "lavfi", "-i",
                       "color=c=0x305070:s=120x260:r=30[ground];color=c=white:s=10x10:r=30[box];"
                       "[ground][box]overlay=x='mod(n*3,100)':y=100",
                       "-t", "3", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0", m_folder.file("box.mp4")});
        // The same ground with the box going down the right edge, in the last column of tiles of any picture.
        m_error +=
            runFfmpeg({"-f", "lavfi", "-i",
                       "color=c=0x305070:s=120x260:r=30[ground];color=c=white:s=10x10:r=30[box];"
                       "[ground][box]overlay=x=110:y='mod(n*5,250)'",
                       "-t", "3", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0", m_folder.file("edgebox.mp4")});
        m_folder.write("broken.mp4", "not a movie");
    }
    TempFolder m_folder;
    QString m_error;
};

// A real editor with the real player over a copy of a fixture in the test's own folder.
struct ReviewEditor {
    explicit ReviewEditor(const QString& fixture = QStringLiteral("phone.mp4"), double* clock = nullptr) {
        movie = folder.file(fixture);
        QFile::copy(ReviewMovies::shared().path(fixture), movie);
        ClipEditor::Now now;
        if (clock) now = [clock] { return *clock; };
        editor = std::make_unique<ClipEditor>(movie, ClipTimeline{}, now);
    }
    // Loads outside any view, as a test needs it, and waits for the first picture.
    bool load() {
        editor->load();
        return waitUntil([this] { return editor->failed() || (editor->ready() && hasPicture()); });
    }
    bool hasPicture() {
        media::ClipPlayer* player = editor->player().picture();
        return player && !player->frame().isNull();
    }
    // A stroke on the paused clip that takes a second of the editor's clock (`clock`): past the narrated
    // part that second becomes a hold, and the editor composes the clip again.
    void strokeTakingASecond(double& clock, QPointF from, QPointF to) {
        editor->beginStroke();
        editor->ink().begin(from);
        editor->ink().extend(to);
        clock += 1;
        editor->ink().finish();
        editor->endStroke();
    }
    // A voice file beside the movie, named as the recorder names it.
    QString voice() const {
        const QString name = QFileInfo(movie).completeBaseName() + QStringLiteral("-voice-") +
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
        QFile::copy(ReviewMovies::shared().path("voice.wav"), folder.file(name));
        return folder.file(name);
    }

    TempFolder folder;
    QString movie;
    std::unique_ptr<ClipEditor> editor;
};

inline const QString kRenderFolder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/editing/render");

// A view and its children on the island's dark tint, at twice the density.
inline QImage renderView(QWidget& view, QSize size) {
    view.resize(size);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

inline bool savePicture(const QImage& image, const QString& name) {
    QDir().mkpath(kRenderFolder);
    return image.save(kRenderFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace glimmet::test
