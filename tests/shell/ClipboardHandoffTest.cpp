/*
 * Checks the clipboard from the outside: a shelf copies one capture and its note through
 * QtPasteboard, and a separate xclip process then reads them back as a file URL and as text. It
 * needs an X display and xclip on the path.
 */
#include "sharing/ShareShelf.h"
#include "shell/QtPasteboard.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// What another app reads off the clipboard, asked while our event loop serves the selection.
QString pasteElsewhere(const QString& target) {
    // This process owns the selection and must answer xclip's request, so the wait has to keep
    // events running; a blocking waitForFinished() would leave both sides waiting for each other.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", target});
    EXPECT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

}  // namespace

TEST(ClipboardHandoff, AnotherAppPastesTheExportCopiesAndTheNotes) {
    TempFolder folder;
    ShareShelf shelf(folder.path());
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(folder.file(QStringLiteral("a.png")));
    const QUuid id = shelf.add(folder.file(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
    // The outer spaces are there to be trimmed: " Fix this " is pasted as "Fix this".
    shelf.editNote(id, QStringLiteral(" Fix this "));
    QtPasteboard pasteboard;

    ASSERT_TRUE(shelf.copyFiles({id}, pasteboard, true).ok());
    const QString copy = *shelf.handoff({id}, false)->begin();
    EXPECT_EQ(pasteElsewhere(QStringLiteral("text/uri-list")).trimmed(), QUrl::fromLocalFile(copy).toString());
    EXPECT_EQ(pasteElsewhere(QStringLiteral("UTF8_STRING")), QStringLiteral("Fix this"));
    EXPECT_TRUE(copy.contains(QStringLiteral("/Shared/")));
}
