/*
 * Draws a round picture with a rim and a status badge, and crossfades from one badge to the next.
 * A new state sets the current and previous states and restarts one fade value, and each change of
 * that value runs through showBadge, which sets the spinner's opacity and repaints the overlay.
 * The overlay paints both states with opacities that add up to 1. The spinner is a widget of its
 * own above the overlay, so its disc and its geometry have to agree.
 */
#include "workspace/PillThumbnail.h"

#include "gallery/Thumbnail.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/Animator.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/Spinner.h"
#include "kit/TransitionEffect.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

// The spinner's dark disc, and the spinner inside it.
constexpr int kSpinnerDisc = 17;
constexpr int kSpinnerSide = 13;

const QColor& badgeDisc() {
    static const QColor color = QColor::fromRgbF(0.08f, 0.085f, 0.11f);
    return color;
}

}  // namespace

// Drawn above the picture: its white rim and the badge.
class PillThumbnail::Overlay final : public QWidget {
public:
    explicit Overlay(PillThumbnail& owner) : QWidget(&owner), m_owner(owner) {
        // The overlay covers the whole picture, so without this it would take the mouse events
        // meant for what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = kSide;
        painter.setPen(QPen(withOpacity(Qt::white, 0.65), 1.25));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.25 pen, so the whole stroke stays inside the picture's circle.
        painter.drawEllipse(QRectF(0, 0, side, side).adjusted(0.625, 0.625, -0.625, -0.625));

        // A new badge fades in over the old one fading out.
        const double shown = m_owner.badgeShown();
        if (shown < 1) paintBadge(painter, m_owner.m_previous, 1 - shown);
        paintBadge(painter, m_owner.m_state, shown);
    }

private:
    void paintBadge(QPainter& painter, const PillState& state, double opacity) {
        if (opacity <= 0) return;
        // Saved and restored so that the opacity of the outgoing badge does not carry over to the
        // one painted next.
        painter.save();
        painter.setOpacity(opacity);
        const QPointF corner(kSide, kSide);
        auto disc = [&](qreal size) {
            // Pushed 2 points right and down past the picture's corner.
            const QRectF r(corner.x() + 2 - size, corner.y() + 2 - size, size, size);
            painter.setPen(Qt::NoPen);
            painter.setBrush(badgeDisc());
            painter.drawEllipse(r);
            return r;
        };
        switch (pillBadge(state)) {
            // Only the disc is painted here; the turning part is the spinner widget placed over
            // it, from 23 to 40 on both axes.
            case PillBadge::spinner: disc(kSpinnerDisc); break;
            case PillBadge::shelf: {
                const QRectF r = disc(18);
                GlimmetIcon::paint(painter, r.adjusted(3, 3, -3, -3), GlimmetGlyph::shelf, GlimmetColor::amber());
                break;
            }
            case PillBadge::check: {
                const QRectF r = disc(15 + 3);
                GlimmetIcon::paint(painter, r.adjusted(1.5, 1.5, -1.5, -1.5), GlimmetGlyph::check,
                                   GlimmetColor::green());
                break;
            }
            case PillBadge::count: {
                const QFont font = KitFont::font(10, QFont::Bold, this);
                const QString text = QString::number(state.count);
                // At least as wide as it is high, so a short number sits in a circle and a longer
                // one stretches it to a capsule: text 14 wide gives 20. It grows to the left, as
                // the right edge stays at 41, inside the overlay's width of 42.
                const qreal width = std::max(17.0, QFontMetricsF(font).horizontalAdvance(text) + 6);
                const QRectF r(corner.x() + 3 - width, corner.y() + 2 - 17, width, 17);
                painter.setPen(Qt::NoPen);
                painter.fillPath(capsulePath(r), GlimmetColor::amber());
                painter.setPen(GlimmetColor::amberInk());
                painter.setFont(font);
                painter.drawText(r, Qt::AlignCenter, text);
                break;
            }
            case PillBadge::none: break;
        }
        painter.restore();
    }

private:
    PillThumbnail& m_owner;
};

PillThumbnail::PillThumbnail(QWidget* parent)
    : QWidget(parent),
      m_thumbnail(new Thumbnail({}, true, this)),
      m_overlay(new Overlay(*this)),
      m_spinner(new SpinnerView(kSpinnerSide, this)),
      m_badgeFade(1, this, Animator::shared()) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_thumbnail->setGeometry(0, 0, kSide, kSide);
    // Half the side as radius turns the square picture into a circle.
    m_thumbnail->setCornerRadius(kSide / 2.0);
    m_overlay->setGeometry(0, 0, kSide + 4, kSide + 3);
    m_overlay->raise();
    // On its disc, 2 points past the picture's corner.
    m_spinner->setGeometry(kSide + 2 - kSpinnerDisc, kSide + 2 - kSpinnerDisc, kSpinnerDisc, kSpinnerDisc);
    // Raised after the overlay, or the overlay's disc would cover the spinner.
    m_spinner->raise();
    m_spinner->hide();
    connect(&m_badgeFade, &AnimatedValue::valueChanged, this, &PillThumbnail::showBadge);
}

PillThumbnail::~PillThumbnail() = default;

void PillThumbnail::setFile(const QString& path) { m_thumbnail->setPath(path); }

// Example: the check is fully shown, then shelf and count arrive back to back. Shelf makes the
// check the previous state and sets the fade to 0; count finds the fade below 0.5 and keeps the
// check, so the check fades straight into the count. A state with the same badge replaces the old
// one without a fade.
void PillThumbnail::setState(const PillState& state, const Animation& animation) {
    // Another badge, or another count on the count badge, takes over from the one shown.
    // The first state is simply there.
    const bool changed = m_stateSet && (pillBadge(state) != pillBadge(m_state) ||
                                        (pillBadge(state) == PillBadge::count && state.count != m_state.count));
    m_stateSet = true;
    if (changed) {
        // Fading from whichever badge shows more now: a state that came and went before it was seen (two
        // flags changed one after the other) leaves the older badge to fade.
        if (badgeShown() >= 0.5) m_previous = m_state;
        m_badgeFade.set(0);
    }
    // Replaced only after the old state could be kept as the previous one, and before the
    // animation starts, so the fade runs towards the new badge.
    m_state = state;
    if (changed) m_badgeFade.animateTo(1, animation);
    showBadge();
}

// Clamped because the result serves as an opacity, and its complement as that of the old badge.
double PillThumbnail::badgeShown() const { return std::clamp(m_badgeFade.value(), 0.0, 1.0); }

void PillThumbnail::showBadge() {
    const double shown = badgeShown();
    // The sum of both sides of the fade: with a spinner before and after, it stays at 1 and does
    // not dip halfway. At 0 the widget is hidden.
    const double spinner = (pillBadge(m_state) == PillBadge::spinner ? shown : 0) +
                           (pillBadge(m_previous) == PillBadge::spinner && shown < 1 ? 1 - shown : 0);
    m_spinner->setVisible(spinner > 0);
    TransitionEffect::apply(m_spinner, {QTransform(), std::min(spinner, 1.0)});
    m_overlay->update();
}

}  // namespace glimmet
