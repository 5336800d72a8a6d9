/*
 * Runs the footer row through the controller states that scenes() arranges and checks its controls
 * from outside: by clicking them, by pressing the keys they name, and by asking the accessibility
 * layer about them. Elements and widgets are parallel lists matched by index, and a widget entry
 * may be null. The animator runs with reduced motion and is built before the first Scene in each
 * test.
 */
#include "workspace/FooterRow.h"
#include "workspace/NarrationChip.h"
#include "workspace/NoteField.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/TakeCircleButton.h"
#include "workspace/Workspace.h"

#include "FooterDescription.h"
#include "FooterScenes.h"
#include "kit/GlassActionButton.h"
#include "kit/KitFont.h"
#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;
using namespace glimmet::test;

// A click on each control that names a key changes the controller exactly as pressing that key does.
TEST(FooterRow, AClickDoesWhatItsKeyDoes) {
    test::SteppedAnimator animator(true);
    for (const SceneCase& c : scenes()) {
        SCOPED_TRACE(c.name);
        Scene probe(c.arrange);
        ASSERT_EQ(probe.workspace->footerMode(), c.mode);
        const FooterRow& row = probe.row();
        int checked = 0;
        for (int i = 0; i < row.content().elements.size(); ++i) {
            const FooterElement& e = row.content().elements[i];
            // The probe is only read from, never clicked, so the row and e stay valid while the
            // other scenes change.
            if (!row.elementWidgets()[i] || !e.button.enabled) continue;
            for (const QString& key : keysOf(e.button)) {
                if (c.other.contains(key)) continue;
                SCOPED_TRACE(test::describe(e).toStdString() + " / " + key.toStdString());
                // A fresh pair for each key: both start from the same arrangement, and no earlier
                // command can leak into the comparison.
                Scene clicked(c.arrange);
                Scene pressed(c.arrange);
                // Without this snapshot, a click and a key that both did nothing would compare
                // equal and pass.
                const QString before = clicked.observed->now();
                click(clicked.row().elementWidgets()[i]);
                pressed.h.studio->key(pressFor(key));
                if (!c.quiet.contains(key)) {
                    EXPECT_NE(clicked.observed->now(), before) << "the click does something";
                }
                EXPECT_EQ(clicked.observed->now(), pressed.observed->now());
                ++checked;
            }
        }
        // Fails a scene in which no enabled control names a key, which would otherwise pass
        // without a comparison.
        EXPECT_GT(checked, 0);
    }
}

TEST(FooterRow, ADisabledControlSendsNothing) {
    test::SteppedAnimator animator(true);
    Scene shelf([](StudioHarness& h) { h.studio->browse(Page::shelf); });
    QStringList sent;
    shelf.row().setDispatch([&](const FooterCommand& c) { sent << test::describeCommand(c); });
    // click() ignores null entries, and QAbstractButton::click() does nothing on a disabled
    // button.
    for (QWidget* widget : shelf.row().elementWidgets()) click(widget);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
}

// A screen reader hears what a pointer reads in the help bubble, as on the header's buttons, not only a bare key.
TEST(FooterRow, ButtonsDescribeThemselvesWithTheirHelp) {
    test::SteppedAnimator animator(true);
    for (const SceneCase& c : scenes()) {
        SCOPED_TRACE(c.name);
        Scene scene(c.arrange);
        const FooterRow& row = scene.row();
        for (int i = 0; i < row.content().elements.size(); ++i) {
            const FooterElement& e = row.content().elements[i];
            QWidget* widget = row.elementWidgets()[i];
            if (!widget || e.button.help.isEmpty()) continue;
            if (e.kind == FooterElement::Kind::narrationChip || e.kind == FooterElement::Kind::stackButton) continue;
            SCOPED_TRACE(test::describe(e).toStdString());
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->text(QAccessible::Description), e.button.help);
        }
    }
}
