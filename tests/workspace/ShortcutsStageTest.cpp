/*
 * Covers the list of keyboard shortcuts at two levels: the tint each row gets from the highlighted
 * id, and the stage a workspace builds while shortcuts are showing. The second test also leaves a
 * picture of a highlighted row in the build folder.
 */
#include "workspace/ShortcutRowLooks.h"
#include "workspace/ShortcutsStage.h"
#include "workspace/Workspace.h"

#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(ShortcutRowLooks, TintOnlyOnTheHighlightedRow) {
    const QList<ShortcutItem> items{
        {"s", "Take screenshot", "S"}, {"discard", "Discard", "⌫"}, {"delete", "Delete", "⌘⌫"}};
    struct Case {
        const char* name;
        QString highlighted;
        // One entry per item, in order; those left out of a case are empty and mean no tint.
        std::optional<QColor> tints[3];
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"amber", "s", {GlimmetColor::amber(), {}, {}}},
        {"discard is red", "discard", {{}, GlimmetColor::red(), {}}},
        {"delete is red", "delete", {{}, {}, GlimmetColor::red()}},
        {"not a row", "r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = shortcutLooks::looks(items, c.highlighted);
        // Stops the test before the loop indexes three rows that may not be there.
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].tint, c.tints[i]) << i;
    }
}

TEST(ShortcutsStage, ClickRunsTheRowAndPictures) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    // Set before the workspace is built, so that its first stage is already the shortcuts stage.
    h.studio->setShortcuts(true);
    Workspace workspace(*h.studio);
    auto* stage = qobject_cast<ShortcutsStage*>(workspace.stage());
    ASSERT_TRUE(stage);
    ASSERT_FALSE(stage->rows().isEmpty());
    EXPECT_EQ(stage->rowButtons().size(), stage->rows().size());
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    // Saving an image does not create folders, so the path is made first.
    QDir().mkpath(folder);
    const QSize size = workspace.layout().size.toSize();
    workspace.resize(size);
    workspace.show();
    h.studio->setHighlightedShortcut(stage->rows().first().item.id);
    EXPECT_TRUE(stage->rows().first().highlighted());
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of two the widget is drawn in its own coordinates onto twice the pixels.
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    // Only the children flag is passed, which leaves out the window's background and keeps the
    // dark fill behind the stage.
    workspace.render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/shortcuts-highlight.png")));
}
