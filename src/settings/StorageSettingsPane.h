#pragma once

#include "platform/Alerts.h"
#include "settings/SettingsForm.h"
#include "settings/StorageToast.h"
#include "store/CleanupResult.h"
#include "store/StorageSummary.h"

#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTimer;

namespace glimmet {

class GlassActionButton;
class SettingsGroup;
class StorageChart;
class Studio;

// How much room the Captures folder takes, the retention cleanup, and clearing it. Every operation is
// measured before and after and ends in a toast.
class StorageSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    // Opens a folder on the desktop; false when it could not.
    using OpenFolder = std::function<bool(const QString& folder)>;

    StorageSettingsPane(Studio& studio, OpenFolder openFolder, QWidget* parent = nullptr);
    ~StorageSettingsPane() override;

    // Measures, runs the action on the main thread, measures again, then shows the outcome. The operation
    // finishes even when the pane goes meanwhile; only its results are dropped.
    void perform(bool retentionChanged, std::function<CleanupResult()> action);

    void cleanUpNow();
    void chooseRetention(int index);
    void askToClearShared();
    void askToClearAll();
    void openCapturesFolder();

    const StorageSummary& summary() const { return m_summary; }
    bool loading() const { return m_loading; }
    const std::optional<StorageToast>& toast() const { return m_toast; }
    // Whether each clear has anything to clear.
    static bool canClearShared(const StorageSummary& summary);
    static bool canClearAll(const StorageSummary& summary);

    StorageChart* chart() const { return m_chart; }
    GlassActionButton* cleanUpButton() const { return m_cleanUp; }
    QComboBox* retentionPicker() const { return m_retention; }
    SettingsGroup* deleteGroup() const { return m_delete; }
    QPushButton* clearSharedButton() const { return m_clearShared; }
    QPushButton* clearAllButton() const { return m_clearAll; }
    StorageToastView* toastView() const { return m_toastView; }

signals:
    void toastChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void askToClear(bool& asking, const AlertRequest& question, CleanupResult (Studio::*clear)());
    void measured(const StorageSummary& summary);
    void showToast(StorageToast toast);
    void hideToast();
    void placeToast();
    void follow();

    Studio& m_studio;
    OpenFolder m_openFolder;
    StorageSummary m_summary;
    bool m_loading = true;
    std::optional<StorageToast> m_toast;
    StorageChart* m_chart;
    GlassActionButton* m_cleanUp;
    QComboBox* m_retention;
    SettingsGroup* m_delete;
    QPushButton* m_clearShared;
    QPushButton* m_clearAll;
    QPointer<StorageToastView> m_toastView;
    QTimer* m_toastTimer;
    bool m_confirmClearShared = false;
    bool m_confirmClearAll = false;
};

}  // namespace glimmet
