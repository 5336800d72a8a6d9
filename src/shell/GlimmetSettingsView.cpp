/*
 * Shows the settings sections in a sidebar and swaps the detail pane when the selection changes. A
 * row change and a call from outside both go through select, which replaces the pane and, when
 * motion is allowed, leaves a picture of the old one to fade out. placePanes turns one progress
 * value into the position and opacity of pane and picture, for the animation, for resizes and for
 * select. The sidebar and m_selection are kept in step, and whichever changes first brings the
 * other along.
 */
#include "shell/GlimmetSettingsView.h"

#include "kit/Animation.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "settings/AboutGlimmetCard.h"
#include "settings/ConnectionsSettingsPane.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/GlyphTile.h"
#include "settings/SettingsStyle.h"
#include "settings/ShortcutsSettingsPane.h"
#include "studio/Studio.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

namespace glimmet {

namespace {

// The order here is the order of the sidebar's rows: a row number is an index into this array,
// both in sectionRow and when the current row changes.
constexpr SettingsSection kSections[] = {SettingsSection::general, SettingsSection::connections,
                                         SettingsSection::storage, SettingsSection::shortcuts};
constexpr int kTile = 28, kTileRadius = 9, kTileGlyph = 17;

struct Tile {
    GlimmetGlyph glyph;
    QColor fill;
    QColor ink;
};

Tile sectionTile(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return {GlimmetGlyph::brandMark, GlimmetColor::amber(), GlimmetColor::amberInk()};
        case SettingsSection::connections:
            return {GlimmetGlyph::iphone, GlimmetColor::green(), GlimmetColor::amberInk()};
        case SettingsSection::storage:
            return {GlimmetGlyph::shelf, SettingsStyle::systemCyan(), GlimmetColor::amberInk()};
        case SettingsSection::shortcuts: return {GlimmetGlyph::bolt, SettingsStyle::systemPurple(), Qt::white};
    }
    return {GlimmetGlyph::brandMark, GlimmetColor::amber(), GlimmetColor::amberInk()};
}

QIcon tileIcon(SettingsSection section, qreal devicePixelRatio) {
    const Tile tile = sectionTile(section);
    const QPixmap pixmap =
        glyphTilePixmap(kTile, kTileRadius, tile.fill, tile.glyph, kTileGlyph, tile.ink, devicePixelRatio);
    QIcon icon;
    // The same picture selected or not: the tile keeps its colours on the highlight.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

// A sidebar row: the selected one on a rounded rectangle in the accent, whatever the desktop's highlight is.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const SettingsScheme scheme = settingsScheme(option.palette);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRectF row = QRectF(option.rect).adjusted(8, 0, -8, 0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected)
            painter->fillPath(continuousRoundedRectPath(row, 8), GlimmetColor::amber());
        else if (hovered)
            painter->fillPath(continuousRoundedRectPath(row, 8), withOpacity(SettingsStyle::primary(scheme), 0.06));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRectF tile(row.left() + 6, row.center().y() - kTile / 2.0, kTile, kTile);
        icon.paint(painter, tile.toRect());
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        painter->setPen(selected ? GlimmetColor::amberInk() : SettingsStyle::primary(scheme));
        // The text starts 43 points into the row: 6 before the tile, 28 for the tile and 9 after
        // it.
        const QRectF text = row.adjusted(6 + kTile + 9, 0, -6, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// A section that is not in kSections would give 4, one past the last row.
int sectionRow(SettingsSection section) {
    return int(std::find(std::begin(kSections), std::end(kSections), section) - std::begin(kSections));
}

}  // namespace

// The child widgets are made without a parent and get theirs when the layouts below take them in.
GlimmetSettingsView::GlimmetSettingsView(Studio& studio, SettingsSection section,
                                         StorageSettingsPane::OpenFolder openFolder, QWidget* parent)
    : QWidget(parent),
      m_studio(studio),
      m_openFolder(std::move(openFolder)),
      m_selection(section),
      m_sidebar(new QListWidget),
      m_about(new AboutGlimmetCard),
      m_title(new QLabel(settingsSectionTitle(section))),
      m_detail(new QWidget),
      m_transition(new QVariantAnimation(this)) {
    m_sidebar->setIconSize(QSize(kTile, kTile));
    m_sidebar->setSpacing(2);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setItemDelegate(new SidebarRowDelegate(m_sidebar));
    m_sidebar->setMouseTracking(true);
    m_sidebar->viewport()->setAutoFillBackground(false);
    m_sidebar->setAutoFillBackground(false);
    QFont rowFont = SettingsStyle::body(QFont::Medium);
    for (SettingsSection s : kSections) {
        auto* item = new QListWidgetItem(tileIcon(s, devicePixelRatioF()), settingsSectionTitle(s));
        item->setFont(rowFont);
        item->setSizeHint(QSize(0, kTile + 8));
        m_sidebar->addItem(item);
    }
    auto* sidebar = new QWidget;
    sidebar->setMinimumWidth(184);
    sidebar->setMaximumWidth(230);
    sidebar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* sidebarColumn = new QVBoxLayout(sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->setSpacing(0);
    sidebarColumn->addWidget(m_sidebar, 1);
    sidebarColumn->addWidget(m_about);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Sidebar and detail share the width 204 to 616, as long as that keeps the sidebar between its
    // limits of 184 and 230.
    layout->addWidget(sidebar, 204);
    auto* column = new QWidget;
    auto* detailColumn = new QVBoxLayout(column);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    m_title->setFont(SettingsStyle::headline());
    m_title->setContentsMargins(24, 14, 24, 4);
    detailColumn->addWidget(m_title);
    detailColumn->addWidget(m_detail, 1);
    layout->addWidget(column, 616);

    // m_detail has no layout, so the pane follows its size only through this filter.
    m_detail->installEventFilter(this);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(int(kTransitionSeconds * 1000));
    connect(m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placePanes(easeOutProgress(value.toDouble())); });
    connect(m_transition, &QVariantAnimation::finished, this, [this] {
        // m_leaving is a QPointer and turns null with the delete, so placePanes then passes over
        // it. Taking the effect off the pane lets it paint directly again.
        delete m_leaving;
        if (m_pane) m_pane->setGraphicsEffect(nullptr);
        placePanes(1);
    });
    connect(m_about, &AboutGlimmetCard::privacyRequested, this, &GlimmetSettingsView::privacyRequested);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, which must not become an index.
        if (row >= 0 && row < int(std::size(kSections))) select(kSections[row]);
    });

    m_pane = makePane(section);
    m_pane->setParent(m_detail);
    m_pane->show();
    // m_selection already holds this section, so the select call this sets off returns at once and
    // the pane just built stays.
    m_sidebar->setCurrentRow(sectionRow(section));
    placePanes(1);
}

bool GlimmetSettingsView::transitioning() const { return m_transition->state() == QAbstractAnimation::Running; }

// The caller hands the new pane to m_detail and must also show it, because a child added to a
// visible parent stays hidden until then.
QWidget* GlimmetSettingsView::makePane(SettingsSection section) {
    switch (section) {
        case SettingsSection::general: return new GeneralSettingsPane(m_studio);
        case SettingsSection::connections: return new ConnectionsSettingsPane(m_studio);
        case SettingsSection::storage: return new StorageSettingsPane(m_studio, m_openFolder);
        case SettingsSection::shortcuts: return new ShortcutsSettingsPane(m_studio);
    }
    return new GeneralSettingsPane(m_studio);
}

void GlimmetSettingsView::select(SettingsSection section) {
    if (section == m_selection) return;
    // Set before the sidebar is touched: moving the row calls select again, and that inner call
    // has to find the section already selected.
    m_selection = section;
    m_title->setText(settingsSectionTitle(section));
    if (m_sidebar->currentRow() != sectionRow(section)) m_sidebar->setCurrentRow(sectionRow(section));
    // Stopping midway does not send finished, so the picture of an interrupted swap is deleted
    // here.
    m_transition->stop();
    delete m_leaving;
    // Read while the old pane still exists. A pane that is not visible, as before the window is
    // shown, is swapped without a fade.
    const bool animate = m_studio.animates() && m_pane && m_pane->isVisible();
    if (animate) {
        // The old pane goes now with all its state; only its picture stays behind for the fade.
        auto* picture = new QLabel(m_detail);
        picture->setPixmap(m_pane->grab());
        picture->setGeometry(m_pane->geometry());
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setGraphicsEffect(new QGraphicsOpacityEffect(picture));
        picture->show();
        m_leaving = picture;
    }
    // The picture above had to be taken before this. The new pane is added after the picture and
    // so lies on top of it.
    delete m_pane;
    m_pane = makePane(section);
    m_pane->setParent(m_detail);
    if (animate) m_pane->setGraphicsEffect(new QGraphicsOpacityEffect(m_pane));
    m_pane->show();
    if (animate) {
        // Sets the starting positions and opacities before the first paint; a new opacity effect
        // does not start out at zero.
        placePanes(0);
        m_transition->start();
    } else {
        placePanes(1);
    }
}

// Progress runs from 0, the old pane's picture in place, to 1, the new pane in place. At 0.25 the
// new pane is 6 points low at opacity 0.25, and the picture has sunk 2 points and is at 0.75.
// Without an effect on the pane only its geometry is set.
void GlimmetSettingsView::placePanes(double progress) {
    const QRect area = m_detail->rect();
    if (m_pane) {
        m_pane->setGeometry(area.translated(0, qRound(kTransitionRise * (1 - progress))));
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_pane->graphicsEffect()))
            effect->setOpacity(progress);
    }
    if (m_leaving) {
        m_leaving->move(area.topLeft() + QPoint(0, qRound(kTransitionRise * progress)));
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_leaving->graphicsEffect()))
            effect->setOpacity(1 - progress);
    }
}

bool GlimmetSettingsView::eventFilter(QObject* watched, QEvent* event) {
    // A resize in mid-swap reuses the animation's current value with the same easing as its own
    // steps, so the panes do not jump; at rest the pane simply fills the area.
    if (watched == m_detail && event->type() == QEvent::Resize)
        placePanes(transitioning() ? easeOutProgress(m_transition->currentValue().toDouble()) : 1);
    return QWidget::eventFilter(watched, event);
}

}  // namespace glimmet
