/*
 * Lays controls out in one row without margins; the layout's gap is rounded to whole pixels while
 * `spacing()` keeps the exact value, so 7.5 gives 8.
 */
#include "kit/GlassGroup.h"

#include <QHBoxLayout>

#include <cmath>

namespace glimmet {

GlassGroup::GlassGroup(qreal spacing, QWidget* parent)
    : QWidget(parent), m_spacing(spacing), m_row(new QHBoxLayout(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(int(std::lround(spacing)));
    m_row->setAlignment(Qt::AlignVCenter);
}

void GlassGroup::addWidget(QWidget* widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }

}  // namespace glimmet
