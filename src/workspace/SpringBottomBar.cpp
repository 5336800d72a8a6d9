#include "workspace/SpringBottomBar.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/TransitionEffect.h"
#include "kit/WidgetTransition.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/CaptureStackDock.h"
#include "workspace/FooterRow.h"
#include "workspace/IslandGeometry.h"
#include "workspace/NoteField.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace glimmet {

namespace {

constexpr int kSideInset = 16;
constexpr int kTopInset = 10;
constexpr int kBottomInset = 14;
constexpr int kBarHeight = 64;
constexpr int kRowHeight = 40;

// The capsule the note is written in: the note glyph and the field, on black at 0.18 inside an amber
// hairline.
class NoteCapsule final : public QWidget {
public:
    explicit NoteCapsule(NoteField* field) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 0, 14, 0);
        layout->setSpacing(8);
        auto* glyph = new GlimmetIcon(GlimmetGlyph::note, 16);
        glyph->setColor(GlimmetColor::amber());
        glyph->setAccessibleName(QString());
        layout->addWidget(glyph);
        layout->addWidget(field, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        painter.fillPath(capsulePath(r), QColor(0, 0, 0, int(std::round(0.18 * 255))));
        QPen pen(withOpacity(GlimmetColor::amber(), 0.7), 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsulePath(r.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

}  // namespace

SpringBottomBar::SpringBottomBar(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_footer(new FooterRow(workspace, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&workspace.studio(), &Studio::writingChanged, this, &SpringBottomBar::followWriting);
    connect(&workspace, &Workspace::changed, this, [this] {
        updateGeometry();
        layOut();
    });
    connect(&workspace.studio().barSprings(), &BarSpringState::dockChanged, this, &SpringBottomBar::layOut);
    followWriting();
}

BottomBarMetrics SpringBottomBar::metrics() const {
    const Studio& studio = m_workspace.studio();
    const WorkspaceState state = m_workspace.state();
    const bool editor = m_workspace.stageMode() == StageMode::editor;
    const bool inlineDock = islandGeometry::inlineDock(state);
    const bool thought = !studio.selected().isNull() && studio.shelf().item(studio.selected()).has_value();
    BottomBarInputs in;
    in.spring = studio.barSprings().dock();
    in.targetDockHeight = targetDockHeight(editor, inlineDock);
    in.dockHeight = m_workspace.layout().dock;
    in.inlineDock = inlineDock;
    // An inline dock gives way to a narration, a note and a screenshot under way; one above stays.
    in.showDock = editor && thought &&
                  (!inlineDock || (!studio.isNarrating() && !studio.writing() &&
                                   m_workspace.footerMode() != FooterMode::capturingScreenshot));
    in.narrating = studio.isNarrating();
    in.reduceMotion = m_workspace.reduceMotion();
    in.width = width();
    return bottomBarMetrics(in);
}

double SpringBottomBar::dockExtent() const { return metrics().extent; }

QSize SpringBottomBar::sizeHint() const { return {980, kBarHeight + int(std::round(dockExtent()))}; }

void SpringBottomBar::followWriting() {
    const bool writing = m_workspace.studio().writing();
    const bool reduce = m_workspace.reduceMotion();
    const Animation spring = reduce ? Animation::none() : kWritingSpring;
    if (writing && !m_noteRow) {
        // Made afresh each time, from the note as the store has it now.
        m_field = new NoteField(m_workspace.studio());
        m_noteRow = new QWidget(this);
        m_noteRow->setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new QHBoxLayout(m_noteRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new NoteCapsule(m_field), 1);
        auto* done = new GlassActionButton(QStringLiteral("Done"), std::nullopt, std::nullopt, QStringLiteral("↩"),
                                           GlassActionButton::Emphasis::prominent, false, false, std::nullopt);
        connect(done, &QAbstractButton::clicked, this, [this] {
            Studio& studio = m_workspace.studio();
            studio.setWriting(false);
            studio.reclaimKeyIfVisible();
        });
        row->addWidget(done);
        // The row comes in as controls do, live, so the field takes keys from the start.
        auto* transition = new WidgetTransition(m_noteRow, ContentTransition::controlReveal(reduce), false);
        layOut();
        m_noteRow->show();
        transition->arrive(spring);
        m_field->setFocus(Qt::OtherFocusReason);
    } else if (!writing && m_noteRow) {
        // It leaves on its own quick ease-out, taking no keys meanwhile; the footer is back at once.
        QWidget* leaving = std::exchange(m_noteRow, nullptr);
        m_field = nullptr;
        if (!WidgetTransition::of(leaving)->leave(spring)) delete leaving;
    }
    m_footer->setVisible(!writing);
    layOut();
}

void SpringBottomBar::resizeEvent(QResizeEvent*) { layOut(); }

void SpringBottomBar::layOut() {
    const BottomBarMetrics m = metrics();
    const bool inlineDock = islandGeometry::inlineDock(m_workspace.state());
    const QRect inset = rect().adjusted(kSideInset, kTopInset, -kSideInset, -kBottomInset);
    // Centred beside an inline dock; on the bottom of the band otherwise, so a dock above the footer grows
    // the band upwards.
    const int top = inlineDock ? inset.top() + (inset.height() - kRowHeight) / 2 : inset.bottom() + 1 - kRowHeight;
    const QRect row(inset.left(), top, inset.width(), kRowHeight);
    m_footer->setGeometry(row);
    if (m_noteRow) m_noteRow->setGeometry(row);

    const Studio& studio = m_workspace.studio();
    const auto thought = m.dockShown ? studio.shelf().item(studio.selected()) : std::nullopt;
    if (!thought) {
        if (m_dock) m_dock->hide();
        return;
    }
    if (!m_dock)
        m_dock = new CaptureStackDock(m_workspace.studio(), *thought, this);
    else if (m_dock->thought() != *thought)
        m_dock->setThought(*thought);
    m_dock->setGeometry(m.dockFrame.toAlignedRect());
    m_dock->setAttribute(Qt::WA_TransparentForMouseEvents, !m.dockTakesClicks);
    // Assistive technology leaves the dock out while a narration runs, as the pointer does.
    m_dock->setHiddenFromAccessibility(studio.isNarrating());
    // The dock unfolds with the band: it fades in and grows to its size about its centre.
    const QPointF centre = QRectF(m_dock->rect()).center();
    QTransform grow;
    grow.translate(centre.x(), centre.y());
    grow.scale(m.dockScale, m.dockScale);
    grow.translate(-centre.x(), -centre.y());
    TransitionEffect::apply(m_dock, {grow, m.dockOpacity});
    m_dock->show();
    m_dock->raise();
}

}  // namespace glimmet
