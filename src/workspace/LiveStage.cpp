/*
 * Chooses what the live stage shows from the state of the USB source and keeps it in step with the
 * studio. Change signals from the workspace, the studio, both sources and the settings lead to
 * refresh(), which works out the case again, replaces the content widget only when the case
 * differs, and then passes the current source's values to the preview surface if there is one. The
 * preview loop is tied to the picture case and to the stage being visible, so showing, hiding and
 * case changes start or cancel it.
 */
#include "workspace/LiveStage.h"

#include "devices/preview/LivePreview.h"
#include "devices/wireless/PreviewLoop.h"
#include "editing/PreviewSurface.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "platform/PlatformText.h"
#include "store/AppSettings.h"
#include "store/Ink.h"
#include "studio/Studio.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QVBoxLayout>

namespace glimmet {

// The order of the tests decides. With USB in use, a denied permission wins even when auto-preview
// is off as well. Auto-preview off with nothing busy and no preview gives autoPreviewOff; the same
// inputs with busy set fall through to retryPreview. Without USB no test matches, so a wireless
// source gets the picture whatever the other inputs say.
LiveStageCase liveStageCase(const LiveStageInputs& in) {
    if (in.usingUSB && in.permissionDenied) return LiveStageCase::permissionDenied;
    if (in.usingUSB && !in.autoPreviewUSB && !in.busy && !in.previewing) return LiveStageCase::autoPreviewOff;
    if (in.usingUSB && !in.previewing) return LiveStageCase::retryPreview;
    return LiveStageCase::picture;
}

namespace {

// The braces fill LiveStageInputs by position, so the order must match the struct. Its fields are
// all bool, and a swapped pair would still compile.
LiveStageInputs readInputs(const Studio& studio) {
    const UsbScreens& usb = studio.usb();
    return {studio.usingUSB(), usb.permissionDenied(), studio.settings().autoPreviewUSB(), studio.busy(),
            usb.isPreviewing()};
}

// The stretch added here is half of the centring: the caller adds a second one after its widgets,
// and the two equal stretches share the spare height.
QVBoxLayout* centredStack(QWidget* owner, int spacing, int sides) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(sides, 0, sides, 0);
    layout->addStretch(1);
    return layout;
}

}  // namespace

LiveStage::LiveStage(Workspace& workspace, QWidget* parent) : QWidget(parent), m_workspace(workspace) {
    setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*this);
    Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &LiveStage::refresh);
    connect(&studio, &Studio::sourcesChanged, this, &LiveStage::refresh);
    connect(&studio, &Studio::liveTakeChanged, this, &LiveStage::refresh);
    connect(&studio, &Studio::liveTakeStateChanged, this, &LiveStage::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &LiveStage::refresh);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &LiveStage::refresh);
    connect(&studio.settings(), &AppSettings::autoPreviewUSBChanged, this, &LiveStage::refresh);
    // The pull loop follows the controller's choice of showing the wireless picture.
    if (LivePreview* wireless = studio.phone().preview())
        connect(wireless, &LivePreview::visibleChanged, this, [this] {
            // A hidden stage needs no restart here, because showEvent() starts the loop when it
            // appears.
            if (m_case == LiveStageCase::picture && isVisible()) restartLoop();
        });
    // Case and content are set before refresh(), which builds only when the case changes. Since
    // m_case starts as picture, a stage that begins with the picture would otherwise get no
    // content at all.
    m_case = liveStageCase(readInputs(studio));
    m_content = build();
    refresh();
}

// The destructor body runs before members and child widgets are destroyed, so the loop is
// cancelled while the stage is still whole.
LiveStage::~LiveStage() { stopLoop(); }

void LiveStage::refresh() {
    Studio& studio = m_workspace.studio();
    const LiveStageCase now = liveStageCase(readInputs(studio));
    if (now != m_case) {
        m_case = now;
        // The old surface is a child of this content and goes with it. m_surface is a QPointer and
        // becomes null by itself.
        delete m_content;
        m_content = build();
        // No layout manages the content, so its geometry is set by hand here and in resizeEvent().
        // A child made after its parent is on screen also stays hidden until show() is called.
        m_content->setGeometry(rect());
        m_content->show();
        // A change to the picture while the stage is hidden starts nothing; the next showEvent()
        // does that.
        if (m_case == LiveStageCase::picture && isVisible())
            restartLoop();
        else if (m_case != LiveStageCase::picture)
            stopLoop();
    }
    // The USB notices have no surface, so there is nothing further to update for them.
    if (!m_surface) return;
    const bool usb = studio.usingUSB();
    // A switch of live source that keeps the picture case shows the other source's picture.
    m_surface->setPreview(usb ? studio.usb().preview() : studio.phone().preview());
    const auto device = usb ? studio.usb().resolvedDevice() : std::nullopt;
    m_surface->setDeviceName(device ? device->name : QStringLiteral("iPhone"));
    m_surface->setDelay(usb ? studio.usb().previewDelay() : std::nullopt);
    m_surface->setRecording(studio.recording());
    // Stays empty unless a recording runs and a live take exists, so the first refresh after a
    // recording clears the old take. It is given the address of the take's ink, not a copy.
    std::optional<PreviewTake> take;
    if (studio.recording() && studio.liveTake())
        take = PreviewTake{studio.liveTake()->frozenFrame(), &studio.liveTake()->ink()};
    m_surface->setTake(take);
    // Either source counts, even the one whose picture is not shown.
    m_surface->setCapturing(studio.phone().capturingScreenshot() || studio.usb().isCapturingScreenshot());
}

// Depends on m_case being set already. The caller has to place and show the returned widget, and
// only the picture case leaves m_surface set.
QWidget* LiveStage::build() {
    Studio& studio = m_workspace.studio();
    auto* content = new QWidget(this);
    content->setAttribute(Qt::WA_TranslucentBackground);
    m_surface = nullptr;
    switch (m_case) {
        case LiveStageCase::permissionDenied: {
            auto* layout = centredStack(content, 12, 24);
            auto* icon = new GlimmetIcon(GlimmetGlyph::usb, 36);
            icon->setColor(GlimmetColor::amber());
            layout->addWidget(icon, 0, Qt::AlignHCenter);
            layout->addWidget(new StageText(QStringLiteral("Allow Camera Access for USB Screen"),
                                            KitFont::font(14.5, QFont::DemiBold), Qt::white));
            layout->addWidget(
                new StageText(platformText(QStringLiteral("macOS treats USB iPhone and iPad screens as camera "
                                                          "inputs. Glimmet never uses your Mac camera.")),
                              KitFont::font(10, QFont::Normal), secondaryTextColor()));
            auto* button =
                new GlassActionButton(QStringLiteral("Open Settings"), std::nullopt, std::nullopt, std::nullopt,
                                      GlassActionButton::Emphasis::prominent, true, false, std::nullopt);
            connect(button, &QAbstractButton::clicked, this,
                    [this] { m_workspace.studio().usb().openCameraPrivacySettings(); });
            layout->addWidget(button, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            break;
        }
        case LiveStageCase::autoPreviewOff:
        case LiveStageCase::retryPreview: {
            // Both ask the USB source to start its preview again.
            const bool off = m_case == LiveStageCase::autoPreviewOff;
            auto* layout = centredStack(content, 12, 0);
            if (off)
                layout->addWidget(new StageText(QStringLiteral("USB auto-preview is off"),
                                                KitFont::font(13, QFont::DemiBold), Qt::white));
            auto* button =
                new GlassActionButton(off ? QStringLiteral("Start Preview") : QStringLiteral("Retry Preview"),
                                      off ? GlimmetGlyph::play : GlimmetGlyph::reset, std::nullopt, std::nullopt,
                                      GlassActionButton::Emphasis::regular, true, false, std::nullopt);
            // The click does not swap the content. That happens once a change signal brings
            // refresh() and the USB source reports that it is previewing.
            connect(button, &QAbstractButton::clicked, this,
                    [this] { m_workspace.studio().usb().setPreviewActive(true); });
            layout->addWidget(button, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            break;
        }
        case LiveStageCase::picture: {
            auto* layout = new QVBoxLayout(content);
            layout->setContentsMargins(16, 0, 16, 0);
            LivePreview* preview = studio.usingUSB() ? studio.usb().preview() : studio.phone().preview();
            // These are starting values only: after either call of build(), refresh() goes on to
            // the surface's setters.
            m_surface = new PreviewSurface(preview, QStringLiteral("iPhone"), std::nullopt, false, std::nullopt, false);
            layout->addWidget(m_surface);
            break;
        }
    }
    return content;
}

void LiveStage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_case == LiveStageCase::picture) restartLoop();
}

void LiveStage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopLoop();
}

void LiveStage::resizeEvent(QResizeEvent*) {
    if (m_content) m_content->setGeometry(rect());
}

void LiveStage::restartLoop() {
    // The old loop ends before a new one is requested, so the stage holds one at most.
    stopLoop();
    m_loop = m_workspace.studio().phone().runPreview(this);
}

// Can be called repeatedly: deleting the loop clears the QPointer, so the destructor finds null
// after a hideEvent().
void LiveStage::stopLoop() {
    if (m_loop) {
        m_loop->cancel();
        delete m_loop;
    }
}

}  // namespace glimmet
