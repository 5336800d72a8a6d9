#include "workspace/FooterRow.h"
#include "workspace/IslandScene.h"
#include "workspace/NoteField.h"
#include "workspace/SpringBottomBar.h"

#include "kit/AnimatedValue.h"
#include "kit/GlassActionButton.h"
#include "kit/WidgetTransition.h"
#include "support/CarriedWidget.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The island on the editor page of a draft screenshot, animating on the test's clock.
struct EditorScene {
    explicit EditorScene(bool reduce) : scene(reduce) {
        const QUuid id =
            h().shelf().add(h().png(QStringLiteral("a.png"), {600, 400}), std::nullopt, ThoughtBucket::draft);
        h().studio->open(id, true, 0);
        scene.render();
        scene.animator.run(2);
    }
    StudioHarness& h() { return scene.h; }
    SpringBottomBar* bar() { return scene.find<SpringBottomBar>(); }

    test::IslandScene scene;
};

}  // namespace

// The note row comes in as a control is revealed, 8 points low and at 0.9 of its size about its bottom, on the
// writing spring, while the footer gives way at once; it goes rising 8 points and shrinking about its centre on
// its own quick ease-out, and the footer is back at once. The field takes keys from the start and none on its way
// out. With reduced motion both land at once.
TEST(SpringBottomBar, TheNoteRowRevealsOnTheWritingSpring) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        EditorScene s(reduce);
        SpringBottomBar* bar = s.bar();
        ASSERT_TRUE(bar);
        ASSERT_FALSE(test::putAway(*bar->footer()));

        s.h().studio->setWriting(true);
        QPointer<QWidget> row = bar->noteRow();
        ASSERT_TRUE(row && bar->noteField());
        EXPECT_TRUE(test::putAway(*bar->footer())) << "the footer gives way at once";
        EXPECT_TRUE(bar->noteField()->isEnabled());
        AnimatedValue writing(0, nullptr, s.scene.animator.animator());
        writing.animateTo(1, SpringBottomBar::kWritingSpring);
        if (!reduce) {
            s.scene.animator.run(3 / 60.0);
            const double p = WidgetTransition::of(row)->presence();
            EXPECT_GT(p, 0);
            EXPECT_LT(p, 1);
            EXPECT_NEAR(p, writing.value(), 1e-9) << "the writing spring";
            test::expectCarriedAt(*row, p, 0.9, test::bottomMiddle(*row), 8);
            test::IslandScene::save(s.scene.renderAsIs(), QStringLiteral("bar-note-arriving"));
        }
        s.scene.animator.run(2);
        test::expectInPlace(*row);

        s.h().studio->setWriting(false);
        EXPECT_FALSE(bar->noteRow());
        EXPECT_FALSE(bar->noteField());
        EXPECT_FALSE(test::putAway(*bar->footer())) << "the footer is back at once";
        AnimatedValue leaving(1, nullptr, s.scene.animator.animator());
        leaving.animateTo(0, Animation::easeOut(0.09));
        if (!reduce) {
            ASSERT_TRUE(row && !test::putAway(*row)) << "on its way out";
            EXPECT_TRUE(row->testAttribute(Qt::WA_TransparentForMouseEvents));
            EXPECT_FALSE(row->findChild<NoteField*>()->hasFocus());
            EXPECT_EQ(row->findChild<NoteField*>()->focusPolicy(), Qt::NoFocus) << "no keys on its way out";
            s.scene.animator.run(3 / 60.0);
            const double p = WidgetTransition::of(row)->presence();
            EXPECT_GT(p, 0);
            EXPECT_LT(p, 1);
            EXPECT_NEAR(p, leaving.value(), 1e-9) << "its own ease-out";
            test::expectCarriedAt(*row, p, 0.9, test::middle(*row), -8);
            test::IslandScene::save(s.scene.renderAsIs(), QStringLiteral("bar-note-leaving"));
            s.scene.animator.run(0.09);
        }
        EXPECT_TRUE(!row || test::putAway(*row)) << "gone within 0.09 s";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(row);
    }
}

// Holding Shift over the editor's copy button turns it into the save button: the glyph and the keycap it gains
// move the button's width on the copy modifier's spring, and letting go moves it back the same way; with reduced
// motion at once.
TEST(SpringBottomBar, TheCopyModifierMovesThePrimaryActionOnItsSpring) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        EditorScene s(reduce);
        FooterRow* footer = s.bar()->footer();
        const auto primary = [&]() -> GlassActionButton* {
            const auto& elements = footer->content().elements;
            for (int i = 0; i < elements.size(); ++i)
                if (elements[i].kind == FooterElement::Kind::primaryAction)
                    return qobject_cast<GlassActionButton*>(footer->elementWidgets()[i]);
            return nullptr;
        };
        GlassActionButton* button = primary();
        ASSERT_TRUE(button);
        for (const CopyModifier modifier : {CopyModifier::shift, CopyModifier::none}) {
            SCOPED_TRACE(modifier == CopyModifier::shift ? "shift down" : "shift up");
            const double before = button->displayedWidth();
            s.h().studio->setCopyModifier(modifier);
            ASSERT_EQ(primary(), button) << "the same button, changed in place";
            EXPECT_EQ(button->title(), modifier == CopyModifier::shift ? QStringLiteral("Save to Shelf")
                                                                       : s.h().studio->copyButtonLabel());
            const double after = button->idealWidth();
            ASSERT_GT(std::abs(after - before), 4);
            AnimatedValue width(before, nullptr, s.scene.animator.animator());
            width.animateTo(after, SpringBottomBar::kCopyModifierSpring);
            if (!reduce) {
                s.scene.animator.run(3 / 60.0);
                EXPECT_NEAR(button->displayedWidth(), width.value(), 1e-6) << "the copy modifier's spring";
                EXPECT_NE(button->displayedWidth(), after);
                if (modifier == CopyModifier::shift)
                    test::IslandScene::save(s.scene.renderAsIs(), QStringLiteral("bar-shift-preview"));
            }
            s.scene.animator.run(2);
            EXPECT_NEAR(button->displayedWidth(), after, 1e-6);
        }
    }
}
