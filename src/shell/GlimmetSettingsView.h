#pragma once

#include "settings/StorageSettingsPane.h"
#include "shell/SettingsSection.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QVariantAnimation;

namespace glimmet {

class AboutGlimmetCard;
class Studio;

// The settings window's content: the sections in a sidebar above the about card, and the selected
// section's pane beside them. A new selection builds its pane afresh; the old one goes at once, and unless
// motion is reduced the new one fades in rising 8 points while a picture of the old one fades out sinking.
class GlimmetSettingsView : public QWidget {
    Q_OBJECT
public:
    GlimmetSettingsView(Studio& studio, SettingsSection section, StorageSettingsPane::OpenFolder openFolder,
                        QWidget* parent = nullptr);

    SettingsSection selection() const { return m_selection; }
    void select(SettingsSection section);
    QWidget* pane() const { return m_pane; }
    QListWidget* sidebar() const { return m_sidebar; }
    AboutGlimmetCard* aboutCard() const { return m_about; }
    // The selected section's title over its pane.
    QLabel* title() const { return m_title; }
    // True while a pane swap is still moving.
    bool transitioning() const;

    static constexpr double kTransitionSeconds = 0.18;
    static constexpr int kTransitionRise = 8;

signals:
    void privacyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePane(SettingsSection section);
    void placePanes(double progress);

    Studio& m_studio;
    StorageSettingsPane::OpenFolder m_openFolder;
    SettingsSection m_selection;
    QListWidget* m_sidebar;
    AboutGlimmetCard* m_about;
    QLabel* m_title;
    QWidget* m_detail;
    QWidget* m_pane = nullptr;
    QPointer<QWidget> m_leaving;
    QVariantAnimation* m_transition;
};

}  // namespace glimmet
