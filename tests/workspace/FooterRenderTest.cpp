/*
 * Draws the bottom bar and its parts into image files and checks the state of the widgets behind
 * them. A Scene runs an arranging function on a StudioHarness and gives the test a workspace in
 * that state; renderBar then lays it out and paints the bar. For the pictures the tests require
 * just that saving succeeds, while texts, keys, stored notes and the dock's transform are compared
 * exactly or within a small tolerance.
 */
#include "workspace/NarrationChip.h"
#include "workspace/NoteField.h"

#include "FooterScenes.h"
#include "gallery/Thumbnail.h"
#include "kit/GlassActionButton.h"
#include "kit/TransitionEffect.h"
#include "support/QtWait.h"
#include "workspace/CaptureControls.h"
#include "workspace/CaptureStackDock.h"
#include "workspace/DockTile.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::test;

namespace {

// The chooser pictures go to the same folder, so file names here need prefixes of their own.
const QString kFolder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");

// The bottom bar alone at the island's width, twice the density, on the shell's tint.
QImage renderBar(Workspace& workspace) {
    const QSize island = workspace.layout().size.toSize();
    workspace.resize(island);
    workspace.show();
    // Let the rows lay out their new texts, as the event loop does before the screen shows them.
    QCoreApplication::processEvents();
    QWidget* bar = workspace.bottomBar();
    // Twice as many pixels as points. The ratio set next lets the painter go on working in points;
    // without it the bar would fill just a quarter of the image.
    QImage image(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    // DrawChildren alone leaves out the widget's window background, so the tint filled in above
    // stays visible behind the controls.
    bar->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Replaces spaces and nothing else; "above, half open" becomes "above,-half-open".
QString fileName(const char* name) { return QString::fromUtf8(name).replace(u' ', u'-'); }

}  // namespace

TEST(FooterRender, EachModeAndTheNoteField) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    SteppedAnimator animator(true);
    QDir().mkpath(kFolder);
    auto cases = scenes();
    cases.push_back({"writing a note", FooterMode::editor, [](StudioHarness& h) {
                         const QUuid id =
                             h.shelf().add(h.png(QStringLiteral("n.png")), std::nullopt, ThoughtBucket::shelf);
                         // Stored before the thought is opened and writing begins, so the field
                         // has this text to start from.
                         h.shelf().editNote(id, QStringLiteral("Tap targets overlap on the settings screen"));
                         h.studio->open(id, false, 0);
                         h.studio->setWriting(true);
                     }});
    cases.push_back({"saving a recording", FooterMode::finishingClip, [](StudioHarness& h) {
                         companionReady(h);
                         h.studio->action("r");
                         h.phone->startRecordingAt(h.clock->now());
                         // Set before the second "r", which ends the recording and moves the
                         // footer to the saving mode.
                         h.phone->bytes = 48'300'000;
                         h.studio->action("r");
                     }});
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.arrange);
        // Stops before drawing, so no picture is saved under the name of a mode the scene did not
        // reach.
        ASSERT_EQ(scene.workspace->footerMode(), c.mode);
        const QImage image = renderBar(*scene.workspace);
        EXPECT_TRUE(image.save(kFolder + QStringLiteral("/footer-") + fileName(c.name) + QStringLiteral(".png")));
    }
}

// The steps build on each other: the note grows from "abc" to "abcd", and each part leaves writing
// on or off for the next.
TEST(FooterRender, TheNoteFieldStartsFromTheStoreAndElidesWhenNotEdited) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    SteppedAnimator animator(true);
    Scene scene([](StudioHarness& h) {
        const QUuid id = h.shelf().add(h.png(QStringLiteral("n.png")), std::nullopt, ThoughtBucket::shelf);
        h.shelf().editNote(id, QStringLiteral("abc"));
        h.studio->open(id, false, 0);
    });
    Studio& studio = *scene.h.studio;
    SpringBottomBar* bar = barOf(*scene.workspace);
    EXPECT_EQ(bar->noteField(), nullptr);
    studio.setWriting(true);
    // The bar has a note field just while writing is on, so this pointer must not be used once
    // writing ends.
    NoteField* field = bar->noteField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->placeholderText(), "Add context note for this thought…");
    EXPECT_EQ(field->accessibleName(), "Note");
    EXPECT_FALSE(bar->footer()->isVisible());

    // Edits are stored only while writing, and only for a selected thought.
    const auto type = [](QWidget* into) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        QCoreApplication::sendEvent(into, &typed);
    };
    // Puts the cursor at the end without selecting, so that "d" is appended. With the text
    // selected it would be replaced.
    field->end(false);
    type(field);
    EXPECT_EQ(studio.shelf().item(studio.selected())->note, "abcd");
    // An edit after writing ended is not stored.
    {
        // A separate field, made while writing is on, because the bar's own field goes away when
        // writing ends and could not receive the late key.
        NoteField late(studio);
        studio.setWriting(false);
        type(&late);
        EXPECT_EQ(studio.shelf().item(studio.selected())->note, "abcd");
        studio.setWriting(true);
    }

    // "Done" ends writing, as Return does.
    auto* done = bar->noteRow()->findChild<GlassActionButton*>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->keycap(), "↩");
    done->click();
    EXPECT_FALSE(studio.writing());
    EXPECT_EQ(bar->noteField(), nullptr);
    studio.setWriting(true);
    // Asked for again, since the earlier field went with the end of writing.
    ASSERT_TRUE(bar->noteField());
    EXPECT_EQ(bar->noteField()->text(), "abcd") << "made afresh from the store";
    studio.setWriting(false);

    // Return, Enter and Escape are left for the controller.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        NoteField loose(studio);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&loose, &press);
        // A key event starts out accepted, so false here means that the field itself passed the
        // key on. It has no parent that could have done so.
        EXPECT_FALSE(press.isAccepted()) << key;
    }

    // A long note is cut at the tail while the field is not edited.
    NoteField shown(studio);
    // Far wider than the 300 points given below, so the text has to be cut.
    shown.setText(QString(4000, u'w'));
    shown.resize(300, shown.sizeHint().height());
    QImage image(shown.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    shown.render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_TRUE(image.save(kFolder + QStringLiteral("/note-field-elided.png")));
}

TEST(FooterRender, TheNarrationChip) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    NarrationChip chip;
    chip.setElement(captureControls::narrationChip(75.9));
    // Follows setElement, so that the size hint is taken with the clock text in place.
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.clock(), "1:15");
    EXPECT_EQ(chip.continueButton()->accessibleName(), "Continue narration, 1:15");
    EXPECT_EQ(chip.continueButton()->toolTip(), "Continue narration from end  N");
    EXPECT_EQ(chip.removeButton()->accessibleName(), "Remove narration");
    EXPECT_EQ(chip.removeButton()->toolTip(), "Remove narration  Shift+N");
    EXPECT_EQ(chip.height(), 40);
    QImage image(chip.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    chip.render(&image);
    EXPECT_TRUE(image.save(kFolder + QStringLiteral("/narration-chip.png")));
}

// The dock unfolds with the band: faded by how far the band has opened and grown to its size about its
// centre, drawn plainly once open; a dock inline in the footer row does the same in its own slot.
TEST(FooterRender, TheDockFadesAndGrowsAsTheBandOpens) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    SteppedAnimator animator(true);
    QDir().mkpath(kFolder);
    // The picture's shape decides where the dock goes: tall ones put it above the row, wide ones
    // inline. Progress is the extent over the full size, 78 above and 28 inline, so 19.5 gives
    // 0.25 and 14 gives 0.5.
    const struct {
        const char* name;
        QSize picture;
        double extent;
        double progress;
    } cases[] = {
        {"above, a quarter open", {300, 640}, 78 * 0.25, 0.25},
        {"above, half open", {300, 640}, 39, 0.5},
        {"above, open", {300, 640}, 78, 1},
        {"inline, half open", {1600, 900}, 14, 0.5},
        {"inline, open", {1600, 900}, 28, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene([&](StudioHarness& h) {
            const QString a = h.png(QStringLiteral("a.png"), c.picture), b = h.png(QStringLiteral("b.png"), c.picture);
            const QUuid id = h.shelf().add(a, std::nullopt, ThoughtBucket::draft);
            // Passing the first picture's id adds b to the same thought.
            h.shelf().add(b, id, ThoughtBucket::draft);
            h.studio->open(id, false, 0);
        });
        SpringBottomBar* bar = barOf(*scene.workspace);
        scene.h.studio->barSprings().setDock(c.extent);
        // Lays the bar out for the new extent before its metrics are read; this image is not kept.
        renderBar(*scene.workspace);
        ASSERT_NEAR(bar->metrics().progress, c.progress, 1e-9);
        CaptureStackDock* dock = bar->dock();
        ASSERT_TRUE(dock);
        // Thumbnails arrive later, so the test waits for each one, up to ten seconds, before the
        // saved picture is drawn.
        for (DockTile* tile : dock->tiles())
            ASSERT_TRUE(waitUntil([&] { return tile->thumbnail()->picture().has_value(); }, 10000));
        auto* effect = qobject_cast<TransitionEffect*>(dock->graphicsEffect());
        if (c.progress >= 1) {
            EXPECT_FALSE(effect) << "an open dock draws straight";
        } else {
            ASSERT_TRUE(effect);
            EXPECT_NEAR(effect->frame().opacity, c.progress, 1e-9);
            // Grows from 0.92 when closed to 1 when open: a quarter open gives 0.94 and half open
            // 0.96.
            const double scale = 0.92 + 0.08 * c.progress;
            // QRectF keeps half points; the centre of a QRect is rounded to whole ones and would
            // miss the tolerance.
            const QPointF centre = QRectF(dock->rect()).center();
            EXPECT_NEAR(effect->frame().transform.m11(), scale, 1e-9);
            EXPECT_TRUE((effect->frame().transform.map(centre) - centre).manhattanLength() < 1e-6)
                << "about its centre";
            const QPointF corner = effect->frame().transform.map(QPointF(0, 0));
            // Scaling about the centre moves the left edge inwards by centre × (1 - scale). With
            // the centre at 100 and a scale of 0.96 that is 4 points.
            EXPECT_NEAR(corner.x(), centre.x() * (1 - scale), 1e-6);
        }
        EXPECT_TRUE(renderBar(*scene.workspace)
                        .save(kFolder + QStringLiteral("/dock-") + fileName(c.name) + QStringLiteral(".png")));
    }
}
