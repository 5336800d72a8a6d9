/*
 * Keeps the preferences in memory and mirrors each change into the user defaults. The constructor
 * reads every stored value once; after that getters answer from the fields, and the setters update
 * the field, store the value and only then signal. The login item is handled apart: its state is
 * not cached here, only the message of the last failure.
 */
#include "store/AppSettings.h"

#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"

namespace glimmet {

AppSettings::AppSettings(UserDefaults& defaults, LoginItem& loginItem, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_loginItem(loginItem) {
    const QJsonValue stored = m_defaults.value(kRetentionKey);
    // A missing value, one that is no string, or an unknown string ends as sevenDays.
    if (stored.isString()) m_retention = retentionFromRawValue(stored.toString()).value_or(CaptureRetention::sevenDays);
    m_showCopiedPill = readFlag(kShowCopiedPillKey);
    m_refocusPreviousApp = readFlag(kRefocusPreviousAppKey);
    m_includeAgentDetails = readFlag(kIncludeAgentDetailsKey);
    m_copyNoteAsPlainText = readFlag(kCopyNoteAsPlainTextKey);
    m_autoPreviewUSB = readFlag(kAutoPreviewUSBKey);
}

// Only a Boolean, or a number that is exactly 0 or 1, turns a flag off; anything else leaves it on.
bool AppSettings::readFlag(const QString& key) const {
    const QJsonValue stored = m_defaults.value(key);
    if (stored.isBool()) return stored.toBool();
    if (stored.isDouble()) {
        const double number = stored.toDouble();
        if (number == 0.0) return false;
        if (number == 1.0) return true;
    }
    // A stored 2, 0.5 or the text "false" ends up here and reads as on.
    return true;
}

void AppSettings::setRetention(CaptureRetention retention) {
    const bool changed = retention != m_retention;
    m_retention = retention;
    // Written even when nothing changed, so choosing the default still records it as an explicit
    // choice.
    m_defaults.setValue(kRetentionKey, retentionRawValue(retention));
    if (changed) emit retentionChanged();
}

void AppSettings::assignFlag(bool& field, bool value, const QString& key, void (AppSettings::*changed)()) {
    const bool differs = field != value;
    field = value;
    m_defaults.setValue(key, value);
    // Emitted last, so a slot that reads the field or the defaults finds the new value in place.
    if (differs) emit(this->*changed)();
}

void AppSettings::setShowCopiedPill(bool on) {
    assignFlag(m_showCopiedPill, on, kShowCopiedPillKey, &AppSettings::showCopiedPillChanged);
}

void AppSettings::setRefocusPreviousApp(bool on) {
    assignFlag(m_refocusPreviousApp, on, kRefocusPreviousAppKey, &AppSettings::refocusPreviousAppChanged);
}

void AppSettings::setIncludeAgentDetails(bool on) {
    assignFlag(m_includeAgentDetails, on, kIncludeAgentDetailsKey, &AppSettings::includeAgentDetailsChanged);
}

void AppSettings::setCopyNoteAsPlainText(bool on) {
    assignFlag(m_copyNoteAsPlainText, on, kCopyNoteAsPlainTextKey, &AppSettings::copyNoteAsPlainTextChanged);
}

void AppSettings::setAutoPreviewUSB(bool on) {
    assignFlag(m_autoPreviewUSB, on, kAutoPreviewUSBKey, &AppSettings::autoPreviewUSBChanged);
}

void AppSettings::setLoginItemIssue(const QString& issue) {
    if (issue == m_loginItemIssue) return;
    m_loginItemIssue = issue;
    emit loginItemIssueChanged();
}

void AppSettings::setLaunchAtLogin(bool enabled) {
    // Clearing first means success leaves no old message behind, and the same refusal twice in a
    // row still signals again.
    setLoginItemIssue({});
    const Result<void> changed = enabled ? m_loginItem.registerApp() : m_loginItem.unregisterApp();
    if (!changed) setLoginItemIssue(kLoginItemIssuePrefix + changed.failure().message);
}

}  // namespace glimmet
