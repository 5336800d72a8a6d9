/*
 * Provides a transparent, vertical-only scroll view and the ways to install it in a stage, swap
 * its content and bring a child into view. filling makes the stage the owner of the view through a
 * layout without margins, and the caller then hands content to replaceBody. reveal works on
 * whatever body is installed at that moment.
 */
#include "workspace/StageScrollArea.h"

#include "kit/GlimmetColor.h"
#include "kit/SoftEdges.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace glimmet {

StageScrollArea::StageScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    // The viewport is a widget of its own with its own background, so clearing the scroll area
    // alone is not enough.
    viewport()->setAutoFillBackground(false);
    // On the bar alone, so the content keeps the palette it inherits.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    applySoftScrollEdges(this);
}

StageScrollArea* StageScrollArea::filling(QWidget* stage) {
    stage->setAttribute(Qt::WA_TranslucentBackground);
    useLightLabels(*stage);
    auto* scroll = new StageScrollArea(stage);
    // The stage must not have a layout yet, since Qt does not install a second one.
    auto* layout = new QVBoxLayout(stage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

void StageScrollArea::replaceBody(QWidget* body) {
    body->setAttribute(Qt::WA_TranslucentBackground);
    body->setAutoFillBackground(false);
    // setWidget deletes a body it still holds at once, so the old one is taken out first. It then
    // has no parent, and deleteLater is what frees it.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(body);
}

void StageScrollArea::reveal(QWidget* child) {
    // Does nothing for a null child or before the first replaceBody.
    if (!child || !widget()) return;
    // ensureWidgetVisible scrolls by the least amount and not at all when the child is already shown.
    ensureWidgetVisible(child, 0, 0);
}

}  // namespace glimmet
