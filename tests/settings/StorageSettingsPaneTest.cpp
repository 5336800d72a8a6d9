/*
 * Checks the storage pane and the toasts it reports with. Opening the pane starts a measurement,
 * and its controls stay off until that ends; an operation such as clearing sets it loading again
 * and then compares storage before and after to choose a toast. The fixture replaces the folder
 * opener and answers alerts by hand, so both outcomes can be tried. Toast lifetimes run in real
 * time, while the last test steps the animations itself.
 */
#include "settings/StorageSettingsPane.h"

#include "kit/GlassActionButton.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLinkButton.h"
#include "settings/StorageChart.h"
#include "settings/StorageToast.h"
#include "kit/AnimatedValue.h"
#include "kit/WidgetTransition.h"
#include "studio/StudioHarness.h"
#include "support/CarriedWidget.h"
#include "support/KeptPicture.h"
#include "support/SteppedAnimator.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(StorageToast, TheFirstRuleThatAppliesSpeaks) {
    // The small summary holds 1000 bytes and the large one 6000, so going from large to small
    // frees 5 KB.
    StorageSummary small;
    small.cacheBytes = 1000;
    StorageSummary large;
    large.shelfBytes = 5000;
    large.cacheBytes = 1000;
    StorageSummary cached;
    cached.cacheCount = 2;
    // The cases follow the order of the rules. Failure beats the 5 KB freed and the 3 items
    // removed, freed bytes come next, a removal beats the retention message, and the cached files
    // are mentioned when none of these apply.
    const struct {
        const char* name;
        StorageSummary before, after;
        CleanupResult result;
        bool retention;
        const char* message;
        bool failed;
    } cases[] = {
        {"failure wins", large, small, {3, true}, false, "Couldn’t finish cleanup. Check the Captures folder.", true},
        {"freed without removing", large, small, {0, false}, false, "Freed 5 KB", false},
        {"grew, removed", small, large, {1, false}, true, "Cleanup complete", false},
        {"grew, retention", small, large, {0, false}, true, "Updated Shared retention", false},
        {"cache kept", {}, cached, {0, false}, false, "Recent files and active renders were kept", false},
        {"nothing", {}, {}, {0, false}, false, "No cached renders or expired files", false},
    };
    for (const auto& c : cases) {
        const StorageToast toast = storageToastFor(c.before, c.after, c.result, c.retention);
        EXPECT_EQ(toast.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(toast.failed, c.failed) << c.name;
        EXPECT_EQ(toast.lifetimeMs(), c.failed ? 5000 : 3000) << c.name;
    }
    // Two toasts with equal contents still differ by id, which is how a repeated message can be
    // told from the one already showing.
    EXPECT_NE(storageToastFor({}, {}, {}, false).id, storageToastFor({}, {}, {}, false).id);
}

// The capsule casts a soft shadow 4 points down: darkest just below the capsule, fading out before the
// toast's edge, and the same at either pixel density.
TEST(StorageToast, TheCapsuleCastsASoftShadowBelowIt) {
    StorageToast toast;
    toast.message = QStringLiteral("Freed 1 MB");
    for (const qreal ratio : {1.0, 2.0}) {
        QWidget back;
        back.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        back.setPalette(palette);
        // The view belongs to its parent, so it goes away with back at the end of each pass.
        auto* view = new StorageToastView(toast, &back);
        view->resize(view->sizeHint());
        back.resize(view->size());
        // The image has size times ratio pixels, and greyAt scales its point in the same way, so
        // the positions below are in points at both densities.
        QImage image(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        back.render(&image);
        const auto greyAt = [&](qreal x, qreal y) { return qGray(image.pixel(int(x * ratio), int(y * ratio))); };
        const qreal bottom = view->height() - 9 - 4;  // the capsule's bottom edge
        const qreal middle = view->width() / 2.0;
        // On the white background a grey of 255 means no shadow at all. The limit of 250 at the
        // edges leaves room for a trace of it, but a shadow cut off by the toast's edge would be
        // darker.
        EXPECT_LT(greyAt(middle, bottom + 2), 240) << ratio;
        EXPECT_LT(greyAt(middle, bottom + 2), greyAt(middle, bottom + 8)) << ratio;
        EXPECT_GE(greyAt(middle, view->height() - 0.5), 250) << ratio;
        EXPECT_GE(greyAt(0.5, 1), 250) << ratio;
    }
}

TEST(StorageSettingsPane, ClearingNeedsSomethingToClear) {
    StorageSummary shelfOnly;
    shelfOnly.shelfCount = 1;
    shelfOnly.shelfBytes = 10;
    StorageSummary draftOnly;
    draftOnly.draftCount = 1;
    StorageSummary cacheOnly;
    cacheOnly.cacheCount = 1;
    StorageSummary trashFiles;
    trashFiles.trashFiles = 1;
    // Shelf and draft thoughts count for clearing everything but not for clearing shared storage.
    // The draft, cache and trash cases set a count and no bytes, so a count alone must be enough
    // to enable a button.
    const struct {
        const char* name;
        StorageSummary summary;
        bool shared, all;
    } cases[] = {
        {"empty", {}, false, false},
        {"shelf only", shelfOnly, false, true},
        {"draft only", draftOnly, false, true},
        {"cache", cacheOnly, true, true},
        {"trash files", trashFiles, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StorageSettingsPane::canClearShared(c.summary), c.shared) << c.name;
        EXPECT_EQ(StorageSettingsPane::canClearAll(c.summary), c.all) << c.name;
    }
}

namespace {

// One day in seconds, the unit in which the shelf's clock is moved.
constexpr double kDay = 86400;

// The harness stands before the pane so that it is destroyed after it; the pane works on the
// harness's studio.
class StoragePaneTest : public ::testing::Test {
protected:
    StudioHarness h;
    std::unique_ptr<StorageSettingsPane> pane;
    QStringList opened;
    // What the fake folder opener answers; a test sets it to false to make opening fail.
    bool opens = true;
    // Gives each picture a file name of its own.
    int counter = 0;

    // Adds a new picture as a draft, then moves it to the wanted bucket as if that had happened
    // daysAgo days back. A draft is not moved, so daysAgo has no effect on it.
    QUuid thought(ThoughtBucket bucket, double daysAgo = 0) {
        const QString name = QStringLiteral("c%1.png").arg(++counter);
        const QUuid id = h.shelf().add(h.png(name, {300, 300}), std::nullopt, ThoughtBucket::draft);
        if (bucket != ThoughtBucket::draft) h.shelf().move({id}, bucket, h.shelf().now().plus(-daysAgo * kDay));
        return id;
    }
    // Builds the pane with an opener that notes the folder and returns opens, so no file manager
    // starts. It returns without waiting for the measurement; call settle for that.
    void open() {
        pane = std::make_unique<StorageSettingsPane>(*h.studio, [this](const QString& folder) {
            opened << folder;
            return opens;
        });
        pane->resize(620, 900);
        pane->show();
    }
    // A failed assertion here ends this helper and not the calling test, which then carries on
    // with a pane that is still loading.
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return !pane->loading(); }));
    }
    // Empty when there is no toast, so a comparison fails cleanly instead of following a null.
    QString toastText() const { return pane->toast() ? pane->toast()->message : QString(); }
};

}  // namespace

TEST_F(StoragePaneTest, WaitsForTheFirstMeasurementWithItsControlsOff) {
    thought(ThoughtBucket::shelf);
    open();
    // No settle yet: these checks must see the pane before its first measurement arrives.
    EXPECT_TRUE(pane->loading());
    EXPECT_EQ(pane->chart()->summary(), StorageSummary{});
    EXPECT_TRUE(pane->cleanUpButton()->isLoading());
    EXPECT_FALSE(pane->cleanUpButton()->isEnabled());
    EXPECT_FALSE(pane->retentionPicker()->isEnabled());
    EXPECT_FALSE(pane->deleteGroup()->isEnabled());
    settle();
    EXPECT_EQ(pane->chart()->summary().shelfCount, 1);
    EXPECT_FALSE(pane->cleanUpButton()->isLoading());
    EXPECT_TRUE(pane->retentionPicker()->isEnabled());
    // Only Shelf thoughts: nothing shared to clear, but everything can go.
    EXPECT_FALSE(pane->clearSharedButton()->isEnabled());
    EXPECT_TRUE(pane->clearAllButton()->isEnabled());
}

TEST_F(StoragePaneTest, OnlyTheUsersRetentionChoicePurges) {
    h.settings->setRetention(CaptureRetention::forever);
    // Eight days is past the 7-day limit and within the 30-day one. Retention starts at forever,
    // so opening the pane leaves the thought alone.
    const QUuid old = thought(ThoughtBucket::shared, 8);
    open();
    settle();
    EXPECT_EQ(pane->retentionPicker()->currentText(), QStringLiteral("Forever"));
    // Following the setting moves the picker and purges nothing.
    h.settings->setRetention(CaptureRetention::sevenDays);
    EXPECT_EQ(pane->retentionPicker()->currentText(), QStringLiteral("7 Days"));
    // Gives an unwanted purge time to happen before the thought is looked up.
    spinFor(100);
    EXPECT_TRUE(h.shelf().item(old));

    // Qt emits activated for a choice made by the user and not when code changes the index, so
    // emitting it stands in for the user. Index 1 applies the 7 days that the setting already
    // holds, and this time the old thought goes.
    emit pane->retentionPicker()->activated(1);
    EXPECT_TRUE(pane->loading());
    settle();
    EXPECT_FALSE(h.shelf().item(old));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Freed "))) << toastText().toStdString();

    // Nothing is left to remove or free, so the toast falls through to the retention message.
    emit pane->retentionPicker()->activated(2);
    settle();
    EXPECT_EQ(h.settings->retention(), CaptureRetention::thirtyDays);
    EXPECT_EQ(toastText(), QStringLiteral("Updated Shared retention"));
}

TEST_F(StoragePaneTest, ClearingAsksFirstAndReportsWhatWasFreed) {
    const QUuid shelf = thought(ThoughtBucket::shelf);
    const QUuid shared = thought(ThoughtBucket::shared);
    open();
    settle();
    ASSERT_TRUE(pane->clearSharedButton()->isEnabled());
    QTest::mouseClick(pane->clearSharedButton(), Qt::LeftButton);
    ASSERT_EQ(h.alerts->asked.size(), 1);
    EXPECT_EQ(h.alerts->asked[0].title, QStringLiteral("Clear Shared, Trash & cache?"));
    // Answers the alert with its button 0, which must change nothing; button 1 below confirms. The
    // exchange empties pending before the call, so one alert cannot be answered twice.
    std::exchange(h.alerts->pending, {})(0);
    EXPECT_FALSE(pane->loading());
    EXPECT_TRUE(h.shelf().item(shared));

    QTest::mouseClick(pane->clearSharedButton(), Qt::LeftButton);
    std::exchange(h.alerts->pending, {})(1);
    settle();
    EXPECT_FALSE(h.shelf().item(shared));
    EXPECT_TRUE(h.shelf().item(shelf));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Freed "))) << toastText().toStdString();
    EXPECT_FALSE(pane->toast()->failed);
    // The shelf thought is still there, but it does not count for this button.
    EXPECT_FALSE(pane->clearSharedButton()->isEnabled());

    // The toast lets clicks through, and a newer one replaces it at once.
    ASSERT_TRUE(pane->toastView());
    EXPECT_TRUE(pane->toastView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QUuid first = pane->toast()->id;
    // Shared storage was just cleared, so this clean-up finds nothing and ends at the last rule,
    // with a toast that has a different id.
    QTest::mouseClick(pane->cleanUpButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(pane->toast()->id, first);
    EXPECT_EQ(pane->toastView()->toast().id, pane->toast()->id);
    EXPECT_EQ(toastText(), QStringLiteral("No cached renders or expired files"));
    // This toast is not a failure and lives 3 seconds; the wait leaves ample slack.
    ASSERT_TRUE(waitUntil([&] { return !pane->toast(); }, 10000));
    EXPECT_FALSE(pane->toastView());
}

TEST_F(StoragePaneTest, AClosedPaneStillFinishesItsOperation) {
    const QUuid shared = thought(ThoughtBucket::shared);
    open();
    settle();
    // The operation must not reach through the pane or the fixture's pane pointer, because the
    // pane is gone when it runs to its end. It holds the studio and a local flag, which both
    // outlast it.
    Studio* studio = h.studio.get();
    bool ran = false;
    pane->perform(false, [studio, &ran] {
        ran = true;
        return studio->clearSharedStorage();
    });
    // Destroys the pane with its operation under way. From here the outcome can be read from the
    // shelf alone.
    pane.reset();
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_FALSE(h.shelf().item(shared));
    // The second measurement lands on no pane.
    spinFor(300);
}

TEST_F(StoragePaneTest, AFolderThatWontOpenSaysSoWithoutMeasuring) {
    open();
    settle();
    opens = false;
    auto* const link = pane->findChild<SettingsLinkButton*>();
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{h.shelf().root()});
    // Read straight after the click, so the failure toast must appear without waiting for any
    // work.
    EXPECT_EQ(toastText(), QStringLiteral("Couldn’t open the Captures folder"));
    EXPECT_TRUE(pane->toast()->failed);
    EXPECT_FALSE(pane->loading());
}

// A toast comes up from 16 points below, grown from 0.94 about its bottom, on the island spring; a newer one takes
// its place the same way while the old one rises 10 points and shrinks to 0.97 about its top within 0.12 s, and
// one whose time is up leaves the same way. Under reduced motion each comes and goes at once.
TEST_F(StoragePaneTest, ToastsMorphInAndOutOnTheIslandSpring) {
    // The first pass steps through the movement; the second, with reduced motion, skips the steps
    // and expects each end state at once.
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        test::SteppedAnimator animator(reduce);
        open();
        settle();
        opens = false;
        auto* const link = pane->findChild<SettingsLinkButton*>();
        ASSERT_NE(link, nullptr);
        // Draws the child widgets without the pane's own background, over a dark fill and at
        // double density, and keeps the picture for looking at.
        const auto render = [&](const QString& name) {
            QImage image(pane->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(QColor(30, 30, 34));
            pane->render(&image, {}, {}, QWidget::DrawChildren);
            keepPicture(image, QStringLiteral("settings/renders"), name);
        };

        QTest::mouseClick(link, Qt::LeftButton);
        QPointer<StorageToastView> first = pane->toastView();
        ASSERT_TRUE(first);
        ASSERT_TRUE(WidgetTransition::of(first));
        // A reference value on the same stepped clock. It starts with the toast's own transition,
        // so the two can be compared to 1e-9 without writing the spring's numbers into the test.
        AnimatedValue arriving(0, nullptr, animator.animator());
        arriving.animateTo(1, Animation::island());
        if (!reduce) {
            // Three frames at 60 per second are 0.05 s, early enough to catch the toast between
            // absent and in place.
            animator.run(3 / 60.0);
            const double p = WidgetTransition::of(first)->presence();
            EXPECT_GT(p, 0);
            EXPECT_LT(p, 1);
            EXPECT_NEAR(p, arriving.value(), 1e-9) << "the island spring";
            test::expectCarriedAt(*first, p, 0.94, test::bottomMiddle(*first), 16);
            render(QStringLiteral("storage-toast-arriving"));
        }
        animator.run(2);
        test::expectInPlace(*first);

        // A second failure replaces it at once with a toast of its own.
        QTest::mouseClick(link, Qt::LeftButton);
        QPointer<StorageToastView> second = pane->toastView();
        ASSERT_TRUE(second);
        ASSERT_NE(second, first);
        EXPECT_EQ(second->toast().id, pane->toast()->id);
        // A second reference for the way out, running from 1 down to 0 with an ease-out of 0.12 s.
        AnimatedValue leaving(1, nullptr, animator.animator());
        leaving.animateTo(0, Animation::easeOut(0.12));
        if (!reduce) {
            // The pane already points to the second toast, so the old view is reached through the
            // QPointer, which turns null if the view is deleted.
            ASSERT_TRUE(first && first->isVisible()) << "the old toast on its way out";
            EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
            animator.run(3 / 60.0);
            const double p = WidgetTransition::of(first)->presence();
            EXPECT_GT(p, 0);
            EXPECT_LT(p, 1);
            EXPECT_NEAR(p, leaving.value(), 1e-9) << "its own ease-out";
            test::expectCarriedAt(*first, p, 0.97, test::topMiddle(*first), -10);
            test::expectCarriedAt(*second, WidgetTransition::of(second)->presence(), 0.94, test::bottomMiddle(*second),
                                  16);
            render(QStringLiteral("storage-toast-replaced"));
            // With the 0.05 s already run this makes 0.17 s, past the end of the 0.12 s way out.
            animator.run(0.12);
        }
        EXPECT_TRUE(!first || !first->isVisible()) << "gone within 0.12 s";
        // A widget released with deleteLater lives until its deferred delete event is handled.
        // Sending those events now lets the next line check that the old view is really deleted
        // and not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(first);
        animator.run(2);
        test::expectInPlace(*second);

        // Its time is up: it leaves the same way, and the pane has no toast.
        ASSERT_TRUE(waitUntil([&] { return !pane->toast(); }, 10000));
        EXPECT_FALSE(pane->toastView());
        if (!reduce) {
            // The pane has let go of its toast, yet the view must still be there to play its way
            // out.
            ASSERT_TRUE(second && second->isVisible());
            animator.run(3 / 60.0);
            test::expectCarriedAt(*second, WidgetTransition::of(second)->presence(), 0.97, test::topMiddle(*second),
                                  -10);
            animator.run(0.12);
        }
        EXPECT_TRUE(!second || !second->isVisible());
        // The pane has to go before the pass ends, because the animator is local to the loop and
        // the next pass opens a new pane.
        pane.reset();
    }
}
