#pragma once

#include "store/CaptureRetention.h"

#include <QObject>
#include <QString>

namespace glimmet {

class LoginItem;
class UserDefaults;

// The user's preferences about captures and copying, read once from the user defaults and written
// through on every assignment. Confined to the main thread; readers elsewhere get values as arguments.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimmet::CaptureRetention retention READ retention WRITE setRetention NOTIFY retentionChanged)
    Q_PROPERTY(bool showCopiedPill READ showCopiedPill WRITE setShowCopiedPill NOTIFY showCopiedPillChanged)
    Q_PROPERTY(
        bool refocusPreviousApp READ refocusPreviousApp WRITE setRefocusPreviousApp NOTIFY refocusPreviousAppChanged)
    Q_PROPERTY(bool includeAgentDetails READ includeAgentDetails WRITE setIncludeAgentDetails NOTIFY
                   includeAgentDetailsChanged)
    Q_PROPERTY(bool copyNoteAsPlainText READ copyNoteAsPlainText WRITE setCopyNoteAsPlainText NOTIFY
                   copyNoteAsPlainTextChanged)
    Q_PROPERTY(bool autoPreviewUSB READ autoPreviewUSB WRITE setAutoPreviewUSB NOTIFY autoPreviewUSBChanged)
    Q_PROPERTY(QString loginItemIssue READ loginItemIssue WRITE setLoginItemIssue NOTIFY loginItemIssueChanged)

public:
    static inline const QString kRetentionKey = QStringLiteral("Glimmet.CaptureRetention");
    static inline const QString kShowCopiedPillKey = QStringLiteral("Glimmet.ShowCopiedPill");
    static inline const QString kRefocusPreviousAppKey = QStringLiteral("Glimmet.RefocusPreviousApp");
    static inline const QString kIncludeAgentDetailsKey = QStringLiteral("Glimmet.IncludeAgentDetails");
    static inline const QString kCopyNoteAsPlainTextKey = QStringLiteral("Glimmet.CopyNoteAsPlainText");
    static inline const QString kAutoPreviewUSBKey = QStringLiteral("Glimmet.AutoPreviewUSB");
    static inline const QString kLoginItemIssuePrefix = QStringLiteral("Couldn’t update Login Item: ");

    // Both must outlive the settings.
    AppSettings(UserDefaults& defaults, LoginItem& loginItem, QObject* parent = nullptr);

    UserDefaults& defaults() const { return m_defaults; }
    // Where the login item's state lives; the settings pane reads it back after every change.
    const LoginItem& loginItem() const { return m_loginItem; }

    CaptureRetention retention() const { return m_retention; }
    void setRetention(CaptureRetention retention);
    bool showCopiedPill() const { return m_showCopiedPill; }
    void setShowCopiedPill(bool on);
    bool refocusPreviousApp() const { return m_refocusPreviousApp; }
    void setRefocusPreviousApp(bool on);
    bool includeAgentDetails() const { return m_includeAgentDetails; }
    void setIncludeAgentDetails(bool on);
    bool copyNoteAsPlainText() const { return m_copyNoteAsPlainText; }
    void setCopyNoteAsPlainText(bool on);
    bool autoPreviewUSB() const { return m_autoPreviewUSB; }
    void setAutoPreviewUSB(bool on);

    // Empty when the last change of the login item worked; never stored.
    const QString& loginItemIssue() const { return m_loginItemIssue; }
    void setLoginItemIssue(const QString& issue);

    // Makes the app open at login, or stops it; a refusal lands in `loginItemIssue`.
    void setLaunchAtLogin(bool enabled);

signals:
    void retentionChanged();
    void showCopiedPillChanged();
    void refocusPreviousAppChanged();
    void includeAgentDetailsChanged();
    void copyNoteAsPlainTextChanged();
    void autoPreviewUSBChanged();
    void loginItemIssueChanged();

private:
    bool readFlag(const QString& key) const;
    void assignFlag(bool& field, bool value, const QString& key, void (AppSettings::*changed)());

    UserDefaults& m_defaults;
    LoginItem& m_loginItem;
    CaptureRetention m_retention = CaptureRetention::sevenDays;
    bool m_showCopiedPill = true;
    bool m_refocusPreviousApp = true;
    bool m_includeAgentDetails = true;
    bool m_copyNoteAsPlainText = true;
    bool m_autoPreviewUSB = true;
    QString m_loginItemIssue;
};

}  // namespace glimmet
