#include "settings/SettingsForm.h"

#include "kit/SoftEdges.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimmet {

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent), m_column(new QWidget), m_items(new QVBoxLayout) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    applySoftScrollEdges(this);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 12, 24, 28);
    centring->setSpacing(0);
    m_column->setMaximumWidth(kMaximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(m_column);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(22);
    outer->addLayout(m_items);
    outer->addStretch();
    centring->addStretch();
    centring->addWidget(m_column, 100);
    centring->addStretch();
    setWidget(page);
}

void SettingsForm::addItem(QWidget* item) {
    const bool wide = item->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    m_items->addWidget(item, 0, wide ? Qt::Alignment() : Qt::AlignLeft);
}

}  // namespace glimmet
