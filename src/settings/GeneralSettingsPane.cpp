/*
 * Builds a settings page of two groups and keeps it in step with the studio, the settings and the
 * shortcut recorder. Edits go out through callbacks given to the rows and the recorder; what the
 * page shows comes back through change signals that lead to followStudio(), followRecorder() or a
 * row's refresh(). The login switch is different: it shows a cached flag, read from the login item
 * when the pane is shown and after each change made here. Recording is stopped when the pane is
 * hidden or destroyed and when the shortcut is reset.
 */
#include "settings/GeneralSettingsPane.h"

#include "platform/LoginItem.h"
#include "platform/PlatformText.h"
#include "settings/CopyShortcutPreview.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "settings/SettingsToggleRow.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutRecorderButton.h"
#include "store/AppSettings.h"
#include "studio/Studio.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr int kRowPadding = 12;

const QString kRecordingHint = QStringLiteral("Press Esc to cancel.");
const QString kIdleHint = QStringLiteral("Use this shortcut from any app.");

}  // namespace

// The recorder's callback and the row callbacks hold the studio or its settings by reference, so
// both must outlive the pane. The label, button and issue texts are created without a parent and
// get one as they are added to the page.
GeneralSettingsPane::GeneralSettingsPane(Studio& studio, QWidget* parent)
    : SettingsForm(parent),
      m_studio(studio),
      m_recorder(new ShortcutRecorder([&studio](const Chord& chord) { studio.registerChord(chord); }, this)),
      m_shortcutLabel(new SettingsRowLabel(QStringLiteral("Show or hide Glimmet"), std::nullopt,
                                           SettingsStatusBadge::Tone::neutral, kIdleHint)),
      m_recorderButton(new ShortcutRecorderButton),
      m_shortcutIssue(new SettingsText({}, SettingsStyle::callout(), SettingsText::Tone::amber)),
      m_loginIssue(new SettingsText({}, SettingsStyle::callout(), SettingsText::Tone::secondary)) {
    AppSettings& settings = studio.settings();

    auto* activation = new SettingsGroup(QStringLiteral("Activation"), GlimmetGlyph::brandMark, kRowPadding);
    auto* shortcutRow = new QWidget;
    auto* shortcutLine = new QHBoxLayout(shortcutRow);
    shortcutLine->setContentsMargins(0, 0, 0, 0);
    shortcutLine->setSpacing(16);
    // The stretch of 1 gives the label all spare width and keeps the buttons at the trailing edge.
    shortcutLine->addWidget(m_shortcutLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* reset = smallSettingsButton(QStringLiteral("Reset"));
    m_reset = reset;
    buttons->addWidget(m_recorderButton, 0, Qt::AlignVCenter);
    buttons->addWidget(reset, 0, Qt::AlignVCenter);
    // Until this call the inner layout belongs to no widget; adding it is what makes both buttons
    // children of shortcutRow.
    shortcutLine->addLayout(buttons);
    activation->addRow(shortcutRow);
    m_shortcutIssue->setWrapping(true);
    activation->addRow(m_shortcutIssue);
    m_loginRow = new SettingsToggleRow(QStringLiteral("Open at login"), std::nullopt,
                                       {[this] { return m_launchAtLogin; },
                                        [this, &settings](bool on) {
                                            // The flag takes what the login item reports after the
                                            // write, not what was asked for: if on is requested
                                            // and the item stays disabled, m_launchAtLogin remains
                                            // false.
                                            settings.setLaunchAtLogin(on);
                                            m_launchAtLogin = settings.loginItem().isEnabled();
                                        }});
    activation->addRow(m_loginRow);
    m_loginIssue->setWrapping(true);
    activation->addRow(m_loginIssue);
    addItem(activation);

    auto* copying = new SettingsGroup(QStringLiteral("Copying & Saving"), GlimmetGlyph::shelf, kRowPadding);
    // One switch as data: its texts plus member pointers for the getter, setter and change signal,
    // so that a single loop can build and connect them.
    struct Flag {
        const char* title;
        const char* description;
        bool (AppSettings::*read)() const;
        void (AppSettings::*write)(bool);
        void (AppSettings::*changed)();
    };
    // The order is the order on screen, and the first entry also receives the copy preview below,
    // so agent details must stay first. The texts are read as UTF-8, which the ⌘ needs.
    static const Flag flags[] = {
        {"Include agent details", "Add close-ups, mark locations and timestamps to marked captures.",
         &AppSettings::includeAgentDetails, &AppSettings::setIncludeAgentDetails,
         &AppSettings::includeAgentDetailsChanged},
        {"Show the draggable pill", "Keep your capture within reach for 5 seconds after copying or saving.",
         &AppSettings::showCopiedPill, &AppSettings::setShowCopiedPill, &AppSettings::showCopiedPillChanged},
        {"Return focus to previous app", "Paste straight away with ⌘V.", &AppSettings::refocusPreviousApp,
         &AppSettings::setRefocusPreviousApp, &AppSettings::refocusPreviousAppChanged},
        {"Copy text notes as plain text", "Turn off to attach notes as .txt files.", &AppSettings::copyNoteAsPlainText,
         &AppSettings::setCopyNoteAsPlainText, &AppSettings::copyNoteAsPlainTextChanged},
    };
    for (const Flag& flag : flags) {
        // The member pointers are copied into the callbacks, since the loop's reference ends with
        // each turn.
        auto* row =
            new SettingsToggleRow(QString::fromUtf8(flag.title), platformText(QString::fromUtf8(flag.description)),
                                  {[&settings, read = flag.read] { return (settings.*read)(); },
                                   [&settings, write = flag.write](bool on) { (settings.*write)(on); }});
        // Brings the row up to date when the setting is changed from elsewhere.
        connect(&settings, flag.changed, row, &SettingsToggleRow::refresh);
        m_copyRows.append(row);
        // The row has just been appended, so a size of 1 means the first entry.
        if (m_copyRows.size() == 1) {
            // The preview belongs to the agent-details row.
            m_preview = new CopyShortcutPreview(settings.includeAgentDetails());
            // Row and preview share one container so that the group treats them as a single row.
            auto* stack = new QWidget;
            auto* column = new QVBoxLayout(stack);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(row);
            column->addWidget(m_preview);
            copying->addRow(stack);
        } else {
            copying->addRow(row);
        }
    }
    addItem(copying);

    connect(m_recorderButton, &QAbstractButton::clicked, this, &GeneralSettingsPane::toggleShortcutRecorder);
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // Recording ends before the default is registered, so the recorder is not left waiting for
        // keys over the chord just restored.
        stopShortcutRecorder();
        m_studio.registerChord(Chord::defaultChord());
    });
    connect(m_recorder, &ShortcutRecorder::recordingChanged, this, &GeneralSettingsPane::followRecorder);
    connect(&studio, &Studio::chordChanged, this, &GeneralSettingsPane::followStudio);
    connect(&studio, &Studio::shortcutIssueChanged, this, &GeneralSettingsPane::followStudio);
    connect(&settings, &AppSettings::loginItemIssueChanged, this, &GeneralSettingsPane::followStudio);
    connect(&settings, &AppSettings::includeAgentDetailsChanged, this,
            [this, &settings] { m_preview->setIncludeDetails(settings.includeAgentDetails()); });
    // The signals report later changes only, so the initial state is filled in by hand. Both calls
    // use widgets created above and must come after them.
    followStudio();
    followRecorder();
}

// The recorder is a child object, deleted by the base destructor after this body, so it can still
// be called here.
GeneralSettingsPane::~GeneralSettingsPane() { stopShortcutRecorder(); }

bool GeneralSettingsPane::showsReset(const Chord& chord, const QString& shortcutIssue) {
    return chord != Chord::defaultChord() || !shortcutIssue.isEmpty();
}

void GeneralSettingsPane::toggleShortcutRecorder() { m_recorder->toggle(); }

void GeneralSettingsPane::stopShortcutRecorder() { m_recorder->stop(); }

bool GeneralSettingsPane::recordingShortcut() const { return m_recorder->recording(); }

void GeneralSettingsPane::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    // Set the flag before refreshing: the row's reader returns m_launchAtLogin, not the live state
    // of the login item.
    m_launchAtLogin = m_studio.settings().loginItem().isEnabled();
    m_loginRow->refresh();
}

void GeneralSettingsPane::hideEvent(QHideEvent* event) {
    SettingsForm::hideEvent(event);
    stopShortcutRecorder();
}

// Rewrites everything from the current state, whichever signal called it, so no signal needs to
// say what changed. An empty issue hides its line: with the default chord and no issue, Reset and
// the amber text both disappear.
void GeneralSettingsPane::followStudio() {
    m_recorderButton->setChordLabel(m_studio.chord().shownLabel());
    m_reset->setVisible(showsReset(m_studio.chord(), m_studio.shortcutIssue()));
    m_shortcutIssue->setText(m_studio.shortcutIssue());
    m_shortcutIssue->setHidden(m_studio.shortcutIssue().isEmpty());
    const QString& loginIssue = m_studio.settings().loginItemIssue();
    m_loginIssue->setText(loginIssue);
    m_loginIssue->setHidden(loginIssue.isEmpty());
}

// Button and hint change together here, so they cannot disagree about whether a recording is
// running.
void GeneralSettingsPane::followRecorder() {
    const bool recording = m_recorder->recording();
    m_recorderButton->setRecording(recording);
    m_shortcutLabel->setDescription(recording ? kRecordingHint : kIdleHint);
}

}  // namespace glimmet
