/*
 * Turns a live header height into the strip's height and the position and opacity of one content
 * row. Spring reports, a changed target and a new factory all end in applyFrame(), which computes
 * the frame, builds or deletes the row to suit, then sets its fade, input and place. The row is
 * held through a QPointer, so a deleted row reads as none at the next check.
 */
#include "workspace/SpringHeaderBar.h"

#include "kit/KitAccessibility.h"
#include "platform/BarSpringState.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace glimmet {

HeaderSpringFrame headerSpringFrame(std::optional<double> live, double target, bool activeTake) {
    const double h = live.value_or(target);
    // At a height of 35, p is (35 - 12) / 46 = 0.5: the row is half faded and its top stands at
    // -23.
    double p = (h - SpringHeaderBar::kCollapsed) / (SpringHeaderBar::kRowHeight - SpringHeaderBar::kCollapsed);
    // A height that is not a number reads as collapsed.
    if (!(p > 0)) p = 0;
    p = std::min(p, 1.0);
    HeaderSpringFrame frame;
    frame.reveal = p;
    // Between 12 and 58 the row's bottom edge, offset + 58, equals the height, so the row stays
    // flush with the strip's lower edge.
    frame.offset = (1 - p) * -(SpringHeaderBar::kRowHeight - SpringHeaderBar::kCollapsed);
    // std::max would pass a NaN height through, hence the separate test.
    frame.outerHeight = std::isnan(h) ? SpringHeaderBar::kCollapsed : std::max(h, SpringHeaderBar::kCollapsed);
    frame.buildsContent = !activeTake || p > 0.01;
    frame.takesInput = !activeTake;
    return frame;
}

SpringHeaderBar::SpringHeaderBar(BarSpringState& springs, std::function<QWidget*()> makeContent, QWidget* parent)
    : QWidget(parent), m_springs(springs), m_makeContent(std::move(makeContent)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&springs, &BarSpringState::headerChanged, this, &SpringHeaderBar::applyFrame);
    applyFrame();
}

void SpringHeaderBar::setContentFactory(std::function<QWidget*()> makeContent) {
    m_makeContent = std::move(makeContent);
    delete m_content;
    applyFrame();
}

void SpringHeaderBar::setTarget(double targetHeight, bool activeTake) {
    if (targetHeight == m_target && activeTake == m_activeTake) return;
    m_target = targetHeight;
    m_activeTake = activeTake;
    applyFrame();
}

// The widest island; the band centres the bar and gives it what room there is.
QSize SpringHeaderBar::sizeHint() const { return {980, int(std::ceil(m_frame.outerHeight))}; }
QSize SpringHeaderBar::minimumSizeHint() const { return {0, int(std::ceil(m_frame.outerHeight))}; }

void SpringHeaderBar::applyFrame() {
    const HeaderSpringFrame previous = m_frame;
    m_frame = headerSpringFrame(m_springs.header(), m_target, m_activeTake);
    bool fresh = false;
    if (m_frame.buildsContent && !m_content && m_makeContent) {
        fresh = true;
        m_content = m_makeContent();
        m_content->setParent(this);
        m_content->show();
    } else if (!m_frame.buildsContent && m_content) {
        delete m_content;
    }
    if (m_content) {
        if (m_frame.reveal < 1) {
            if (!m_fade) {
                // The widget owns its effect, so removing the effect or deleting the row also
                // clears m_fade.
                m_fade = new QGraphicsOpacityEffect(m_content);
                m_content->setGraphicsEffect(m_fade);
            }
            m_fade->setOpacity(m_frame.reveal);
        } else if (m_fade) {
            // Fully shown, the row paints straight to the island again.
            m_content->setGraphicsEffect(nullptr);
        }
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, !m_frame.takesInput);
        // A freshly made row needs its state set even when takesInput did not change.
        if (fresh || m_frame.takesInput != previous.takesInput)
            KitAccessibility::setHidden(m_content, !m_frame.takesInput);
        place();
    }
    // Both size hints round up, so going from 40.2 to 40.7 asks for no new layout.
    if (std::ceil(m_frame.outerHeight) != std::ceil(previous.outerHeight)) updateGeometry();
}

void SpringHeaderBar::place() { m_content->setGeometry(0, int(std::lround(m_frame.offset)), width(), int(kRowHeight)); }

void SpringHeaderBar::resizeEvent(QResizeEvent*) {
    if (m_content) place();
}

}  // namespace glimmet
