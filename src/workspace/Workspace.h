#pragma once

#include "platform/Clock.h"
#include "platform/IslandLayout.h"
#include "studio/ForgetPairing.h"
#include "workspace/WorkspaceModes.h"
#include "workspace/WorkspaceState.h"

#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class Studio;
class TransitionHost;

// The island's root view. It owns no model state: on every change of the controller it derives the
// vessel, the content stage and the footer, shows the pieces those modes select (WorkspacePieces), reports
// the island's geometry to the controller, and runs the hooks the rest of the island relies on: the
// delayed screenshot progress, the one-time narration hint, the page and phase reactions, the
// forget-pairing confirmation, the file importer and the drop target. Main thread only.
class Workspace : public QWidget {
    Q_OBJECT
public:
    using VesselMode = glimmet::VesselMode;
    using StageMode = glimmet::StageMode;
    using FooterMode = glimmet::FooterMode;

    static inline const QString kNarrationHintKey = QStringLiteral("shownNarrationHint");
    static inline const QString kNarrationHint = QStringLiteral("Click to point · Drag to draw");
    static inline const QString kForgetTitle = QStringLiteral("Forget this pairing?");
    static inline const QString kForgetMessage =
        QStringLiteral("Scan the new code on iPhone to reconnect. Your shelf stays here.");
    static inline const QString kForgetButton = QStringLiteral("Forget iPhone");
    static inline const QString kForgetFailed = kForgetPairingFailed;
    static constexpr double kScreenshotProgressDelay = 0.18;

    explicit Workspace(Studio& studio, QWidget* parent = nullptr);
    ~Workspace() override;

    // The layout the workspace reports first, for a host that sizes itself before the view exists.
    static IslandLayout initialLayout(const Studio& studio);

    Studio& studio() const { return m_studio; }
    bool reduceMotion() const { return m_reduceMotion; }
    // The context menu of the island, for desktops without a tray.
    void setContextMenu(std::function<void(const QPoint& globalPos)> showMenu) { m_showMenu = std::move(showMenu); }

    WorkspaceState state() const;
    bool takingScreenshot() const { return workspaceModes::takingScreenshot(state()); }
    std::optional<QSizeF> mediaSize() const { return workspaceModes::mediaSize(state()); }
    VesselMode vesselMode() const { return workspaceModes::vesselMode(state()); }
    StageMode stageMode() const { return workspaceModes::stageMode(state()); }
    FooterMode footerMode() const { return workspaceModes::footerMode(state()); }
    IslandLayout layout() const;
    bool showScreenshotProgress() const { return m_showScreenshotProgress; }
    QSizeF lastMediaSize() const { return m_lastMediaSize; }
    bool shownNarrationHint() const;

    // The pieces on show; the stage and vessel change with their modes.
    QWidget* vessel() const;
    QWidget* stage() const;
    QWidget* header() const { return m_header; }
    QWidget* bottomBar() const { return m_bottomBar; }
    // The pill is made the first time the island turns into it; nullptr until then.
    QWidget* pill() const { return m_pill; }
    TransitionHost* vesselHost() const { return m_vesselHost; }
    // The stage with its header, and the bottom bar's band: what a screenshot under way keeps clicks from.
    QWidget* stageArea() const { return m_stageArea; }
    QWidget* bottomBand() const { return m_bottomBand; }
    TransitionHost* stageHost() const { return m_stageHost; }

    // Asks whether to forget the remembered pairing (the More options menu's "Forget iPhone…"). Nothing
    // while a capture is under way: ending the session now would lose what is arriving.
    void askToForget();
    bool confirmForget() const { return m_confirmForget; }
    QFileDialog* importer() const { return m_importer; }

    // The drop target: file URLs from outside the app, refused while busy or narrating. `source` is the
    // drag's source object when the drag started in this app. A taken drop is imported in the background.
    bool acceptsDrop(const QMimeData* data, const QObject* source) const;
    bool drop(const QMimeData* data, const QObject* source);

signals:
    // The modes or anything the pieces show may have changed.
    void changed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void updateVessel(VesselMode mode);
    void updateStage(StageMode mode);
    void updateInput(const WorkspaceState& s);
    void screenshotProgressHook(bool taking);
    void narrationHintHook();
    void pageHook();
    void phaseHook();
    void forget();
    void showImporter();
    void importDropped(const QList<QUrl>& urls);

    Studio& m_studio;
    bool m_reduceMotion;
    std::function<void(const QPoint&)> m_showMenu;

    TransitionHost* m_vesselHost;
    QWidget* m_workspaceVessel;
    QWidget* m_pillVessel = nullptr;
    TransitionHost* m_stageHost;
    QWidget* m_stageArea;
    QWidget* m_bottomBand;
    QWidget* m_header;
    QWidget* m_bottomBar;
    QWidget* m_banners;
    QWidget* m_pill = nullptr;
    QPointer<QFileDialog> m_importer;

    std::optional<VesselMode> m_vesselMode;
    std::optional<StageMode> m_stageMode;
    bool m_confirmForget = false;
    bool m_showScreenshotProgress = false;
    QSizeF m_lastMediaSize{0, 0};
    std::unique_ptr<ScheduledCall> m_screenshotProgressTask;
    bool m_wasTakingScreenshot = false;
    bool m_displayed = false;
    std::optional<IslandLayout> m_reportedLayout;
    bool m_wasSpeaking = false;
    Page m_lastPage;
    WirelessPhase m_lastPhase;
    bool m_refreshing = false;
    bool m_dirty = false;
    bool m_hintShownHere = false;
};

}  // namespace glimmet
