/*
 * Drives real Thumbnail widgets through showing, hiding, changing path and destruction, and
 * watches which loads they start. Loads run on the thumbnail pool, and LoadLog hooks into them to
 * record paths and threads, or to park them at a gate while a test changes the view. The event
 * loop must then spin before a result, or its absence, can be seen on the widget. The picture
 * cache is shared by the process, so the fixture empties it around each test. The fade test steps
 * its animation by hand, and the final test draws three tiles to a picture.
 */
#include "gallery/Thumbnail.h"
#include "gallery/ThumbnailCache.h"

#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/KeptPicture.h"
#include "support/SteppedAnimator.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

using namespace glimmet;

namespace {

// Records every load the thumbnails start, with the thread it runs on, and can hold loads back.
class LoadLog {
public:
    // The watcher runs on the thread doing the load and captures this, so the log must outlive
    // each load that can still call it; the destructor sees to that.
    LoadLog() {
        Thumbnail::setLoadWatcher([this](const QString& path) {
            {
                // The lock ends with this block, before the gate. A load parked while holding it
                // would block paths() on the test's thread, and the test could never get as far as
                // releasing.
                QMutexLocker locker(&m_lock);
                m_paths << path;
                m_onMainThread |= QThread::currentThread() == m_main;
            }
            if (m_holding) m_gate.acquire();
        });
    }
    // The order matters: parked loads are let go first, or waitForDone would never return, and the
    // watcher is removed once no pool thread can be inside it.
    ~LoadLog() {
        release();
        Thumbnail::pool().waitForDone();
        Thumbnail::setLoadWatcher({});
    }

    QStringList paths() const {
        QMutexLocker locker(&m_lock);
        return m_paths;
    }
    bool anyOnMainThread() const {
        QMutexLocker locker(&m_lock);
        return m_onMainThread;
    }
    // Loads started from now on wait in the pool until released.
    void hold() { m_holding = true; }
    void release() {
        // The exchange lets the gate open once per hold, so the destructor's call does nothing
        // after a test has released by itself.
        if (!m_holding.exchange(false)) return;
        // Each passing load takes one permit, and 64 is far more than any test here parks. Unused
        // permits remain and would let later loads through, so a log is held at most once.
        m_gate.release(64);
    }

private:
    // Taken from the thread that builds the log, so a LoadLog has to be created on the main
    // thread.
    QThread* m_main = QThread::currentThread();
    mutable QMutex m_lock;
    QStringList m_paths;
    bool m_onMainThread = false;
    // Atomic because tests set it on their own thread while pool threads read it outside the lock.
    std::atomic<bool> m_holding{false};
    QSemaphore m_gate;
};

void writePicture(const QString& path, QSize size, QColor color, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // A fatal assertion in a helper leaves just the helper: the test is marked as failed but
    // carries on.
    ASSERT_TRUE(image.save(path, format));
}

std::unique_ptr<Thumbnail> shownThumbnail(const QString& path) {
    auto view = std::make_unique<Thumbnail>(path);
    view->resize(112, 112);
    view->show();
    return view;
}

// grab() paints the widget even if it was never shown. The middle is taken from the image's own
// size, which differs from the widget's on a scaled display.
QColor centre(Thumbnail& view) {
    const QImage image = view.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ThumbnailViewTest : public ::testing::Test {
protected:
    void SetUp() override { ThumbnailCache::shared().clear(); }
    void TearDown() override { ThumbnailCache::shared().clear(); }

    TempFolder m_folder;
};

}  // namespace

TEST_F(ThumbnailViewTest, ASecondViewOfALoadedFileShowsItInItsFirstFrameAndLoadsNothing) {
    LoadLog log;
    writePicture(m_folder.file("shot.png"), {300, 600}, Qt::red);
    auto first = shownThumbnail(m_folder.file("shot.png"));
    ASSERT_TRUE(waitUntil([&] { return first->picture().has_value(); }));
    EXPECT_EQ(log.paths(), QStringList{m_folder.file("shot.png")});
    EXPECT_FALSE(log.anyOnMainThread());

    // This view is never shown; grabbing it paints its first frame, which must already hold the
    // cached picture at full strength.
    Thumbnail second(m_folder.file("shot.png"));
    second.resize(60, 60);
    EXPECT_EQ(centre(second).red(), 255);
    EXPECT_TRUE(second.picture().has_value());
    EXPECT_FALSE(second.isLoading());
    // Gives a mistaken second load time to reach the log before the count is checked.
    spinFor(50);
    EXPECT_EQ(log.paths().size(), 1);
}

TEST_F(ThumbnailViewTest, AViewNeverShownLoadsNothing) {
    LoadLog log;
    writePicture(m_folder.file("shot.png"), {30, 60}, Qt::red);
    Thumbnail hidden(m_folder.file("shot.png"));
    spinFor(50);
    EXPECT_TRUE(log.paths().isEmpty());
}

TEST_F(ThumbnailViewTest, AFailedFileShowsTheGlyphAndANewViewTriesAgain) {
    LoadLog log;
    test::SteppedAnimator animator(true);
    m_folder.write("broken.png", "not a picture");
    auto first = shownThumbnail(m_folder.file("broken.png"));
    ASSERT_TRUE(waitUntil([&] { return first->failed(); }));
    EXPECT_FALSE(first->picture());
    // The glyph is light on the dark tile; the tile alone is dark everywhere.
    const QImage drawn = first->grab().toImage();
    // Counts pixels with a grey value above 60; more than ten are needed, so a stray bright pixel
    // does not pass for a glyph.
    int light = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) light += qGray(drawn.pixel(x, y)) > 60;
    EXPECT_GT(light, 10);
    // The failed view goes before the file is replaced, so the second load can only come from the
    // new view.
    first.reset();

    // Now the file is good; failures were never cached.
    writePicture(m_folder.file("broken.png"), {40, 40}, Qt::green);
    auto second = shownThumbnail(m_folder.file("broken.png"));
    ASSERT_TRUE(waitUntil([&] { return second->picture().has_value(); }));
    EXPECT_EQ(log.paths().size(), 2);
    EXPECT_FALSE(log.anyOnMainThread());
}

TEST_F(ThumbnailViewTest, AViewThatGoesBeforeItsLoadEndsCachesAndShowsNothing) {
    LoadLog log;
    writePicture(m_folder.file("shot.png"), {30, 60}, Qt::red);
    log.hold();
    auto view = shownThumbnail(m_folder.file("shot.png"));
    // One logged path means the load has started and is parked at the gate, so the view is certain
    // to go in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return log.paths().size() == 1; }));
    view.reset();
    log.release();
    Thumbnail::pool().waitForDone();
    // The pool being idle is not enough: a result queued for this thread would be delivered only
    // while events run.
    spinFor(20);
    EXPECT_FALSE(ThumbnailCache::shared().find(m_folder.file("shot.png")));
}

TEST_F(ThumbnailViewTest, AHiddenViewDropsItsLoadAndLoadsAgainWhenShown) {
    LoadLog log;
    writePicture(m_folder.file("shot.png"), {30, 60}, Qt::red);
    log.hold();
    auto view = shownThumbnail(m_folder.file("shot.png"));
    ASSERT_TRUE(waitUntil([&] { return log.paths().size() == 1; }));
    view->hide();
    log.release();
    Thumbnail::pool().waitForDone();
    spinFor(20);
    EXPECT_FALSE(view->picture());
    EXPECT_FALSE(ThumbnailCache::shared().find(m_folder.file("shot.png")));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->picture().has_value(); }));
    // The count of two shows that the picture came from a fresh load and not from the one dropped
    // by hiding.
    EXPECT_EQ(log.paths().size(), 2);
}

TEST_F(ThumbnailViewTest, ANewPathDropsTheOldLoadAndKeepsThePictureUntilTheNewOneComes) {
    LoadLog log;
    // The three sizes differ so that a size alone tells which file is being shown.
    writePicture(m_folder.file("a.png"), {20, 20}, Qt::red);
    writePicture(m_folder.file("b.png"), {20, 40}, Qt::blue);
    writePicture(m_folder.file("c.png"), {40, 20}, Qt::green);
    auto view = shownThumbnail(m_folder.file("a.png"));
    ASSERT_TRUE(waitUntil([&] { return view->picture().has_value(); }));

    log.hold();
    view->setPath(m_folder.file("b.png"));
    // The two paths are a.png and b.png, so b's load is parked when the path moves on to c.png.
    ASSERT_TRUE(waitUntil([&] { return log.paths().size() == 2; }));
    view->setPath(m_folder.file("c.png"));
    view->repaint();
    // Still the red picture while the new loads wait.
    EXPECT_EQ(view->picture()->size(), QSize(20, 20));
    log.release();
    ASSERT_TRUE(waitUntil([&] { return view->picture()->size() == QSize(40, 20); }));
    // c's picture may arrive while b's load is still finishing. Waiting for the pool and spinning
    // again gives a late b the chance to replace it wrongly.
    Thumbnail::pool().waitForDone();
    spinFor(20);
    EXPECT_EQ(view->picture()->size(), QSize(40, 20));
    EXPECT_FALSE(ThumbnailCache::shared().find(m_folder.file("b.png")));
    EXPECT_TRUE(ThumbnailCache::shared().find(m_folder.file("c.png")));
}

TEST_F(ThumbnailViewTest, ThePictureFadesInUnlessMotionIsReduced) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "full motion");
        // Both rounds use the same folder and file name; a picture cached by the first would
        // appear at once in the second, with no load or fade.
        ThumbnailCache::shared().clear();
        test::SteppedAnimator animator(reduce);
        writePicture(m_folder.file("shot.png"), {50, 50}, Qt::white);
        auto view = shownThumbnail(m_folder.file("shot.png"));
        QSignalSpy shown(view.get(), &Thumbnail::shown);
        ASSERT_TRUE(waitUntil([&] { return shown.count() > 0; }));
        // The picture is white on a dark tile, so the red channel at the centre tells how far the
        // fade has come: below 128 at the start, higher after 0.06, and 255 after a further 0.1.
        const int atOnce = centre(*view).red();
        if (reduce) {
            EXPECT_EQ(atOnce, 255);
        } else {
            EXPECT_LT(atOnce, 128);
            animator.run(0.06);
            const int halfway = centre(*view).red();
            EXPECT_GT(halfway, atOnce);
            EXPECT_LT(halfway, 255);
            animator.run(0.1);
            EXPECT_EQ(centre(*view).red(), 255);
        }
    }
}

TEST_F(ThumbnailViewTest, RendersOfAStillAMovieAndAFailure) {
    writePicture(m_folder.file("shot.png"), {1179, 2556}, QColor(40, 90, 200));
    {
        QImage shot(m_folder.file("shot.png"));
        QPainter painter(&shot);
        painter.fillRect(100, 200, 979, 300, QColor(255, 160, 10));
        painter.fillRect(100, 2200, 979, 200, Qt::white);
        shot.save(m_folder.file("shot.png"));
    }
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1170x2532:rate=30", "-t", "0.3", "-pix_fmt", "yuv420p",
                         "-c:v", "libx264", m_folder.file("rec.mp4")}),
              QString());
    m_folder.write("gone.png", "");
    test::SteppedAnimator animator(true);
    QWidget row;
    // Three tiles of 150 with four gaps of 12 make 498, and 12 + 112 + 12 makes 136. Tiles start
    // 150 + 12 = 162 apart, at 12, 174 and 336.
    row.resize(3 * 150 + 4 * 12, 136);
    row.setStyleSheet("background: rgb(28, 28, 32)");
    row.setAutoFillBackground(true);
    std::vector<Thumbnail*> views;
    for (const char* name : {"shot.png", "rec.mp4", "gone.png"}) {
        // The row owns its tiles as their parent; the vector only points to them.
        auto* view = new Thumbnail(m_folder.file(name), true, &row);
        view->setGeometry(12 + int(views.size()) * 162, 12, 150, 112);
        view->setCornerRadius(10);
        views.push_back(view);
    }
    row.show();
    row.repaint();
    ASSERT_TRUE(waitUntil([&] {
        // Accepts either outcome so that an unexpected failure ends the wait early and is reported
        // by the checks that follow.
        return std::all_of(views.begin(), views.end(), [](Thumbnail* v) { return v->picture() || v->failed(); });
    }));
    EXPECT_TRUE(views[0]->picture());
    EXPECT_TRUE(views[1]->picture());
    EXPECT_TRUE(views[2]->failed());
    // Twice the pixels with a ratio of 2 gives a sharp 996 × 272 picture while the layout stays at
    // 498 × 136.
    QImage picture(row.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    row.render(&picture);
    keepPicture(picture, QStringLiteral("gallery/render"), QStringLiteral("thumbnails"));
    // The still fills its tile: its amber band crosses the middle of the cropped picture's top part.
    const QImage still = views[0]->grab().toImage();
    // The background's blue is 200 and the amber band's is 10, so the centre of the tile must lie
    // outside the band.
    EXPECT_GT(still.pixelColor(still.width() / 2, still.height() / 2).blue(), 150);
}
