/*
 * Shows a thought's captures as a centred, sideways scrolling row of tiles, with a ring round the
 * current one and an optional add tile. rebuild() matches the tiles to the file list; follow()
 * then copies the studio's index, badges and hover onto them, and layOut() sets the geometry.
 * Studio and shelf signals lead back to follow(), or to setThought() when the files changed.
 * Clicks go out to the studio, whose signals bring the result back. Three animated values drive
 * the ring, the scroll position and the row's width.
 */
#include "workspace/CaptureStackDock.h"

#include "kit/KitAccessibility.h"

#include "kit/Animator.h"
#include "kit/ContinuousShapes.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/GlassBackdrop.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/DockRules.h"
#include "workspace/DockTile.h"

#include <QAccessible>
#include <QCoreApplication>
#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace glimmet {

namespace {

// kTrailing is the room right of the add tile; kTrailingAlone replaces the whole trailing part
// when that tile is hidden.
constexpr int kLeading = 3, kTrailing = 8, kTrailingAlone = 3, kVertical = 2, kAddSpacing = 7;
constexpr qreal kBarRadius = 16, kTileRadius = 10;
constexpr int kRowHeight = dockRules::kTileHeight + 2 * dockRules::kRowPadding;

// Left edge of the tile widget in row coordinates. The widget reaches kMargin beyond its picture,
// so the margin is taken off here and ringRect() adds it back.
int tileX(int offset) {
    return dockRules::kRowPadding - DockTile::kMargin + offset * (dockRules::kTileWidth + dockRules::kTileSpacing);
}

}  // namespace

// The ring round the current tile, above the tiles and letting the pointer through to them.
class CaptureStackDock::Row final : public QWidget {
public:
    explicit Row(CaptureStackDock& dock) : m_dock(dock) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The ring's offset is clamped to 0, so without this test an empty thought would show a
        // ring round nothing.
        if (m_dock.m_thought.files.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide straddles its path; moving the path in by 1 puts the stroke's outer edge on
        // the ring rectangle, and the radius shrinks by 1 to match.
        painter.drawPath(continuousRoundedRectPath(m_dock.ringRect().adjusted(1, 1, -1, -1), kTileRadius - 1));
    }

private:
    CaptureStackDock& m_dock;
};

// The dashed tile that takes another screenshot into the thought.
class CaptureStackDock::AddTile final : public QAbstractButton {
public:
    explicit AddTile(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(dockRules::kTileWidth, dockRules::kTileHeight);
        setToolTip(QStringLiteral("Add screenshot (S) · R to record"));
        setAccessibleName(QStringLiteral("Add screenshot"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the 1.25 pen width, so the outline is not cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.625, 0.625, -0.625, -0.625);
        const QPainterPath shape = continuousRoundedRectPath(r, kTileRadius);
        painter.fillPath(shape, withOpacity(Qt::white, 0.05));
        QPen dashed(withOpacity(Qt::white, 0.24), 1.25);
        // Qt measures dashes in pen widths, so dividing by 1.25 gives dashes of 4 and gaps of 3 in
        // painter units.
        dashed.setDashPattern({4 / 1.25, 3 / 1.25});
        painter.setPen(dashed);
        painter.drawPath(shape);
        GlimmetIcon::paint(painter, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), GlimmetGlyph::plus,
                           Qt::white);
    }
};

// Keeps using the studio after construction, so the studio must outlive the dock; the thought is
// copied and renewed through setThought().
CaptureStackDock::CaptureStackDock(Studio& studio, const Thought& thought, QWidget* parent)
    : QWidget(parent),
      m_studio(studio),
      m_thought(thought),
      m_scroll(new QScrollArea(this)),
      m_row(new QWidget),
      m_ring(new Row(*this)),
      m_add(new AddTile(this)),
      m_ringX(0, this, Animator::shared()),
      m_scrollX(0, this, Animator::shared()),
      m_rowWidth(dockRules::rowWidth(int(thought.files.size())), this, Animator::shared()) {
    KitAccessibility::manage(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still holds the scroll position, which the wheel and m_scrollX both
    // move.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    // Lets the glass bar that the dock paints behind the area show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->setWidget(m_row);
    // Wheel events reach the viewport rather than the scroll area, so that is where the filter has
    // to sit.
    m_scroll->viewport()->installEventFilter(this);
    // The ring lives inside the row, so it scrolls with the tiles and shares their coordinates.
    m_ring->setParent(m_row);
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_studio.action(QStringLiteral("s")); });
    // The ring widget covers the whole row and reads ringRect() while painting, so a moving ring
    // needs only a repaint.
    connect(&m_ringX, &AnimatedValue::valueChanged, m_ring, qOverload<>(&QWidget::update));
    connect(&m_scrollX, &AnimatedValue::valueChanged, this,
            [this](double x) { m_scroll->horizontalScrollBar()->setValue(qRound(x)); });
    connect(&m_rowWidth, &AnimatedValue::valueChanged, this, &CaptureStackDock::layOut);
    connect(&studio, &Studio::indexChanged, this, &CaptureStackDock::follow);
    connect(&studio, &Studio::selectionChanged, this, &CaptureStackDock::follow);
    connect(&studio, &Studio::voiceChanged, this, &CaptureStackDock::follow);
    connect(&studio, &Studio::sourcesChanged, this, &CaptureStackDock::follow);
    connect(&studio.shelf(), &ThoughtShelf::badgesRead, this, &CaptureStackDock::follow);
    connect(&studio.shelf(), &ThoughtShelf::thoughtsChanged, this, [this] {
        // Only a changed file list calls for a rebuild; a thought no longer on the shelf leaves
        // the dock as it is.
        if (const auto fresh = m_studio.shelf().item(m_thought.id); fresh && fresh->files != m_thought.files)
            setThought(*fresh);
    });
    rebuild();
    // Set without animation before follow() runs, so the ring starts on the current tile instead
    // of sliding in from 0.
    m_ringX.set(tileX(std::clamp(studio.index(), 0, int(std::max<qsizetype>(m_thought.files.size() - 1, 0)))));
    m_currentFile = studio.currentFile();
    follow();
    scrollToCurrent(false);
}

void CaptureStackDock::setHiddenFromAccessibility(bool hidden) {
    // Assistive technology is told only about real changes.
    if (hidden == KitAccessibility::isHidden(this)) return;
    KitAccessibility::setHidden(this, hidden);
    QAccessible::State changed;
    // The event carries which states changed, not their new values, so it is the same for hiding
    // and showing.
    changed.invisible = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool CaptureStackDock::isHiddenFromAccessibility() const { return KitAccessibility::isHidden(this); }

void CaptureStackDock::setThought(const Thought& thought) {
    m_thought = thought;
    // rebuild() must come first: follow() gives offsets, places and badges to the tiles it finds
    // in m_tiles.
    rebuild();
    follow();
}

QList<DockTile*> CaptureStackDock::tiles() const {
    QList<DockTile*> ordered;
    for (const QString& name : m_thought.files)
        if (DockTile* t = m_tiles.value(name)) ordered << t;
    return ordered;
}

DockTile* CaptureStackDock::tile(int offset) const {
    // An offset outside the file list gives null, so callers can pass one that may be stale.
    return offset >= 0 && offset < m_thought.files.size() ? m_tiles.value(m_thought.files[offset]) : nullptr;
}

QAbstractButton* CaptureStackDock::addTile() const { return m_add; }

QRectF CaptureStackDock::ringRect() const {
    return QRectF(m_ringX.value() + DockTile::kMargin, dockRules::kRowPadding, dockRules::kTileWidth,
                  dockRules::kTileHeight);
}

bool CaptureStackDock::narrating() const { return m_studio.isNarrating(); }

void CaptureStackDock::rebuild() {
    // Tiles are keyed by file name, so a removed capture takes exactly its own tile with it.
    QHash<QString, DockTile*> kept;
    for (const QString& name : m_thought.files) {
        // A repeated name gets a single tile. Without this, the second take() would find nothing,
        // and another tile would replace the first in the map and orphan it.
        if (kept.contains(name)) continue;
        DockTile* t = m_tiles.take(name);
        if (!t) {
            // Only the last path part of the name is used, so the file is always looked for
            // directly in the shelf's root.
            const QString path = QDir(m_studio.shelf().root()).filePath(QFileInfo(name).fileName());
            // Tiles of the first build are simply there; later ones come in as controls do.
            t = new DockTile(*this, path, m_row, m_built);
            // The offset is read at click time, because follow() renumbers the tiles when captures
            // come or go.
            connect(t, &QAbstractButton::clicked, this, [this, t] { m_studio.selectCapture(t->offset()); });
            connect(t, &DockTile::deleteRequested, this, [this](int offset) { m_studio.removeCapture(offset); });
            t->show();
        }
        kept.insert(name, t);
    }
    // take() has removed the tiles still in use, so whatever remains in m_tiles has lost its file.
    for (DockTile* gone : std::as_const(m_tiles)) gone->leave();
    // From here on tiles() and follow() no longer see the leaving tiles, so they are neither
    // renumbered nor moved.
    m_tiles = kept;
    m_rowWidth.animateTo(dockRules::rowWidth(int(m_thought.files.size())), Animation::island());
    m_built = true;
    // With three files and the last one hovered at offset 2, removing one leaves two, so the hover
    // is dropped rather than passing to a tile added later.
    if (m_hovered && *m_hovered >= m_thought.files.size()) m_hovered.reset();
    layOut();
}

void CaptureStackDock::follow() {
    const int files = int(m_thought.files.size());
    const int index = m_studio.index();
    for (int i = 0; i < files; ++i) {
        DockTile* t = m_tiles.value(m_thought.files[i]);
        if (!t) continue;
        const bool current = i == index;
        t->setOffset(i, files, current, dockRules::deleteHelp(current, m_thought.bucket, files));
        // Badges are read in the background; the badgesRead signal runs follow() again to pick
        // them up.
        t->setBadges(m_studio.shelf().badges(m_thought.files[i], ThoughtShelf::BadgeRead::inBackground));
        // While a narration runs no tile counts as hovered.
        t->setHovered(!narrating() && m_hovered == i);
        t->place({tileX(i), dockRules::kRowPadding - DockTile::kMargin});
    }
    // The clamp keeps the ring within the row when the studio's index is out of step with this
    // file list, or when the list is empty.
    m_ringX.animateTo(tileX(std::clamp(index, 0, std::max(files - 1, 0))), Animation::island());
    m_add->setVisible(dockRules::showsAddTile(m_studio.canCapture(), narrating()));
    // Comes after the add tile's visibility is settled, which it measures, and before the badge is
    // raised, since it raises the ring over everything in the row.
    layOut();
    // The hovered tile's delete badge stands above the ring.
    if (DockTile* hovered = m_hovered ? tile(*m_hovered) : nullptr) hovered->deleteBadge()->raise();
    const QString file = m_studio.currentFile();
    // Scrolls only when the file changes, so a badge or voice update does not pull the row back
    // from where the user left it. The first file jumps into place; later ones animate.
    if (!file.isEmpty() && file != m_currentFile) {
        const bool hadEarlier = !m_currentFile.isEmpty();
        m_currentFile = file;
        scrollToCurrent(hadEarlier);
    }
}

void CaptureStackDock::tileEntered(int offset) {
    m_hovered = offset;
    follow();
}

void CaptureStackDock::tileLeft(int offset) {
    // A tile just entered keeps its hover when the one before reports leaving late.
    if (m_hovered != offset) return;
    m_hovered.reset();
    follow();
}

QStringList CaptureStackDock::menuTitles(int) const {
    QStringList titles{QStringLiteral("Copy This Capture")};
    // With a single capture, copying the whole thought would only repeat the first entry.
    if (m_thought.files.size() >= 2) titles << QStringLiteral("Copy Whole Thought");
    // An empty title stands for a separator in showMenu().
    titles << QString() << QStringLiteral("Delete Capture");
    return titles;
}

void CaptureStackDock::showMenu(int offset, const QPoint& globalPosition) {
    QMenu menu(this);
    DestructiveMenuStyle::install(&menu);
    QPointer<CaptureStackDock> self(this);
    for (const QString& title : menuTitles(offset)) {
        if (title.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(title);
        if (title == QStringLiteral("Copy This Capture"))
            connect(action, &QAction::triggered, this, [this, offset] { m_studio.copySingleCapture(offset); });
        else if (title == QStringLiteral("Copy Whole Thought"))
            connect(action, &QAction::triggered, this,
                    [this] { m_studio.shareAndCollapse(std::nullopt, true, false); });
        else {
            // Any title not matched above ends up here and deletes the capture, so a new entry in
            // menuTitles() needs its own branch first.
            DestructiveMenuStyle::markDestructive(action);
            connect(action, &QAction::triggered, this, [this, offset] { m_studio.removeCapture(offset); });
        }
    }
    menu.exec(globalPosition);
}

bool CaptureStackDock::eventFilter(QObject* watched, QEvent* event) {
    // The row only scrolls sideways, so a plain mouse wheel turns it too, down moving on to later captures.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Only a purely vertical turn is redirected; a wheel or trackpad that already reports
        // sideways movement takes the normal path.
        if (wheel->angleDelta().x() == 0 && wheel->angleDelta().y() != 0) {
            m_scrollX.set(m_scroll->horizontalScrollBar()->value());
            QCoreApplication::sendEvent(m_scroll->horizontalScrollBar(), wheel);
            // Handled here, so the scroll area does not act on the same event a second time.
            return true;
        }
        // Whatever the wheel does, an animated scroll to the current tile gives way to it.
        m_scrollX.set(m_scroll->horizontalScrollBar()->value());
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureStackDock::scrollToCurrent(bool animate) {
    const int index = int(m_thought.files.indexOf(QFileInfo(m_currentFile).fileName()));
    // The current file may belong to another thought; the row then stays where it is.
    if (index < 0) return;
    // The area's own width: its viewport learns a new size only once the area is shown.
    const int viewport = m_scroll->width();
    const int maximum = std::max(0, m_row->width() - viewport);
    // Puts the tile's centre in the middle of the area, limited to the row's ends. With a width of
    // 300, a centre at 400 gives 250, if the row is long enough, and a centre at 100 gives 0
    // instead of -50.
    const double target = std::clamp(tileX(index) + DockTile::kMargin + dockRules::kTileWidth / 2.0 - viewport / 2.0,
                                     0.0, double(maximum));
    if (animate)
        m_scrollX.animateTo(target, Animation::island());
    else
        m_scrollX.set(target);
    // Written directly as well, so the bar matches m_scrollX without relying on a change signal.
    m_scroll->horizontalScrollBar()->setValue(qRound(m_scrollX.value()));
}

void CaptureStackDock::layOut() {
    const int files = int(m_thought.files.size());
    // Rounded up, so a fractional width during the animation does not shave the last tile.
    const int shownWidth = int(std::ceil(m_rowWidth.value()));
    // While the area narrows, the row keeps the room a leaving tile fades in.
    const int rowWidth = std::max(dockRules::rowWidth(files), shownWidth);
    m_row->setFixedSize(rowWidth, kRowHeight);
    m_ring->setGeometry(m_row->rect());
    m_ring->raise();
    // isHidden() reflects the add tile's own setting even before the dock is shown, when
    // isVisible() would be false.
    const bool add = !m_add->isHidden();
    const int trailing = add ? kAddSpacing + dockRules::kTileWidth + kTrailing : kTrailingAlone;
    const int available = std::max(0, width() - kLeading - trailing);
    // The area gives way when space is short, and the row scrolls inside it. With a dock 500 wide,
    // a row of 300 and no add tile, the bar is 306 wide, starts at 97, and the area starts at 100.
    const int scrollWidth = std::min(shownWidth, available);
    const int barWidth = kLeading + scrollWidth + trailing;
    const int barLeft = (width() - barWidth) / 2;
    const int top = (height() - (kRowHeight + 2 * kVertical)) / 2;
    m_scroll->setGeometry(barLeft + kLeading, top + kVertical, scrollWidth, kRowHeight);
    // A scroll bar clamps its value to its range, so the range must be right before
    // scrollToCurrent() sets a position, even if the area has not updated it yet.
    m_scroll->horizontalScrollBar()->setRange(0, std::max(0, rowWidth - scrollWidth));
    if (add)
        m_add->move(barLeft + kLeading + scrollWidth + kAddSpacing,
                    top + kVertical + (kRowHeight - dockRules::kTileHeight) / 2);
    update();
}

QSize CaptureStackDock::sizeHint() const {
    const int trailing = m_add->isHidden() ? kTrailingAlone : kAddSpacing + dockRules::kTileWidth + kTrailing;
    // Uses the final row width rather than the animated one, so the hint does not change on every
    // frame.
    return {kLeading + dockRules::rowWidth(int(m_thought.files.size())) + trailing, dockRules::kHeight};
}

void CaptureStackDock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Comes before scrolling, because centring needs the new widths of the area and the row.
    layOut();
    scrollToCurrent(false);
}

void CaptureStackDock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the dock comes back, the capture on show is in the middle again, wherever it was left.
    scrollToCurrent(false);
}

void CaptureStackDock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rebuilt from the scroll area's geometry with the same margins as in layOut(); change both
    // together, or the bar no longer fits its contents.
    const QRectF bar =
        QRectF(m_scroll->geometry())
            .adjusted(-kLeading, -kVertical,
                      m_add->isHidden() ? kTrailingAlone : kAddSpacing + dockRules::kTileWidth + kTrailing, kVertical);
    const QPainterPath shape = continuousRoundedRectPath(bar, kBarRadius);
    glassBackdrop::paint(painter, *this, shape);
    painter.fillPath(shape, withOpacity(Qt::white, 0.06));
    painter.setPen(QPen(withOpacity(Qt::white, 0.1), 0.75));
    // Half the 0.75 pen width, which keeps the hairline inside the filled shape.
    painter.drawPath(continuousRoundedRectPath(bar.adjusted(0.375, 0.375, -0.375, -0.375), kBarRadius));
}

}  // namespace glimmet
