#include "workspace/SpringBottomBar.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "studio/Studio.h"
#include "workspace/FooterRow.h"
#include "workspace/NoteField.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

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
    followWriting();
}

double SpringBottomBar::dockExtent() const {
    const auto spring = m_workspace.studio().barSprings().dock();
    const double d = spring.value_or(m_workspace.layout().dock);
    return std::isfinite(d) && d > 0 ? d : 0;
}

QSize SpringBottomBar::sizeHint() const { return {980, kBarHeight + int(std::round(dockExtent()))}; }

void SpringBottomBar::followWriting() {
    const bool writing = m_workspace.studio().writing();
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
        layOut();
        m_noteRow->show();
        m_field->setFocus(Qt::OtherFocusReason);
    } else if (!writing && m_noteRow) {
        delete m_noteRow;
    }
    m_footer->setVisible(!writing);
    layOut();
}

void SpringBottomBar::resizeEvent(QResizeEvent*) { layOut(); }

void SpringBottomBar::layOut() {
    const QRect inset = rect().adjusted(kSideInset, kTopInset, -kSideInset, -kBottomInset);
    // The footer stands on the bottom of the band, so a dock above it grows the band upwards.
    const QRect row(inset.left(), inset.bottom() + 1 - kRowHeight, inset.width(), kRowHeight);
    m_footer->setGeometry(row);
    if (m_noteRow) m_noteRow->setGeometry(row);
}

}  // namespace glimmet
