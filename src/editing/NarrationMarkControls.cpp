/*
 * Shows, hides and places the two mark buttons over the stage. Events, button clicks, the ink's
 * signal and a timer all lead to `refresh`, which asks `look` what should show, stacks the visible
 * buttons and limits the pointer area to them. Clicks go out through the host's command callbacks,
 * so the marks are not changed here directly.
 */
#include "editing/NarrationMarkControls.h"

#include "kit/GlimmetColor.h"
#include "kit/GlassIconButton.h"
#include "kit/GlassSurface.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "store/Ink.h"

#include <QPainter>
#include <QTimerEvent>

namespace glimmet {

namespace {

constexpr int kColumnWidth = 44;
constexpr int kTrailingInset = 11;
constexpr int kSpacing = 8;

}  // namespace

ClearMarksButton::ClearMarksButton(QWidget* parent) : GlassButtonBase({1, true, true}, parent) {
    KitAccessibility::manage(this);
    setAccessibleName(NarrationMarkControls::kClearLabel);
    setToolTip(NarrationMarkControls::kClearHelp);
    setText(QStringLiteral("Clear"));
}

void ClearMarksButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    GlassSurface::paint(painter, bounds, reviewButtonGlass(hoverProgress()), std::nullopt);
    painter.setFont(KitFont::font(11, QFont::DemiBold, this));
    painter.setPen(Qt::white);
    painter.drawText(bounds, Qt::AlignCenter, text());
}

NarrationMarkControls::NarrationMarkControls(TakeMarkCommands commands, Ink* ink, QSize media, QWidget* parent)
    : QWidget(parent),
      m_commands(std::move(commands)),
      m_ink(ink),
      m_media(media),
      m_undo(new GlassIconButton(kUndoTitle, GlimmetGlyph::reset, std::nullopt, std::nullopt, false, 34, 0, this)),
      m_clear(new ClearMarksButton(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_undo->setToolTip(kUndoHelp);
    // The stage is always dark: the glyph takes the dark scheme's foreground.
    useLightLabels(*m_undo);
    // Refreshes right after the command, so the buttons need not wait for the next tick.
    connect(m_undo, &QAbstractButton::clicked, this, [this] {
        if (m_commands.action) m_commands.action(QStringLiteral("z"));
        refresh();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (m_commands.action) m_commands.action(QStringLiteral("x"));
        refresh();
    });
    // Covers changes to the marks themselves; what changes with the clock alone is left to the
    // timer.
    if (m_ink) connect(m_ink, &Ink::marksChanged, this, &NarrationMarkControls::refresh);
    refresh();
}

void NarrationMarkControls::setMedia(QSize media) {
    m_media = media;
    refresh();
}

// A missing callback or a deleted ink counts as nothing to undo or clear. No value hides both
// buttons.
std::optional<MarkControlsLook> NarrationMarkControls::look() const {
    const bool canUndoTakeMark = m_commands.canUndoTakeMark && m_commands.canUndoTakeMark();
    return MarkControlsLook::of(size(), m_media, m_ink && !m_ink->marks().isEmpty(), canUndoTakeMark,
                                m_ink && m_ink->canUndo());
}

void NarrationMarkControls::refresh() {
    const std::optional<MarkControlsLook> shown = look();
    const bool undo = shown && shown->undo, clear = shown && shown->clear;
    m_undo->setVisible(undo);
    m_clear->setVisible(clear);

    // At a width of 500 the column starts at 445; the 44-wide Clear button fills it, while a
    // 34-wide button would be centred at 450.
    const int columnX = width() - kTrailingInset - kColumnWidth;
    int y = 0;
    QRegion buttons;
    for (QWidget* button : {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_clear)}) {
        // Asks relative to this widget, so the layout also works while the controls themselves are
        // hidden, as in the constructor. A hidden button takes no space, so Clear alone sits at
        // the top.
        if (!button->isVisibleTo(this)) continue;
        const QSize side = button->sizeHint();
        button->setGeometry(QRect(QPoint(columnX + (kColumnWidth - side.width()) / 2, y), side));
        buttons += button->geometry();
        y += side.height() + kSpacing;
    }
    // Only the buttons take the pointer; the rest of the stage stays drawable.
    setAttribute(Qt::WA_TransparentForMouseEvents, buttons.isEmpty());
    if (!buttons.isEmpty()) setMask(buttons);
}

void NarrationMarkControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void NarrationMarkControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A repeated show event must not start a second timer, since just one id is kept to stop it.
    if (!m_timer) m_timer = startTimer(kRefreshMilliseconds);
    refresh();
}

void NarrationMarkControls::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_timer) killTimer(m_timer);
    // 0 means no timer is running, which lets the next show event start one.
    m_timer = 0;
}

void NarrationMarkControls::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer) return QWidget::timerEvent(event);
    refresh();
}

}  // namespace glimmet
