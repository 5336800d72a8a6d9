/*
 * Lays out and paints a capsule button whose contents change by animation. Setters that affect the
 * layout store their value and call rebuild(), which matches the parts from wantedParts() with
 * those in m_parts by identity. Matching parts are kept and slide, new ones come in, and unwanted
 * ones stay until their removal has played. The animated width drives both the size hint and the
 * capsule, and paintLabel() draws whatever state the animated values have reached. While a spinner
 * is visible, a ticker supplies its time and repaints.
 */
#include "kit/GlassActionButton.h"

#include "kit/Animator.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "kit/Spinner.h"
#include "kit/SystemSymbol.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmet {

namespace {

enum class PartKind { spinner, glyph, symbol, title, elapsed, keycap };

// rebuild() asks for this once, when it creates a part, so a changed motion setting reaches only
// parts made afterwards.
ContentTransition transitionFor(PartKind kind, bool reduceMotion) {
    switch (kind) {
        case PartKind::spinner:
            return reduceMotion ? ContentTransition::opacity() : ContentTransition::scaleAndFade(0.7);
        case PartKind::glyph: return ContentTransition::controlReveal(reduceMotion);
        case PartKind::keycap:
            return reduceMotion ? ContentTransition::opacity() : ContentTransition::scaleAndFade(0.85);
        case PartKind::symbol:
        case PartKind::title:
        case PartKind::elapsed: return ContentTransition::opacity();
    }
    return ContentTransition::opacity();
}

}  // namespace

// What a part shows; `identity` decides whether a change keeps the part (and animates it) or replaces it.
struct GlassActionButton::Wanted {
    PartKind kind;
    // Title, elapsed time and keycap use a fixed word, so new text keeps the part. Symbols include
    // their name, so another symbol replaces the old one.
    QString identity;
    QString text;  // title, elapsed, keycap label or symbol name
    GlimmetGlyph glyph = GlimmetGlyph::record;
    QSizeF size;
};

// One part from its arrival until its removal has played. Its animated objects send the signals
// that repaint the button, so destroying the part ends those connections too.
struct GlassActionButton::Part {
    Wanted content;
    std::unique_ptr<TransitionPresence> presence;
    std::unique_ptr<AnimatedValue> stopness;  // record/stop glyphs
    std::unique_ptr<AnimatedValue> x;         // left edge from the capsule's left, moving with the change
    qreal y = 0;

    // The origin is the capsule's top left corner, to which paintLabel() moves the painter. A part
    // that layOutParts() has not placed yet reads as 0.
    QRectF rect() const { return QRectF(QPointF(x ? x->value() : 0, y), content.size); }
};

const Animation& GlassActionButton::loadingAnimation() {
    static const Animation loading = Animation::spring(0.24, 0.82);
    return loading;
}

GlassActionButton::GlassActionButton(const QString& title, std::optional<GlimmetGlyph> glyph,
                                     std::optional<QString> systemImage, std::optional<QString> keycap,
                                     Emphasis emphasis, bool compact, bool loading, std::optional<QString> elapsed,
                                     QWidget* parent)
    : GlassButtonBase({.disabledOpacity = kActionButtonDisabledOpacity, .tactile = true, .animateHover = true}, parent),
      m_title(title),
      m_glyph(glyph),
      m_systemImage(std::move(systemImage)),
      m_keycap(std::move(keycap)),
      m_emphasis(emphasis),
      m_compact(compact),
      m_loading(loading),
      m_elapsed(std::move(elapsed)),
      m_width(0, this) {
    KitAccessibility::manage(this);
    // The size hint follows this value, so the surrounding layout has to hear of each step as well
    // as the painting.
    connect(&m_width, &AnimatedValue::valueChanged, this, [this] {
        updateGeometry();
        update();
    });
    rebuild(Animation::none());
    m_width.set(idealWidth());
    updateAccessibility();
}

GlassActionButton::~GlassActionButton() {
    // The ticker's callback captures this button, so it has to be gone before the button is.
    if (m_ticker && m_width.animator()) m_width.animator()->removeTicker(m_ticker);
}

void GlassActionButton::setTitle(const QString& title) {
    // An equal value returns early, here and in the other setters, so repeating a call does not
    // start another change.
    if (title == m_title) return;
    m_title = title;
    rebuild(Animation::island());
}

void GlassActionButton::setGlyph(std::optional<GlimmetGlyph> glyph, const Animation& animation) {
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    rebuild(animation);
}

void GlassActionButton::setSystemImage(std::optional<QString> name, const Animation& animation) {
    if (name == m_systemImage) return;
    m_systemImage = std::move(name);
    rebuild(animation);
}

void GlassActionButton::setKeycap(std::optional<QString> keycap, const Animation& animation) {
    if (keycap == m_keycap) return;
    m_keycap = std::move(keycap);
    rebuild(animation);
}

void GlassActionButton::setEmphasis(Emphasis emphasis) {
    if (emphasis == m_emphasis) return;
    m_emphasis = emphasis;
    // Colours are looked up from the emphasis while painting, so a repaint applies it at once,
    // without a rebuild or an animation.
    update();
}

void GlassActionButton::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    rebuild(Animation::none());
}

void GlassActionButton::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    rebuild(loadingAnimation());
}

void GlassActionButton::setElapsed(std::optional<QString> elapsed, const Animation& animation) {
    if (elapsed == m_elapsed) return;
    m_elapsed = std::move(elapsed);
    rebuild(animation);
}

std::vector<GlassActionButton::Wanted> GlassActionButton::wantedParts() const {
    const ActionButtonMeasures m = measures();
    std::vector<Wanted> wanted;
    // The leading place holds at most one part: the spinner wins over the glyph, and the glyph
    // over the symbol. Loading also hides the elapsed time and the keycap below, but the title
    // stays.
    if (m_loading) {
        wanted.push_back({PartKind::spinner, QStringLiteral("spinner"), {}, {}, {kSpinnerSide, kSpinnerSide}});
    } else if (m_glyph) {
        // Glyphs that share an identity are kept as one part by rebuild() instead of being
        // swapped.
        wanted.push_back({PartKind::glyph,
                          QStringLiteral("glyph:") + actionButtonGlyphIdentity(*m_glyph),
                          {},
                          *m_glyph,
                          {m.glyphSide, m.glyphSide}});
    } else if (m_systemImage) {
        wanted.push_back({PartKind::symbol,
                          QStringLiteral("symbol:") + *m_systemImage,
                          *m_systemImage,
                          {},
                          SystemSymbol::size(m.symbolFontSize)});
    }
    if (!m_title.isEmpty()) {
        const QFontMetricsF metrics(KitFont::font(m.titleFontSize, QFont::DemiBold, this));
        wanted.push_back({PartKind::title,
                          QStringLiteral("title"),
                          m_title,
                          {},
                          {metrics.horizontalAdvance(m_title), metrics.height()}});
    }
    if (m_elapsed && !m_loading) {
        const QFont font = KitFont::font(m.elapsedFontSize, QFont::DemiBold, this);
        // The width comes from the monospaced-digit measure because paintPart() draws this text
        // with monospaced digits; plain metrics could set aside the wrong room.
        wanted.push_back({PartKind::elapsed,
                          QStringLiteral("elapsed"),
                          *m_elapsed,
                          {},
                          {monospacedDigitsWidth(font, *m_elapsed), QFontMetricsF(font).height()}});
    }
    if (m_keycap && !m_loading)
        wanted.push_back({PartKind::keycap, QStringLiteral("keycap"), *m_keycap, {}, Keycap::size(*m_keycap, this)});
    return wanted;
}

qreal GlassActionButton::idealWidth() const {
    const ActionButtonMeasures m = measures();
    const auto wanted = wantedParts();
    // Only wanted parts count, not leaving ones. A padding of 12, a spacing of 6 and parts 16 and
    // 40 wide give 24 + 56 + 6 = 86.
    qreal width = 2 * m.horizontalPadding;
    for (const auto& part : wanted) width += part.size.width();
    // The check also covers an empty list, where the unsigned size minus one would wrap round to a
    // huge number.
    if (wanted.size() > 1) width += m.spacing * qreal(wanted.size() - 1);
    return width;
}

QStringList GlassActionButton::shownParts() const {
    QStringList ids;
    for (const auto& part : m_parts) {
        // Parts that are still fading out are left out.
        if (part->presence->isShown()) ids << part->content.identity;
    }
    return ids;
}

void GlassActionButton::rebuild(const Animation& animation) {
    const Animator* animator = m_width.animator();
    const bool reduce = animator && animator->reduceMotion();
    const auto wanted = wantedParts();

    // Unwanted parts only begin to leave here. They remain in m_parts, and those still visible are
    // carried over after the wanted ones.
    for (auto& part : m_parts) {
        const bool stays = std::any_of(wanted.begin(), wanted.end(),
                                       [&](const Wanted& w) { return w.identity == part->content.identity; });
        if (!stays) part->presence->setShown(false, animation);
    }
    std::vector<std::unique_ptr<Part>> ordered;
    for (const Wanted& w : wanted) {
        // The search includes parts on their way out, so one that is wanted again is turned round
        // and reused instead of appearing twice.
        auto existing = std::find_if(m_parts.begin(), m_parts.end(),
                                     [&](const auto& p) { return p && p->content.identity == w.identity; });
        std::unique_ptr<Part> part;
        if (existing != m_parts.end()) {
            part = std::move(*existing);
            // Erasing at once means that after this loop m_parts holds only the parts that are not
            // wanted.
            m_parts.erase(existing);
        } else {
            part = std::make_unique<Part>();
            // A new part starts hidden, so that showing it further down plays its insertion.
            part->presence =
                std::make_unique<TransitionPresence>(false, transitionFor(w.kind, reduce), nullptr, m_width.animator());
            connect(part->presence.get(), &TransitionPresence::changed, this, qOverload<>(&QWidget::update));
            if (w.kind == PartKind::glyph && isRecordOrStop(w.glyph)) {
                // Starts at the value of its own glyph, so a new stop glyph comes in as a stop
                // instead of morphing from record.
                part->stopness =
                    std::make_unique<AnimatedValue>(w.glyph == GlimmetGlyph::stop ? 1 : 0, nullptr, m_width.animator());
                connect(part->stopness.get(), &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
            }
        }
        if (part->stopness) part->stopness->animateTo(w.glyph == GlimmetGlyph::stop ? 1 : 0, animation);
        // A kept part takes its new text and size at once; its position and its record/stop shape
        // are what animate.
        part->content = w;
        part->presence->setShown(true, animation);
        ordered.push_back(std::move(part));
    }
    // Parts on their way out stay until their removal has played.
    for (auto& part : m_parts) {
        if (part->presence->isVisible()) ordered.push_back(std::move(part));
    }
    // Parts not moved into the new list are finished with and are destroyed here.
    m_parts = std::move(ordered);

    m_width.animateTo(idealWidth(), animation);
    // Needs the new list in place, since the order in m_parts is the order from left to right. The
    // ticker check below reads the same list.
    layOutParts(animation);
    updateAccessibility();
    updateTicker();
    updateGeometry();
    update();
}

QRectF GlassActionButton::capsuleRect() const {
    const qreal height = measures().height;
    // Never narrower than it is high, so a button with very little in it becomes a circle.
    const qreal width = std::max(m_width.value(), height);
    const QRectF bounds = rect();
    // Centred in the widget, so the capsule stays in the middle when the layout gives more room
    // than it fills.
    return QRectF(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
}

void GlassActionButton::layOutParts(const Animation& animation) {
    const ActionButtonMeasures m = measures();
    // Parts that stay slide to their new places with the change; new ones start in place (their transition
    // brings them in); leaving ones stay where they were.
    qreal x = m.horizontalPadding;
    for (auto& part : m_parts) {
        if (!part->presence->isShown()) continue;
        const QSizeF s = part->content.size;
        part->y = (m.height - s.height()) / 2;
        if (!part->x) {
            part->x = std::make_unique<AnimatedValue>(x, nullptr, m_width.animator());
            connect(part->x.get(), &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
        } else {
            part->x->animateTo(x, animation);
        }
        // With a padding of 12, a spacing of 6 and a first part 16 wide, the second starts at 12 +
        // 16 + 6 = 34. Leaving parts were skipped and take no room.
        x += s.width() + m.spacing;
    }
}

QSize GlassActionButton::sizeHint() const {
    // Uses the width reached so far, not the final one, so neighbours move along with the
    // animation. Rounding up keeps a width of 86.2 from being cut to 86.
    return QSize(int(std::ceil(std::max(m_width.value(), measures().height))), int(std::ceil(measures().height)));
}

QPainterPath GlassActionButton::hitShape() const { return capsulePath(capsuleRect()); }

bool GlassActionButton::event(QEvent* event) {
    const bool handled = GlassButtonBase::event(event);
    // The description is taken from the tooltip, so it has to be refreshed when the tooltip
    // changes.
    if (event->type() == QEvent::ToolTipChange) updateAccessibility();
    return handled;
}

void GlassActionButton::updateAccessibility() {
    setAccessibleName(actionButtonAccessibleLabel(m_title, m_glyph));
    // The help a pointer reads, as header buttons give it; without help, the key that presses it.
    setAccessibleDescription(toolTip().isEmpty() ? actionButtonAccessibleHint(m_keycap) : toolTip());
    KitAccessibility::setValue(this, actionButtonAccessibleValue(m_elapsed, m_loading));
}

void GlassActionButton::updateTicker() {
    Animator* animator = m_width.animator();
    if (!animator) return;
    // Tests for visible, not shown, so that a spinner keeps turning while it fades out.
    const bool spinning = std::any_of(m_parts.begin(), m_parts.end(), [](const auto& p) {
        return p->content.kind == PartKind::spinner && p->presence->isVisible();
    });
    if (spinning && !m_ticker) {
        m_ticker = animator->addTicker(this, [this](double now) {
            m_spinnerTime = now;
            update();
            // No other call follows when the spinner's removal ends, so the ticker checks for
            // itself whether to stop. This means removeTicker() can run from inside the ticker's
            // own callback.
            updateTicker();
        });
    } else if (!spinning && m_ticker) {
        animator->removeTicker(m_ticker);
        // Zero stands for no ticker; without the reset the next spinner would not get one.
        m_ticker = 0;
    }
}

void GlassActionButton::paintLabel(QPainter& painter, const QRectF&) {
    // Drop parts whose removal has finished.
    m_parts.erase(
        std::remove_if(m_parts.begin(), m_parts.end(), [](const auto& p) { return !p->presence->isVisible(); }),
        m_parts.end());

    const QRectF capsule = capsuleRect();
    const QPainterPath shape = capsulePath(capsule);
    const qreal hover = hoverProgress();
    // An emphasis without a flat fill gets the glass look. One with a resting fill must also have
    // a hover fill, because both are dereferenced below.
    const bool glass = !actionButtonFlatFill(m_emphasis, false).has_value();

    GlassColors glassLook;
    if (glass) {
        glassLook = blendGlassColors(glassColors(std::nullopt), glassColors(withOpacity(Qt::white, 0.14)), hover);
        painter.fillPath(shape, glassLook.fill);
    } else {
        painter.fillPath(shape, blendColors(*actionButtonFlatFill(m_emphasis, false),
                                            *actionButtonFlatFill(m_emphasis, true), hover));
    }

    painter.save();
    // The clip is in widget coordinates, so it is set before the painter moves to the capsule's
    // corner. It cuts off parts that reach past the edge while the width is still catching up.
    painter.setClipPath(shape);
    painter.translate(capsule.topLeft());
    // Leaving parts sit at the end of the list, so they are painted over the ones that replace
    // them.
    for (auto& part : m_parts) paintPart(painter, *part);
    painter.restore();

    // Drawn after the restore, so the clip does not shave the line and the contents do not cover
    // it.
    GlassSurface::paintHairline(painter, capsule, actionButtonOutlineColor(m_emphasis), std::nullopt, 1);
    if (glass) GlassSurface::paintHairline(painter, capsule, glassLook.hairline, std::nullopt);
}

void GlassActionButton::paintPart(QPainter& painter, Part& part) {
    const ActionButtonMeasures m = measures();
    const QColor content = actionButtonContentColor(m_emphasis, primaryLabelColor());
    const QRectF r = part.rect();
    const TransitionFrame frame = part.presence->frame(r);
    if (frame.opacity <= 0) return;
    painter.save();
    // setOpacity() replaces the current value, so the part's share is multiplied in: a painter at
    // 0.5 and a part at 0.4 give 0.2.
    painter.setOpacity(painter.opacity() * frame.opacity);
    // Passing true adds this transform to the move to the capsule's corner; without it the part
    // would be drawn from the widget's origin.
    painter.setTransform(frame.transform, true);
    switch (part.content.kind) {
        case PartKind::spinner: {
            paintSpinner(painter, r, m_spinnerTime, content);
            break;
        }
        case PartKind::glyph: {
            const QColor ink = actionButtonGlyphColor(part.content.glyph, content);
            // Only parts created for a record or stop glyph have this value; they are drawn at the
            // shape in between that it has reached.
            if (part.stopness)
                GlimmetIcon::paintRecordStop(painter, r, part.stopness->value(), ink);
            else
                GlimmetIcon::paint(painter, r, part.content.glyph, ink);
            break;
        }
        case PartKind::symbol:
            SystemSymbol::paint(painter, r, part.content.text, m.symbolFontSize, QFont::DemiBold, content);
            break;
        case PartKind::title:
            painter.setPen(content);
            painter.setFont(KitFont::font(m.titleFontSize, QFont::DemiBold, this));
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, part.content.text);
            break;
        case PartKind::elapsed:
            painter.setPen(withOpacity(Qt::white, 0.9));
            painter.setFont(KitFont::font(m.elapsedFontSize, QFont::DemiBold, this));
            drawMonospacedDigits(painter, r, part.content.text, Qt::AlignHCenter);
            break;
        case PartKind::keycap:
            Keycap::paint(painter, r, part.content.text, actionButtonKeycapStyle(m_emphasis), this);
            break;
    }
    painter.restore();
}

}  // namespace glimmet
