/*
 * Mirrors the controller's pill state into a row of thumbnail, texts and buttons. Changes arrive
 * as controller signals at follow, which reads the whole state again, hands it to the children and
 * ends in placeMain, where the main area is laid out by hand. Clicks and hovering go the other
 * way, as calls on the controller, and show up here when its signals come back. The text fade and
 * the thumbnail's presence run as separate animations on the same spring.
 */
#include "workspace/UnifiedPillBar.h"

#include "gallery/DragSource.h"
#include "kit/GlimmetColor.h"
#include "kit/Animator.h"
#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/TransitionEffect.h"
#include "studio/Studio.h"
#include "workspace/PillLook.h"
#include "workspace/PillThumbnail.h"
#include "workspace/StageText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace glimmet {

namespace {

constexpr int kLeading = 8, kTrailing = 11, kSpacing = 12;
constexpr double kThumbnailScale = 0.85;

}  // namespace

// The headline over the subline, the old pair fading out as a new one fades in.
class UnifiedPillBar::Texts final : public QWidget {
public:
    explicit Texts(QWidget* parent) : QWidget(parent), m_fade(1, this, Animator::shared()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&m_fade, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setTexts(const PillTexts& texts) {
        // follow passes the texts on any state change; without this check an unrelated signal
        // would start the fade again.
        if (texts == m_current) return;
        // If a fade is still running, the pair that was coming in becomes the old one at full
        // strength and the pair before it is dropped.
        m_previous = m_current;
        m_current = texts;
        m_fade.set(0);
        m_fade.animateTo(1, stateAnimation());
        update();
    }

    QSize sizeHint() const override {
        // The height is fixed to the two font heights plus a gap of 2, the same gap paintPair
        // leaves; change both together. The width of 120 is only a hint, as the texts take what
        // room they get and are elided.
        return {120,
                int(std::ceil(QFontMetricsF(headlineFont()).height() + 2 + QFontMetricsF(sublineFont()).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The spring may run past 1, which would give the old pair a negative opacity.
        const qreal p = std::clamp(m_fade.value(), 0.0, 1.0);
        if (p < 1) paintPair(painter, m_previous, 1 - p);
        paintPair(painter, m_current, p);
    }

private:
    QFont headlineFont() const { return KitFont::font(13.5, QFont::DemiBold, this); }
    QFont sublineFont() const { return KitFont::font(11.5, QFont::Medium, this); }

    void paintPair(QPainter& painter, const PillTexts& texts, qreal opacity) {
        if (opacity <= 0) return;
        painter.setOpacity(opacity);
        const QFontMetricsF head(headlineFont()), sub(sublineFont());
        painter.setFont(headlineFont());
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, width(), head.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         head.elidedText(texts.headline, Qt::ElideRight, width()));
        painter.setFont(sublineFont());
        painter.setPen(secondaryTextColor());
        painter.drawText(QRectF(0, head.height() + 2, width(), sub.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         sub.elidedText(texts.subline, Qt::ElideRight, width()));
    }

    PillTexts m_previous, m_current;
    AnimatedValue m_fade;
};

PillMainArea::PillMainArea(Studio& studio) : m_studio(studio) { KitAccessibility::manageButton(this); }

void PillMainArea::accessibilityPress() {
    // The retry flag is read at the press, so the action fits the state of that moment.
    if (m_studio.pillRetryCopy())
        m_studio.copyPillThought();
    else
        m_studio.reopenPillThought();
}

const Animation& UnifiedPillBar::stateAnimation() {
    // One static object serves the texts, the thumbnail's state and its presence, so they move in
    // step, and the returned reference stays valid.
    static const Animation animation = Animation::spring(0.28, 0.84);
    return animation;
}

// Members are initialised in the order they are declared, so m_main has to stay ahead of the
// thumbnail, the texts and the drag source, which take it as their parent. It is made without a
// parent itself and gets the bar as one when the row takes it in.
UnifiedPillBar::UnifiedPillBar(Studio& studio, QWidget* parent)
    : QWidget(parent),
      m_studio(studio),
      m_main(new PillMainArea(studio)),
      m_thumbnail(new PillThumbnail(m_main)),
      m_textView(new Texts(m_main)),
      m_drag(new DragSource(m_main)),
      m_copy(new GlassActionButton(QStringLiteral("Copy"), std::nullopt, std::nullopt, std::nullopt,
                                   ActionEmphasis::prominent, true, false, std::nullopt)),
      m_dismiss(new GlassIconButton(QStringLiteral("Dismiss"), GlimmetGlyph::close, std::nullopt, std::nullopt, false,
                                    32, 0)),
      m_thumbnailPresence(0, this, Animator::shared()) {
    useLightLabels(*this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kLeading, 0, kTrailing, 0);
    row->setSpacing(kSpacing);
    m_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_main->setAccessibleDescription(kMainHelp);
    // The main area has no layout of its own. Its size also changes without the bar's, for example
    // when Copy gives way to Dismiss, so its resize events are watched to place the children
    // again.
    m_main->installEventFilter(this);
    row->addWidget(m_main, 1);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));

    m_drag->setStudio(&studio);
    m_drag->setQuick(true);
    m_drag->setToolTip(kMainHelp);
    m_drag->raise();

    connect(m_copy, &GlassActionButton::clicked, this, [this] { m_studio.copyPillThought(); });
    connect(m_dismiss, &GlassIconButton::clicked, this, [this] { m_studio.hideCompletely(true, true); });
    // placeMain reads the presence as it stands, so it runs on the animation's steps and once more
    // when it has settled.
    connect(&m_thumbnailPresence, &AnimatedValue::valueChanged, this, &UnifiedPillBar::placeMain);
    connect(&m_thumbnailPresence, &AnimatedValue::settled, this, &UnifiedPillBar::placeMain);
    for (auto signal : {&Studio::savedIDChanged, &Studio::savedFileChanged, &Studio::pillPreparingChanged,
                        &Studio::pillCopiedChanged, &Studio::pillShelvedChanged, &Studio::pillRetryCopyChanged,
                        &Studio::agentIDsChanged, &Studio::agentPackageChanged})
        connect(&studio, signal, this, &UnifiedPillBar::follow);
    // Set ahead of follow, which then animates to the value already held: a pill built with a file
    // shows its thumbnail at once instead of springing it in.
    m_thumbnailPresence.set(studio.savedFile().isEmpty() ? 0 : 1);
    follow();
}

// Reads everything again whichever signal came, so the order of the signals does not matter.
// Several of them in a row cost repeated passes, but the animations start from changed values.
void UnifiedPillBar::follow() {
    const PillState state = pillStateOf(m_studio);
    m_texts = pillTexts(state);
    m_textView->setTexts(m_texts);
    m_thumbnail->setState(state, stateAnimation());
    // An empty file is not passed on: the thumbnail keeps its last picture while it fades out.
    if (!m_studio.savedFile().isEmpty()) m_thumbnail->setFile(m_studio.savedFile());
    m_thumbnailPresence.animateTo(m_studio.savedFile().isEmpty() ? 0 : 1, stateAnimation());
    // The two buttons share one place in the row, and exactly one of them is visible.
    m_copy->setVisible(m_studio.pillRetryCopy());
    m_dismiss->setVisible(!m_studio.pillRetryCopy());
    // Without a thought there is nothing to click or drag.
    m_drag->setId(m_studio.savedID());
    m_drag->setVisible(!m_studio.savedID().isNull());
    // A screen reader gets both lines as one name, such as "Copied. Click to reopen".
    m_main->setAccessibleName(m_texts.headline + QStringLiteral(". ") + m_texts.subline);
    placeMain();
}

void UnifiedPillBar::placeMain() {
    const QRect area = m_main->rect();
    // The spring may leave the range at either end; the opacity and the text's left edge need 0 to
    // 1.
    const double presence = std::clamp(m_thumbnailPresence.value(), 0.0, 1.0);
    const QSize thumb = m_thumbnail->sizeHint();
    const bool showsThumbnail = presence > 0;
    m_thumbnail->setVisible(showsThumbnail);
    // The thumbnail fades in and the text makes room as it does.
    m_thumbnail->setGeometry(QRect(QPoint(0, (area.height() - PillThumbnail::kSide) / 2), thumb));
    // It comes and goes scaled about its centre as it fades, or only fading under reduce motion; a
    // thumbnail at rest draws straight.
    const ContentTransition transition = Animator::shared()->reduceMotion()
                                             ? ContentTransition::opacity()
                                             : ContentTransition::scaleAndFade(kThumbnailScale);
    // The transition is applied to the thumbnail's drawing, while its geometry stays at full size.
    // The presence therefore drives the fade and the text's shift together.
    TransitionEffect::apply(m_thumbnail, transitionFrame(transition.insertion, m_thumbnail->rect(), presence));
    // At half presence the text starts at half the thumbnail's side plus 6, and at 0 it takes the
    // full width.
    const int textLeft = showsThumbnail ? qRound((PillThumbnail::kSide + kSpacing) * presence) : 0;
    const int textHeight = m_textView->sizeHint().height();
    // In a main area narrower than the thumbnail the width would turn negative, hence the floor of
    // 0.
    m_textView->setGeometry(textLeft, (area.height() - textHeight) / 2, std::max(0, area.width() - textLeft),
                            textHeight);
    m_drag->setGeometry(area);
    // The drag source covers the thumbnail and the texts and has to stay on top to get the mouse.
    m_drag->raise();
}

bool UnifiedPillBar::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; the base's answer lets the main area handle it as usual.
    if (watched == m_main && event->type() == QEvent::Resize) placeMain();
    return QWidget::eventFilter(watched, event);
}

void UnifiedPillBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Hovering counts for the whole bar, buttons included, since moving onto a child does not
    // leave the parent.
    m_studio.setPillHovered(true);
}

void UnifiedPillBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_studio.setPillHovered(false);
}

}  // namespace glimmet
