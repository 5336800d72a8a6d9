/*
 * Drives the general settings pane with real widgets and simulated keys, and checks what arrives
 * at the studio, the settings and the harness's hot key installer. Recording is a state of the
 * pane: while it is on, a chord pressed in another window is taken before that window sees it and
 * handed to the studio, which either installs it or leaves an issue for the pane to show. The copy
 * switches work both ways, writing preferences and following changes made elsewhere. The login
 * tests use an autostart item that writes real files under a temporary folder.
 */
#include "settings/GeneralSettingsPane.h"

#include "platform/XdgAutostartLoginItem.h"
#include "settings/CopyShortcutPreview.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsText.h"
#include "settings/SettingsToggleRow.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutRecorderButton.h"
#include "studio/StudioHarness.h"
#include "support/TempFolder.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// A window that keeps every key press that reaches it, but for the modifier keys themselves.
class KeyTarget : public QWidget {
public:
    KeyTarget() { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        static const QList<int> modifiers{Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Control, Qt::Key_Meta};
        // QTest sends a press of the modifier itself before a modified key, so without this filter
        // Shift+K would leave two entries in the list instead of one.
        if (!modifiers.contains(event->key())) keys << event->key();
    }
};

class GeneralSettingsPaneTest : public ::testing::Test {
protected:
    // The pane is built from this harness's studio, so the harness has to stay declared above it:
    // members are constructed in order and destroyed in reverse, which keeps the studio alive for
    // the whole life of the pane.
    StudioHarness h;
    GeneralSettingsPane pane{*h.studio};
    KeyTarget target;

    void SetUp() override {
        pane.show();
        target.show();
        target.setFocus();
    }
    // The description is optional; a label without one reads as an empty string, so a comparison
    // fails plainly instead of reading an empty optional.
    QString hint() const { return pane.shortcutLabel()->description().value_or(QString()); }
};

}  // namespace

TEST(GeneralSettingsPaneReset, ShowsForAnyOtherChordOrAnIssue) {
    // The three middle cases each change one part of the chord, first the label, then the key
    // code, then the modifiers, so matching on the key alone is not enough to hide Reset. The last
    // case keeps the default chord and shows Reset because of the issue text.
    const struct {
        Chord chord;
        const char* issue;
        bool shows;
    } cases[] = {
        {Chord::defaultChord(), "", false},
        {Chord{49, 0x800, QStringLiteral("Option Space")}, "", true},
        {Chord{40, 0x800, QStringLiteral("⌥Space")}, "", true},
        {Chord{49, 0x900, QStringLiteral("⌥Space")}, "", true},
        {Chord::defaultChord(), "Alt+Space is in use. Choose another shortcut.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralSettingsPane::showsReset(c.chord, QString::fromUtf8(c.issue)), c.shows)
            << c.chord.label.toStdString() << c.issue;
}

TEST_F(GeneralSettingsPaneTest, RecordsAChordPressedInAnyWindow) {
    EXPECT_EQ(pane.recorderButton()->label(), QStringLiteral("Alt+Space"));
    EXPECT_EQ(pane.recorderButton()->toolTip(), QStringLiteral("Record a new shortcut"));
    EXPECT_EQ(hint(), QStringLiteral("Use this shortcut from any app."));
    EXPECT_TRUE(pane.resetButton()->isHidden());

    pane.recorderButton()->click();
    ASSERT_TRUE(pane.recordingShortcut());
    EXPECT_EQ(pane.recorderButton()->label(), QStringLiteral("Press shortcut…"));
    EXPECT_EQ(hint(), QStringLiteral("Press Esc to cancel."));

    // Keys that make no chord reach the app and recording goes on.
    QTest::keyClick(&target, Qt::Key_A);
    QTest::keyClick(&target, Qt::Key_K, Qt::ShiftModifier);
    QTest::keyClick(&target, Qt::Key_F5);
    EXPECT_EQ(target.keys, (QList<int>{Qt::Key_A, Qt::Key_K, Qt::Key_F5}));
    EXPECT_TRUE(pane.recordingShortcut());

    QTest::keyClick(&target, Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(pane.recordingShortcut());
    // Still the three keys from before: the K that completed the chord was consumed by the
    // recorder and did not reach the window.
    EXPECT_EQ(target.keys.size(), 3);
    // The chord stores the label with the Mac symbol, while the button shows the same chord as
    // Alt+K.
    const Chord chord{40, Chord::kOption, QStringLiteral("⌥K")};
    EXPECT_EQ(h.studio->chord(), chord);
    EXPECT_EQ(h.hotKeys->installed, (QPair<unsigned, unsigned>{40, Chord::kOption}));
    EXPECT_EQ(pane.recorderButton()->label(), QStringLiteral("Alt+K"));
    EXPECT_EQ(hint(), QStringLiteral("Use this shortcut from any app."));
    EXPECT_FALSE(pane.resetButton()->isHidden());
}

TEST_F(GeneralSettingsPaneTest, EscapeAndTheButtonEndRecordingWithoutAChange) {
    pane.toggleShortcutRecorder();
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_FALSE(pane.recordingShortcut());
    // Escape is consumed as well, so cancelling a recording does not also act on the window that
    // has the focus.
    EXPECT_TRUE(target.keys.isEmpty());
    EXPECT_EQ(h.studio->chord(), Chord::defaultChord());

    // The second click ends what the first one started. The Alt+K after it is then an ordinary key
    // press: the window gets it, and no install is attempted.
    pane.recorderButton()->click();
    pane.recorderButton()->click();
    EXPECT_FALSE(pane.recordingShortcut());
    QTest::keyClick(&target, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(target.keys, QList<int>{Qt::Key_K});
    EXPECT_EQ(h.studio->chord(), Chord::defaultChord());
    EXPECT_TRUE(h.hotKeys->attempts.isEmpty());
}

TEST_F(GeneralSettingsPaneTest, ARefusedChordShowsTheIssueAndResetBringsBackTheDefault) {
    // The installer turns the chord down, so the studio keeps its old one. Recording ends all the
    // same, and the user learns of the refusal from the issue text.
    h.hotKeys->refuse = true;
    pane.toggleShortcutRecorder();
    QTest::keyClick(&target, Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(pane.recordingShortcut());
    EXPECT_EQ(h.studio->chord(), Chord::defaultChord());
    EXPECT_FALSE(pane.shortcutIssue()->isHidden());
    EXPECT_EQ(pane.shortcutIssue()->text(), QStringLiteral("Alt+K is in use. Choose another shortcut."));
    EXPECT_EQ(pane.shortcutIssue()->tone(), SettingsText::Tone::amber);
    // The chord is still the default here; Reset shows because there is an issue.
    EXPECT_FALSE(pane.resetButton()->isHidden());

    // Reset while recording ends it and installs ⌥Space.
    h.hotKeys->refuse = false;
    pane.toggleShortcutRecorder();
    static_cast<QAbstractButton*>(pane.resetButton())->click();
    EXPECT_FALSE(pane.recordingShortcut());
    // Reset goes to the installer even though the studio's chord was already the default, and once
    // that succeeds the issue and the button disappear together.
    EXPECT_EQ(h.hotKeys->installed, (QPair<unsigned, unsigned>{49, Chord::kOption}));
    EXPECT_TRUE(pane.shortcutIssue()->isHidden());
    EXPECT_TRUE(pane.resetButton()->isHidden());
}

TEST_F(GeneralSettingsPaneTest, HidingThePaneStopsRecording) {
    pane.toggleShortcutRecorder();
    pane.hide();
    EXPECT_FALSE(pane.recordingShortcut());
    // A pane that went on recording while hidden would swallow this chord before the target saw
    // it.
    QTest::keyClick(&target, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(target.keys, QList<int>{Qt::Key_K});
}

TEST_F(GeneralSettingsPaneTest, CopyingSwitchesAreBoundToThePreferences) {
    // Both lists follow the order of copyRows(), and the clicks below rely on it: index 0 is the
    // agent details, 1 the pill and 3 the plain text notes.
    const QStringList titles{"Include agent details", "Show the draggable pill", "Return focus to previous app",
                             "Copy text notes as plain text"};
    const QStringList descriptions{"Add close-ups, mark locations and timestamps to marked captures.",
                                   "Keep your capture within reach for 5 seconds after copying or saving.",
                                   "Paste straight away with Ctrl+V.", "Turn off to attach notes as .txt files."};
    // Stops the test if the number of rows changes, since the loop indexes the rows and both lists
    // up to 3.
    ASSERT_EQ(pane.copyRows().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pane.copyRows()[i]->label()->title(), titles[i]);
        EXPECT_EQ(pane.copyRows()[i]->label()->description(), descriptions[i]);
        EXPECT_EQ(pane.copyRows()[i]->toggle()->accessibleName(), titles[i]);
        EXPECT_TRUE(pane.copyRows()[i]->isOn());
    }
    // Option is up (QTest leaves the app's modifier state as its last simulated key had it).
    pane.preview()->setOptionDown(false);
    pane.copyRows()[1]->toggle()->click();
    EXPECT_FALSE(h.settings->showCopiedPill());
    pane.copyRows()[0]->toggle()->click();
    EXPECT_FALSE(h.settings->includeAgentDetails());
    EXPECT_EQ(pane.preview()->texts().title, QStringLiteral("Copy Without Details"));

    // A change made elsewhere shows too.
    h.settings->setCopyNoteAsPlainText(false);
    EXPECT_FALSE(pane.copyRows()[3]->isOn());
    h.settings->setIncludeAgentDetails(true);
    EXPECT_TRUE(pane.copyRows()[0]->isOn());
    EXPECT_EQ(pane.preview()->texts().title, QStringLiteral("Copy for Agent"));
}

namespace {

// The login switch against a real autostart folder in a temporary home.
class LoginSwitchTest : public ::testing::Test {
protected:
    // The order matters: the login item takes its folder from the temporary home, and the harness
    // is given a pointer to the login item. Moving one above what it depends on would use it
    // before it is constructed.
    TempFolder home;
    XdgAutostartLoginItem login{home.file(QStringLiteral("config/autostart")), QStringLiteral("/usr/bin/glimmet")};
    StudioHarness h{nullptr, {}, false, nullptr, false, &login};
    QString entry() const { return home.file(QStringLiteral("config/autostart/dev.kestrow.glimmet.desktop")); }
};

}  // namespace

TEST_F(LoginSwitchTest, WritesAndRemovesTheAutostartEntry) {
    GeneralSettingsPane pane(*h.studio);
    pane.show();
    EXPECT_FALSE(pane.loginRow()->isOn());
    EXPECT_EQ(pane.loginRow()->toggle()->accessibleName(), QStringLiteral("Open at login"));
    EXPECT_TRUE(pane.loginIssue()->isHidden());

    pane.loginRow()->toggle()->click();
    EXPECT_TRUE(QFileInfo::exists(entry()));
    EXPECT_TRUE(pane.loginRow()->isOn());
    EXPECT_TRUE(home.read(QStringLiteral("config/autostart/dev.kestrow.glimmet.desktop")).contains("/usr/bin/glimmet"));

    pane.loginRow()->toggle()->click();
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_FALSE(pane.loginRow()->isOn());
}

TEST_F(LoginSwitchTest, ReadsTheStateEachTimeThePaneShows) {
    GeneralSettingsPane pane(*h.studio);
    pane.show();
    EXPECT_FALSE(pane.loginRow()->isOn());
    pane.hide();
    // Registers the app directly, while the pane is hidden. The second show() has to ask the login
    // item again, or the switch would keep the off state it read the first time.
    ASSERT_TRUE(login.registerApp());
    pane.show();
    EXPECT_TRUE(pane.loginRow()->isOn());
}

TEST_F(LoginSwitchTest, ARefusedChangeSpringsBackAndShowsWhy) {
    // A file where the autostart folder should be.
    home.write(QStringLiteral("config/autostart"), "not a folder");
    GeneralSettingsPane pane(*h.studio);
    pane.show();
    pane.loginRow()->toggle()->click();
    EXPECT_FALSE(pane.loginRow()->isOn());
    EXPECT_FALSE(pane.loginIssue()->isHidden());
    // The fixed beginning is compared and the reason after it left open. The apostrophe is the
    // typographic one, so a straight one would fail here.
    EXPECT_TRUE(pane.loginIssue()->text().startsWith(QStringLiteral("Couldn’t update Login Item: ")))
        << pane.loginIssue()->text().toStdString();
    EXPECT_EQ(pane.loginIssue()->tone(), SettingsText::Tone::secondary);
}

// ⌘ is Ctrl and ⌃ the Super key, as everywhere in the app; the chord keeps the original key code.
TEST_F(GeneralSettingsPaneTest, CtrlRecordsCommandAndSuperRecordsControl) {
    // Modifiers combine as bits in one mask: Ctrl with Shift gives 0x300 and Super with Alt gives
    // 0x1800. The key code stays 40 whichever are held.
    const struct {
        Qt::KeyboardModifiers held;
        Chord chord;
    } cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, Chord{40, 0x300, QStringLiteral("⇧⌘K")}},
        {Qt::MetaModifier | Qt::AltModifier, Chord{40, 0x1800, QStringLiteral("⌃⌥K")}},
    };
    for (const auto& c : cases) {
        pane.toggleShortcutRecorder();
        QTest::keyClick(&target, Qt::Key_K, c.held);
        EXPECT_FALSE(pane.recordingShortcut());
        EXPECT_EQ(h.studio->chord(), c.chord);
    }
    // KeyTarget drops the modifier presses, so only a K could turn up here, and the recorder
    // consumed it both times.
    EXPECT_TRUE(target.keys.isEmpty());
}
