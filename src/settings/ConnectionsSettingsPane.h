#pragma once

#include "settings/SettingsForm.h"

class QComboBox;
class QPushButton;

namespace glimmet {

class SettingsGroup;
class SettingsRowLabel;
class SettingsStatusBadge;
class SettingsToggleRow;
class Studio;

// The three ways to reach a device: USB capture, the companion over Wi-Fi and the device tool. Every text
// follows the sources as they change; the device-tool group exists only while the tool is available.
class ConnectionsSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    static inline const QString kForgetTitle = QStringLiteral("Forget paired iPhone?");
    static inline const QString kForgetMessage =
        QStringLiteral("You can pair again anytime by scanning the QR code or entering the 4-character code.");
    static inline const QString kForgetButton = QStringLiteral("Forget iPhone");

    explicit ConnectionsSettingsPane(Studio& studio, QWidget* parent = nullptr);

    // "Forget iPhone…": asks first; the session ends and the pairing goes, and the receiver stays quiet.
    void askToForget();
    bool confirmForget() const { return m_confirmForget; }

    SettingsToggleRow* autoPreviewRow() const { return m_autoPreview; }
    SettingsRowLabel* usbLabel() const { return m_usbLabel; }
    SettingsStatusBadge* usbBadge() const { return m_usbBadge; }
    QWidget* cameraRow() const { return m_cameraRow; }
    QPushButton* cameraButton() const { return m_cameraButton; }
    SettingsRowLabel* companionLabel() const { return m_companionLabel; }
    SettingsStatusBadge* companionBadge() const { return m_companionBadge; }
    QWidget* savedPairingRow() const { return m_savedRow; }
    QPushButton* forgetButton() const { return m_forget; }
    SettingsGroup* devBoostGroup() const { return m_devBoostGroup; }
    QComboBox* devicePicker() const { return m_picker; }
    SettingsToggleRow* autoLaunchRow() const { return m_autoLaunch; }
    QPushButton* refreshButton() const { return m_refresh; }

private:
    void followUsb();
    void followPhone();
    void followDevBoost();

    Studio& m_studio;
    SettingsToggleRow* m_autoPreview;
    SettingsRowLabel* m_usbLabel;
    SettingsStatusBadge* m_usbBadge;
    QWidget* m_cameraRow;
    QPushButton* m_cameraButton;
    SettingsRowLabel* m_companionLabel;
    SettingsStatusBadge* m_companionBadge;
    QWidget* m_savedRow;
    QPushButton* m_forget;
    SettingsGroup* m_devBoostGroup;
    QComboBox* m_picker;
    SettingsToggleRow* m_autoLaunch;
    QPushButton* m_refresh;
    bool m_confirmForget = false;
};

}  // namespace glimmet
