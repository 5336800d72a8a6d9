/*
 * Paints a fixed symbol and title over the whole widget through the kit's shared empty-content
 * painter, with the title doubling as the accessible name.
 */
#include "workspace/OriginalUnavailableView.h"

#include "kit/ContentUnavailable.h"

#include <QPainter>

namespace glimmet {

OriginalUnavailableView::OriginalUnavailableView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(kTitle);
}

void OriginalUnavailableView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ContentUnavailable::paint(painter, rect(), kSymbol, kTitle, this);
}

}  // namespace glimmet
