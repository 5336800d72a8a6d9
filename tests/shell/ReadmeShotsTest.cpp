/*
 * Renders the island and the Settings view off screen and writes each as a small PNG, failing when
 * a file is missing, empty or too large. The island is drawn by hand onto a tinted rounded shape
 * and then framed in grey, while Settings renders straight into an opaque image. Both pictures go
 * through saveSmall, which picks the folder, reduces the colours and returns the size on disk that
 * the test checks.
 */
#include "shell/GlimmetSettingsView.h"

#include "kit/KitFont.h"
#include "support/SettingsPalettes.h"
#include "workspace/IslandScene.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

// The README's pictures of the island and of Settings, rendered from the real views at 1x. They land in the
// build folder, or in GLIMMET_README_SHOTS (the repository's docs/ folder) when that is set.
namespace {

QString shotsFolder() {
    const QString asked = qEnvironmentVariable("GLIMMET_README_SHOTS");
    const QString folder = asked.isEmpty() ? QStringLiteral(GLIMMET_BINARY_DIR "/readme-shots") : asked;
    QDir().mkpath(folder);
    return folder;
}

// Saved as a palette PNG, which keeps a flat interface picture small.
qint64 saveSmall(const QImage& image, const QString& name) {
    const QString path = shotsFolder() + u'/' + name;
    // RGB32 drops the alpha channel before the step down to at most 256 colours. The dither flags
    // keep flat areas solid, which compresses better, and quality 0 asks the PNG writer for its
    // strongest compression.
    image.convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
        .save(path, "PNG", 0);
    // The size is read back from disk, and a file that does not exist counts as 0, so the caller's
    // check for more than 0 bytes catches it.
    return QFileInfo(path).size();
}

}  // namespace

TEST(ReadmeShots, IslandAndSettings) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    constexpr qint64 kMost = 150 * 1024;
    {
        test::IslandScene scene;
        Workspace& workspace = *scene.workspace;
        workspace.resize(workspace.layout().size.toSize());
        workspace.show();
        QImage island(workspace.size(), QImage::Format_ARGB32_Premultiplied);
        island.fill(Qt::transparent);
        {
            // The inner block ends this painter before the workspace renders into the same image,
            // because a paint device takes only one active painter at a time.
            QPainter painter(&island);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(test::kShellTint);
            painter.drawRoundedRect(QRectF(island.rect()), 28, 28);
        }
        // DrawChildren without DrawWindowBackground leaves the tint painted above in place instead
        // of filling over it.
        workspace.render(&island, {}, {}, QWidget::DrawChildren);
        // 32 pixels more each way, with the island drawn at (16, 16), leaves an even margin of 16
        // on all four sides.
        QImage shot(island.size() + QSize(32, 32), QImage::Format_RGB32);
        shot.fill(QColor(236, 236, 236));
        QPainter(&shot).drawImage(16, 16, island);
        const qint64 bytes = saveSmall(shot, QStringLiteral("island.png"));
        EXPECT_GT(bytes, 0);
        EXPECT_LT(bytes, kMost);
    }
    {
        StudioHarness h;
        GlimmetSettingsView view(*h.studio, SettingsSection::storage, {});
        view.setPalette(settingsTestPalette(SettingsScheme::light));
        view.setAutoFillBackground(true);
        view.resize(820, 620);
        view.show();
        spinFor(400);
        QImage shot(view.size(), QImage::Format_RGB32);
        view.render(&shot);
        const qint64 bytes = saveSmall(shot, QStringLiteral("settings.png"));
        EXPECT_GT(bytes, 0);
        EXPECT_LT(bytes, kMost);
    }
}
