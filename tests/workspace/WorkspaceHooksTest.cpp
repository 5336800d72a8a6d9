#include "workspace/Workspace.h"

#include "kit/TransitionHost.h"
#include "store/Manifest.h"
#include "studio/StudioHarness.h"
#include "support/KeptSample.h"
#include "support/SteppedAnimator.h"
#include "workspace/OriginalUnavailableView.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

// Member order matters here. Members are destroyed in reverse, so the workspace goes before the
// studio it refers to, and the animator, built first, outlives both.
class WorkspaceHooks : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(h.captures); }

    // The view as the island shows it, at its own first layout.
    void showWorkspace() {
        // The layout is worked out from the studio's present state, so anything that should count
        // at first display, such as the screen size, must be set before this call. Resizing comes
        // before showing so that the first display already has that size.
        w = std::make_unique<Workspace>(s);
        w->resize(Workspace::initialLayout(s).size.toSize());
        w->show();
    }

    // Puts a file on the shelf as a draft, opens it and hands back the editor made for it. The
    // content is just the text "movie", so no picture size can come from it; a test sets one on
    // the editor itself. Callers assert the pointer before they use it.
    FakeClipEditor* openMovie() {
        QFile f(h.file("m.mp4"));
        f.open(QIODevice::WriteOnly);
        f.write("movie");
        // Closing flushes the bytes to disk before the shelf is given the path.
        f.close();
        s.open(h.shelf().add(h.file("m.mp4"), std::nullopt, ThoughtBucket::draft), true, 0);
        return h.editing->lastEditor;
    }

    void attachUsb() { h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}}); }

    // A drop of these files, from outside the app unless a source is given.
    bool drop(const QList<QUrl>& urls, const QObject* source = nullptr) {
        // The data lives on the stack and is gone when this returns, though the import may still
        // be running. True therefore means that the drop was taken, not that its files have
        // arrived.
        QMimeData data;
        data.setUrls(urls);
        keepSample(QStringLiteral("uri-list"), data.data(QStringLiteral("text/uri-list")));
        return w->drop(&data, source);
    }

    test::SteppedAnimator animator{true};
    StudioHarness h{nullptr, {}, false, nullptr, true};
    // Bound to the studio inside the harness, so it has to be declared after it.
    Studio& s = *h.studio;
    std::unique_ptr<Workspace> w;
};

}  // namespace

TEST_F(WorkspaceHooks, ScreenshotProgressShowsAfterItsDelayOnTheControllersClock) {
    attachUsb();
    showWorkspace();
    // The capture stays open until finishScreenshot is called, which lets the test stop the clock
    // in the middle of it. The result itself is of no interest here.
    h.usb->captureScreenshot(h.file("shot.png"), [](Result<QString>) {});
    ASSERT_TRUE(w->takingScreenshot());
    EXPECT_FALSE(w->showScreenshotProgress());
    EXPECT_TRUE(w->stageArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(w->bottomBand()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The two steps land on either side of the delay: at 0.17 s the progress is still hidden, at
    // 0.19 s it shows. The stage is blocked all through the capture, the bottom band just until
    // the progress appears.
    h.clock->advance(0.17);
    EXPECT_FALSE(w->showScreenshotProgress());
    EXPECT_NE(w->footerMode(), FooterMode::capturingScreenshot);
    h.clock->advance(0.02);
    EXPECT_TRUE(w->showScreenshotProgress());
    EXPECT_EQ(w->footerMode(), FooterMode::capturingScreenshot);
    EXPECT_TRUE(w->stageArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(w->bottomBand()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the bar takes clicks again";

    h.usb->finishScreenshot();
    EXPECT_FALSE(w->showScreenshotProgress());
    EXPECT_FALSE(w->stageArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(w->bottomBand()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WorkspaceHooks, AQuickScreenshotNeverShowsItsProgress) {
    attachUsb();
    showWorkspace();
    QList<FooterMode> footers;
    // Records the footer at every change signal, because a mode that came and went between two
    // checks would otherwise be missed.
    QObject::connect(w.get(), &Workspace::changed, [&] { footers << w->footerMode(); });
    h.usb->captureScreenshot(h.file("shot.png"), [](Result<QString>) {});
    h.clock->advance(0.1);
    h.usb->finishScreenshot();
    // By now 1.1 s have passed since the start, far beyond the delay, so a wait that outlived the
    // capture would have fired.
    h.clock->advance(1);
    EXPECT_FALSE(w->showScreenshotProgress());
    EXPECT_FALSE(footers.contains(FooterMode::capturingScreenshot));
    EXPECT_EQ(h.clock->pendingCalls(), 0) << "the cancelled wait is gone";
}

TEST_F(WorkspaceHooks, ReportsItsLayoutAtFirstDisplayAndOnEveryChange) {
    w = std::make_unique<Workspace>(s);
    s.setScreenVisibleSize({1280, 800});
    EXPECT_TRUE(h.shell->targets.isEmpty()) << "nothing before it is shown";
    w->show();
    ASSERT_EQ(h.shell->targets.size(), 1);
    EXPECT_EQ(h.shell->targets.last(), (IslandLayout{{356, 386}, 26, 0, 58, 0}));
    EXPECT_EQ(s.islandSize(), QSizeF(356, 386));

    // Both calls touch the studio without altering the size of the island, so the count of reports
    // must stay at one.
    s.setInfo(QStringLiteral("Something happened"));
    s.setChord(Chord{});
    EXPECT_EQ(h.shell->targets.size(), 1) << "the same layout is not reported again";
    s.browse(Page::shelf);
    ASSERT_EQ(h.shell->targets.size(), 2);
    EXPECT_EQ(h.shell->targets.last().size, QSizeF(492, 448));
    // Just the screen height shrinks, from 800 to 500. The island keeps its width of 492 and drops
    // from 448 to 404 in height.
    s.setScreenVisibleSize({1280, 500});
    ASSERT_EQ(h.shell->targets.size(), 3);
    EXPECT_EQ(h.shell->targets.last().size, QSizeF(492, 404));
}

TEST_F(WorkspaceHooks, TheLastKnownMediaSizeHoldsWhileTheLivePictureHasNone) {
    attachUsb();
    s.setScreenVisibleSize({1728, 1079});
    showWorkspace();
    EXPECT_EQ(w->layout().size, QSizeF(424, 560));
    // A landscape picture widens the island from 424 × 560 to 980 × 567.
    h.usb->picture.markDirectStreamActive(QSize(2556, 1179));
    EXPECT_EQ(w->lastMediaSize(), QSizeF(2556, 1179));
    EXPECT_EQ(h.shell->targets.last().size, QSizeF(980, 567));
    // With the picture reset there is no media size, yet the layout stays at 980 × 567 instead of
    // falling back to 424 × 560. The remembered size bridges the gap, so the island doesn't jump
    // when a stream drops out.
    h.usb->picture.reset();
    ASSERT_FALSE(w->mediaSize());
    EXPECT_EQ(w->layout().size, QSizeF(980, 567));
}

TEST_F(WorkspaceHooks, TheIslandFollowsTheClipSizeOnceTheEditorKnowsIt) {
    s.setScreenVisibleSize({1728, 1079});
    FakeClipEditor* editor = openMovie();
    ASSERT_TRUE(editor);
    showWorkspace();
    ASSERT_EQ(w->stageMode(), StageMode::editor);
    EXPECT_EQ(h.shell->targets.last().size, QSizeF(424, 560));
    // Setting the field announces nothing, so the state callback has to be called by hand. The
    // island then goes from 424 × 560 to 980 × 595, which is 28 taller than for a live picture of
    // the same size.
    editor->pixels = QSize(2556, 1179);
    editor->onStateChange();
    EXPECT_EQ(h.shell->targets.last(), (IslandLayout{{980, 595}, 26, 0, 58, 28}));
}

TEST_F(WorkspaceHooks, TheNarrationHintShowsOnTheFirstNarrationOnly) {
    FakeClipEditor* editor = openMovie();
    ASSERT_TRUE(editor);
    showWorkspace();
    editor->talking = true;
    editor->onStateChange();
    EXPECT_EQ(h.defaults.value(Workspace::kNarrationHintKey), QJsonValue(true));
    EXPECT_EQ(s.toast(), Workspace::kNarrationHint);
    // Three seconds are enough for the toast to go, so a toast seen later must be a new one.
    h.clock->advance(3);
    ASSERT_TRUE(s.toast().isEmpty());

    // Stopping and starting again makes a second narration, which must stay silent because the
    // flag is already stored.
    editor->talking = false;
    editor->onStateChange();
    editor->talking = true;
    editor->onStateChange();
    EXPECT_TRUE(s.toast().isEmpty());

    // After a restart the stored flag still holds.
    editor->talking = false;
    // The narration is switched off beforehand so that the new workspace meets a fresh start of
    // it. It has no memory of the old one and can know of the hint just through the stored
    // defaults.
    w = std::make_unique<Workspace>(s);
    editor->talking = true;
    editor->onStateChange();
    EXPECT_TRUE(s.toast().isEmpty());
}

TEST_F(WorkspaceHooks, APageChangeHidesTheCode) {
    showWorkspace();
    s.setRevealCode(true);
    s.browse(Page::shelf);
    EXPECT_FALSE(s.revealCode());
    EXPECT_FALSE(s.memoPlaying());
}

TEST_F(WorkspaceHooks, APhaseChangeHidesTheCodeUnlessItIsShownOverUsb) {
    showWorkspace();
    s.setRevealCode(true);
    h.phone->become(P::listening);
    EXPECT_FALSE(s.revealCode());

    attachUsb();
    // With a phone on the cable, revealing the code counts as pairing over USB. The code then has
    // to survive the phone connecting, whereas the change to listening above, without a cable, hid
    // it.
    s.setRevealCode(true);
    ASSERT_TRUE(s.pairingOverUSB());
    h.phone->become(P::connected);
    EXPECT_TRUE(s.revealCode());
}

TEST_F(WorkspaceHooks, ForgettingEndsTheSessionDeletesThePairingAndListensAgain) {
    showWorkspace();
    h.phone->setKnown(true);
    // The answer is an index into the buttons: 0 is Cancel, 1 is Forget iPhone. Set in advance, it
    // is given as soon as the question is asked.
    h.alerts->answer = 1;
    w->askToForget();
    ASSERT_EQ(h.alerts->asked.size(), 1);
    EXPECT_EQ(h.alerts->asked.first(), (AlertRequest{Workspace::kForgetTitle,
                                                     Workspace::kForgetMessage,
                                                     {QStringLiteral("Cancel"), QStringLiteral("Forget iPhone")}}));
    // The session ends before the pairing is deleted, and listening starts again after the
    // keychain has answered.
    EXPECT_EQ(h.phone->calls, QStringList({"end", "forget"}));
    EXPECT_TRUE(h.phone->known()) << "known until the keychain answers";
    h.phone->answerForget(Keychain::Status::success);
    EXPECT_FALSE(h.phone->known());
    EXPECT_EQ(h.phone->calls.last(), "listen");
    EXPECT_FALSE(w->confirmForget());

    // Nothing remembered any more counts as forgotten.
    h.phone->setKnown(true);
    w->askToForget();
    h.phone->answerForget(Keychain::Status::itemNotFound);
    EXPECT_FALSE(h.phone->known());
    EXPECT_TRUE(s.info().isEmpty());
}

TEST_F(WorkspaceHooks, AFailedForgetKeepsThePairingKnownAndSaysSo) {
    showWorkspace();
    h.phone->setKnown(true);
    h.alerts->answer = 1;
    w->askToForget();
    h.phone->answerForget(Keychain::Status::failed);
    EXPECT_TRUE(h.phone->known());
    EXPECT_EQ(s.info(), QStringLiteral("Couldn’t forget this iPhone. Try again."));
    // The session was already ended before the keychain refused, so listening has to resume on
    // failure too, or the phone, still known, could not come back.
    EXPECT_EQ(h.phone->calls.last(), "listen");
}

TEST_F(WorkspaceHooks, NoForgetWhileACaptureIsUnderWay) {
    attachUsb();
    showWorkspace();
    ASSERT_TRUE(h.usb->startRecording(h.file("movie.mp4")));
    ASSERT_TRUE(s.busy());
    w->askToForget();
    EXPECT_TRUE(h.alerts->asked.isEmpty());

    // A capture that begins while the question is up wins over the answer.
    h.usb->cancelRecording();
    w->askToForget();
    // No answer was set in advance, so the question stays open until the test calls this with a
    // button index. That leaves room for a recording to start in between.
    ASSERT_TRUE(h.alerts->pending);
    ASSERT_TRUE(h.usb->startRecording(h.file("movie.mp4")));
    h.alerts->pending(1);
    EXPECT_FALSE(h.phone->calls.contains("end"));
    EXPECT_FALSE(w->confirmForget());

    // Cancel changes nothing.
    h.usb->cancelRecording();
    // Emptied so that the answer below goes to the new question and not to the one already
    // settled.
    h.alerts->pending = {};
    w->askToForget();
    h.alerts->pending(0);
    EXPECT_FALSE(h.phone->calls.contains("end"));
}

TEST_F(WorkspaceHooks, DroppedFilesJoinTheDraft) {
    showWorkspace();
    const QString a = h.png(QStringLiteral("outside-a.png")), b = h.png(QStringLiteral("outside-b.png"));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    ASSERT_TRUE(waitUntil([&] { return !s.draftID().isNull() && h.shelf().item(s.draftID())->files.size() == 2; }));
    EXPECT_TRUE(s.info().isEmpty());
}

TEST_F(WorkspaceHooks, OneUnreadableDroppedFileImportsNothingOfItsDrop) {
    showWorkspace();
    const QString a = h.png(QStringLiteral("outside-a.png"));
    // The drop is accepted although one file is missing; the failure comes later as an info
    // message. The readable file must not be imported by itself.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(h.file("missing.png"))}));
    ASSERT_TRUE(waitUntil([&] { return !s.info().isEmpty(); }));
    EXPECT_EQ(s.info(), QStringLiteral("The file “missing.png” couldn’t be opened because there is no such file."));
    // Gives a late import time to show up before the draft is checked.
    spinFor(50);
    EXPECT_TRUE(s.draftID().isNull());
}

TEST_F(WorkspaceHooks, ADropWhileBusyIsRefused) {
    attachUsb();
    showWorkspace();
    ASSERT_TRUE(h.usb->startRecording(h.file("movie.mp4")));
    const QString a = h.png(QStringLiteral("outside-a.png"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    // The question whether a drop would be welcome and the drop itself are tested apart, as both
    // must refuse. The refusal is silent, so the info stays empty.
    EXPECT_FALSE(w->acceptsDrop(&data, nullptr));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(a)}));
    spinFor(50);
    EXPECT_TRUE(s.draftID().isNull());
    EXPECT_TRUE(s.info().isEmpty());
}

TEST_F(WorkspaceHooks, ADragFromThisAppIsRefused) {
    showWorkspace();
    const QString a = h.png(QStringLiteral("outside-a.png"));
    // A widget as source marks the drag as coming from inside the app; a null source stands for
    // another program.
    QWidget card;
    EXPECT_FALSE(drop({QUrl::fromLocalFile(a)}, &card));
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    EXPECT_FALSE(w->acceptsDrop(&text, nullptr));
    spinFor(50);
    EXPECT_TRUE(s.draftID().isNull());
}

TEST_F(WorkspaceHooks, TheImporterOffersPicturesAndMoviesAndClearsItsFlag) {
    showWorkspace();
    s.setShowImport(true);
    QPointer<QFileDialog> importer = w->importer();
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->fileMode(), QFileDialog::ExistingFiles);
    const QString filter = importer->nameFilters().join(u' ');
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.mp4"}) EXPECT_TRUE(filter.contains(pattern));
    const QString a = h.png(QStringLiteral("outside-a.png"));
    // Stands in for the user's choice. The flag is clear once the dialog has closed, while the
    // import carries on and makes the draft afterwards.
    emit importer->urlsSelected({QUrl::fromLocalFile(a)});
    static_cast<QDialog*>(importer.data())->reject();
    EXPECT_FALSE(s.showImport());
    ASSERT_TRUE(waitUntil([&] { return !s.draftID().isNull(); }));
}

TEST_F(WorkspaceHooks, TheEmptyStageFadesInAndTheCaptureStageComesInAtOnce) {
    // Takes the place of the fixture's animator, so that animations stay under way until they are
    // run on by hand.
    test::SteppedAnimator moving(false);
    h.motion->reduce = false;
    showWorkspace();
    s.setPage(Page::editor);
    ASSERT_EQ(w->stageMode(), StageMode::empty);
    EXPECT_TRUE(qobject_cast<OriginalUnavailableView*>(w->stage()));
    EXPECT_GT(w->stageHost()->animatingCount(), 0) << "it fades in";

    // Lets the fade finish first, so that it can't be mistaken for an animation of the capture
    // stage.
    moving.run(1);
    attachUsb();
    s.setPage(Page::home);
    ASSERT_EQ(w->stageMode(), StageMode::live);
    EXPECT_TRUE(w->stage()->isVisible()) << "no animation for the capture stage";
}

TEST_F(WorkspaceHooks, ThePillComesAtOnceAndTheWorkspaceSpringsBack) {
    test::SteppedAnimator moving(false);
    showWorkspace();
    s.setPage(Page::pill);
    ASSERT_EQ(w->vesselMode(), VesselMode::pill);
    // The pill sits inside a container, and that container is what the host shows.
    EXPECT_EQ(w->vessel(), w->pill()->parentWidget());
    EXPECT_EQ(w->vesselHost()->animatingCount(), 0) << "nothing animates to the pill";
    s.setPage(Page::home);
    ASSERT_EQ(w->vesselMode(), VesselMode::workspace);
    EXPECT_GT(w->vesselHost()->animatingCount(), 0);
    moving.run(2);
    EXPECT_EQ(w->vesselHost()->animatingCount(), 0);
}

TEST_F(WorkspaceHooks, ItsContextMenuIsTheTrayMenu) {
    showWorkspace();
    QList<QPoint> asked;
    w->setContextMenu([&](const QPoint& at) { asked << at; });
    // The first point is relative to the widget, the second is on the screen. The menu needs the
    // screen position, so (510, 620) must arrive.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 20), QPoint(510, 620));
    QCoreApplication::sendEvent(w.get(), &event);
    EXPECT_EQ(asked, QList<QPoint>{QPoint(510, 620)});
}

// The island at launch shows and paints without waiting for a store still reading its manifest.
TEST(WorkspaceLaunch, TheFirstPictureReadsNothingOfAStoreStillOpening) {
    TempFolder root;
    const QString captures = root.file(QStringLiteral("Captures"));
    Thought draft;
    draft.bucket = ThoughtBucket::draft;
    draft.files = {QStringLiteral("a.png")};
    // Written before the harness exists, so the store really has a manifest to read when it starts
    // to open.
    root.write(QStringLiteral("Captures/Shelf.json"), encodeManifest({draft}));
    StudioHarness h(nullptr, captures, false, nullptr, false, nullptr, nullptr, true);
    h.studio->show();
    Workspace w(*h.studio);
    w.resize(Workspace::initialLayout(*h.studio).size.toSize());
    w.show();
    // Forces a full paint into a pixmap, which is thrown away. If showing, painting or the events
    // after it waited for the store, it would be open at the end.
    w.grab();
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.shelf().isOpen());
}
