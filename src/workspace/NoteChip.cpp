/*
 * Paints a one-line note capsule and keeps the widget's state in step with its reveal. setShown()
 * only passes the wish to the presence; the presence's changed signal then sets visibility and
 * click handling, repaints and tells listeners. While painting, the presence supplies an opacity
 * and a transform for the current frame, and paintLabel() draws the content inside them.
 */
#include "workspace/NoteChip.h"

#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/TactileButtonStyle.h"
#include "workspace/StageText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

QFont noteFont(const QPaintDevice* device) { return KitFont::font(10, QFont::Normal, device); }
QFont editFont(const QPaintDevice* device) { return KitFont::font(10, QFont::Medium, device); }

}  // namespace

NoteChip::NoteChip(bool reduceMotion, QWidget* parent)
    : GlassButtonBase({.disabledOpacity = 1, .tactile = true, .animateHover = false}, parent),
      m_presence(false, ContentTransition::controlReveal(reduceMotion), this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_presence, &TransitionPresence::changed, this, [this] {
        // A leaving chip is still visible but no longer shown, so visibility and click handling
        // follow two different questions.
        setVisible(m_presence.isVisible());
        // Leaving, it no longer takes clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents, !m_presence.isShown());
        update();
        emit presenceChanged();
    });
    // Starts hidden, matching the presence, which begins as not shown.
    hide();
}

void NoteChip::setNote(const QString& note) {
    if (note == m_note) return;
    m_note = note;
    setAccessibleName(note);
    update();
}

void NoteChip::setShown(bool shown, const Animation& driving) { m_presence.setShown(shown, driving); }

QSize NoteChip::sizeHint() const {
    // The taller of icon and text sets the height: a text 12 high loses to the icon's 13, giving
    // 13 + 12 = 25.
    const qreal line = std::max(kIconSize, QFontMetricsF(noteFont(this)).height());
    return QSize(200, int(std::ceil(line + 2 * kPaddingY)));
}

void NoteChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const TransitionFrame frame = m_presence.frame(bounds);
    painter.setOpacity(drawnOpacity() * frame.opacity);
    // Combined with the painter's transform rather than replacing it.
    painter.setTransform(frame.transform, true);
    if (tactileStyle()) tactileStyle()->apply(painter, bounds);
    paintLabel(painter, bounds);
}

void NoteChip::paintLabel(QPainter& painter, const QRectF& bounds) {
    GlassSurface::paint(painter, bounds, glassColors(std::nullopt), std::nullopt);
    const QRectF row = bounds.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QFont edit = editFont(this);
    const qreal editWidth = QFontMetricsF(edit).horizontalAdvance(kEdit);

    GlimmetIcon::paint(painter, QRectF(row.left(), row.center().y() - kIconSize / 2, kIconSize, kIconSize),
                       GlimmetGlyph::noteFilled, GlimmetColor::amber());
    const qreal textLeft = row.left() + kIconSize + kSpacing;
    // What the icon and "Edit" leave for the note, never below zero on a narrow chip. At width 200
    // with "Edit" 20 wide: 188 - 20 - 7 - 4 - 32 = 125.
    const qreal textRoom = std::max<qreal>(0, row.right() - editWidth - kSpacing - kMinimumGap - textLeft);
    const QFont font = noteFont(this);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One line: breaks in the note read as spaces.
    QString line = m_note;
    // Replaced before eliding, so that the text measured is the text drawn; a carriage return and
    // line feed pair becomes two spaces.
    for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        line.replace(breakChar, u' ');
    painter.drawText(QRectF(textLeft, row.top(), textRoom, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(line, Qt::ElideRight, textRoom));
    painter.setFont(edit);
    painter.setPen(secondaryTextColor());
    painter.drawText(QRectF(row.right() - editWidth, row.top(), editWidth, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter, kEdit);
}

}  // namespace glimmet
