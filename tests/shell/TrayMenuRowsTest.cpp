/*
 * Checks which rows the tray menu offers in each state, and which shortcuts and commands they
 * carry. The first test turns the rows into short texts and compares the whole menu, so a missing,
 * extra or misplaced row fails it. Head and tail are the same in each case and only the middle
 * changes with the state. The second test looks single rows up by title.
 */
#include "shell/TrayMenuRows.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The rows as text: titles, "-" for a divider, "(x)" for a disabled row.
QStringList describe(const QList<TrayMenuRow>& rows) {
    QStringList out;
    for (const TrayMenuRow& row : rows) {
        if (row.kind == TrayMenuRow::Kind::divider) {
            out << QStringLiteral("-");
        } else {
            // Dividers were handled above, so the brackets mark only real rows. A disabled Record
            // reads "(Record)".
            out << (row.enabled ? row.title : u'(' + row.title + u')');
        }
    }
    return out;
}

}  // namespace

TEST(TrayMenuRows, OffersWhatTheStateAllows) {
    const QStringList head{"Check for Updates…", "-", "Open Glimmet"};
    const QStringList tail{"-", "Quit Glimmet"};
    // The rows for a state with no capture under way. While recording, narrating, starting or
    // saving, one single row replaces them and the capture rows as well.
    const QStringList gallery{"Shelf", "Show in Folder", "Keyboard Shortcuts", "Settings…"};
    struct Case {
        const char* what;
        TrayMenuState state;
        QStringList middle;
    };
    TrayMenuState recording;
    // All three flags are set, as narration and busy can hold during a recording. The expected row
    // is Stop Recording, so recording must be tested before the other two.
    recording.recording = recording.busy = recording.narrating = true;
    TrayMenuState narrating;
    narrating.narrating = narrating.busy = true;
    TrayMenuState starting;
    // A live companion would otherwise add capture rows, so this also shows that being busy wins
    // over having a source.
    starting.busy = starting.startingCapture = starting.companionLive = true;
    TrayMenuState saving;
    // Busy without startingCapture reads as saving, and the USB source adds no rows meanwhile.
    saving.busy = saving.usingUSB = true;
    TrayMenuState companion;
    companion.companionLive = companion.sessionReady = true;
    TrayMenuState usb;
    usb.usingUSB = true;
    TrayMenuState lockedUsb = usb;
    // The delay disables Screenshot and Record but leaves them in the menu. It applies only while
    // USB is the source, which the delayed companion below confirms.
    lockedUsb.usbPreviewDelay = true;
    TrayMenuState usbWhileReady = lockedUsb;
    // Copied from the locked USB state, so it differs only in the ready session. That is what adds
    // End Session, and the capture rows stay disabled.
    usbWhileReady.sessionReady = true;
    TrayMenuState delayedCompanion = companion;
    delayedCompanion.usbPreviewDelay = true;

    const Case cases[] = {
        {"no live source", {}, gallery},
        {"recording", recording, {"Stop Recording"}},
        {"narrating", narrating, {"Finish Narration"}},
        {"companion starting a capture", starting, {"(Starting capture…)"}},
        {"saving a capture", saving, {"(Saving capture…)"}},
        {"companion ready", companion, QStringList{"Screenshot", "Record", "End Session"} + gallery},
        {"usb only: no session to end", usb, QStringList{"Screenshot", "Record"} + gallery},
        {"locked usb screen", lockedUsb, QStringList{"(Screenshot)", "(Record)"} + gallery},
        {"locked usb with a ready session", usbWhileReady,
         QStringList{"(Screenshot)", "(Record)", "End Session"} + gallery},
        {"a usb delay does not matter for the companion", delayedCompanion,
         QStringList{"Screenshot", "Record", "End Session"} + gallery},
    };
    // For USB without a delay this expects 3 head rows, 2 capture rows, 4 gallery rows and 2 tail
    // rows, 11 in all. The case's description is printed on failure to tell which state went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(describe(trayMenuRows(c.state)), head + c.middle + tail) << c.what;
}

TEST(TrayMenuRows, KeyEquivalentsAndCommands) {
    const QList<TrayMenuRow> rows = trayMenuRows({});
    // Returns a copy of the first row with the title, or a default row when there is none.
    auto find = [&](const QString& title) {
        for (const TrayMenuRow& row : rows) {
            if (row.title == title) return row;
        }
        return TrayMenuRow{};
    };
    EXPECT_EQ(find(QStringLiteral("Show in Folder")).shortcut, QStringLiteral("Ctrl+O"));
    EXPECT_EQ(find(QStringLiteral("Settings…")).shortcut, QStringLiteral("Ctrl+,"));
    EXPECT_EQ(find(QStringLiteral("Quit Glimmet")).shortcut, QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(find(QStringLiteral("Quit Glimmet")).command, TrayCommand::quit);
    EXPECT_EQ(find(QStringLiteral("Open Glimmet")).shortcut, QString());
    EXPECT_EQ(find(QStringLiteral("Check for Updates…")).command, TrayCommand::checkForUpdates);
}
