#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace glimmet {

class BarSpringState;

// Where the header's content stands for one live header height.
struct HeaderSpringFrame {
    double reveal = 1;        // 0 collapsed … 1 shown
    double offset = 0;        // the content row's top, ≤ 0: it slides up out of the strip
    double outerHeight = 58;  // the strip, never lower than 12
    bool buildsContent = true;
    bool takesInput = true;

    bool operator==(const HeaderSpringFrame&) const = default;
};

// `live`: the shell's header height on this frame, none before it first reports (the target counts then).
HeaderSpringFrame headerSpringFrame(std::optional<double> live, double target, bool activeTake);

// The header strip: it follows the shell's header spring frame by frame, sliding its 58-point content row
// up and fading it as the strip shrinks, so the bar moves with the shell rather than with an animation of
// its own. A frame moves and fades the row; it never lays the row out again. During a take the row takes
// no clicks, and once collapsed it is not built at all.
class SpringHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 58;
    static constexpr double kCollapsed = 12;

    SpringHeaderBar(BarSpringState& springs, std::function<QWidget*()> makeContent, QWidget* parent = nullptr);
    // Replaces the content row with one the new factory makes.
    void setContentFactory(std::function<QWidget*()> makeContent);

    // The height the island heads for and whether a take runs.
    void setTarget(double targetHeight, bool activeTake);
    double targetHeight() const { return m_target; }
    bool activeTake() const { return m_activeTake; }

    HeaderSpringFrame frame() const { return m_frame; }
    // The content row; none while a collapsed take holds no controls.
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFrame();
    void place();

    BarSpringState& m_springs;
    std::function<QWidget*()> m_makeContent;
    double m_target = kRowHeight;
    bool m_activeTake = false;
    HeaderSpringFrame m_frame;
    QPointer<QWidget> m_content;
    QPointer<QGraphicsOpacityEffect> m_fade;
};

}  // namespace glimmet
