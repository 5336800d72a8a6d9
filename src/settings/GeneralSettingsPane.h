/*
 * Declares a settings page that hands out its inner widgets through accessors and refreshes them
 * through two private follow methods, one for studio and settings, one for the recorder.
 */
#pragma once

#include "settings/SettingsForm.h"

namespace glimmet {

// Only pointers and references to these types appear below, so declarations are enough; code that
// uses what an accessor returns must include the type's own header.
class CopyShortcutPreview;
class SettingsRowLabel;
class SettingsText;
class SettingsToggleRow;
class ShortcutRecorder;
class ShortcutRecorderButton;
struct Chord;
class Studio;

// Opening at login, the show/hide shortcut (pressed into a recorder) and the copying preferences.
class GeneralSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit GeneralSettingsPane(Studio& studio, QWidget* parent = nullptr);
    ~GeneralSettingsPane() override;

    void toggleShortcutRecorder();
    void stopShortcutRecorder();
    bool recordingShortcut() const;

    // Reset shows for any chord other than the default (label included) and whenever there is an issue.
    static bool showsReset(const Chord& chord, const QString& shortcutIssue);

    // The accessors lend pointers without passing on ownership, so callers must not delete what
    // they get.
    ShortcutRecorder* recorder() const { return m_recorder; }
    ShortcutRecorderButton* recorderButton() const { return m_recorderButton; }
    QWidget* resetButton() const { return m_reset; }
    SettingsRowLabel* shortcutLabel() const { return m_shortcutLabel; }
    SettingsText* shortcutIssue() const { return m_shortcutIssue; }
    SettingsToggleRow* loginRow() const { return m_loginRow; }
    SettingsText* loginIssue() const { return m_loginIssue; }
    QList<SettingsToggleRow*> copyRows() const { return m_copyRows; }
    CopyShortcutPreview* preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followStudio();
    void followRecorder();

    // Held by reference, so the studio must live longer than the pane.
    Studio& m_studio;
    ShortcutRecorder* m_recorder;
    SettingsRowLabel* m_shortcutLabel;
    ShortcutRecorderButton* m_recorderButton;
    QWidget* m_reset;
    SettingsText* m_shortcutIssue;
    SettingsToggleRow* m_loginRow;
    SettingsText* m_loginIssue;
    QList<SettingsToggleRow*> m_copyRows;
    CopyShortcutPreview* m_preview;
    // Last known state of the login item, which the login row displays; false until the pane is
    // first shown.
    bool m_launchAtLogin = false;
};

}  // namespace glimmet
