#include "kit/TransitionEffect.h"
#include "kit/WidgetTransition.h"
#include "support/SteppedAnimator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

// A plain block of one colour.
class Block final : public QWidget {
public:
    Block(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

QImage renderOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

}  // namespace

// A widget drawn moved out of its own rect shows where it is drawn, wherever it lies in its parent: here shrunk to
// 0.9 about its bottom and moved 8 points down, as a control starts its reveal, low in a tall parent.
TEST(TransitionEffect, DrawsAWidgetMovedBeyondItsRect) {
    QWidget parent;
    parent.resize(200, 220);
    auto* block = new Block(Qt::red, &parent);
    block->setGeometry(20, 150, 100, 40);
    parent.show();
    TransitionFrame frame = transitionFrame(ContentTransition::controlReveal(false).insertion, block->rect(), 0);
    frame.opacity = 1;
    TransitionEffect::apply(block, frame);
    // Drawn from 150 + 12 to 150 + 48, and from 25 to 115 across.
    const QImage image = renderOf(parent);
    EXPECT_EQ(image.pixelColor(70, 155), QColor(Qt::white)) << "the top of its place is left";
    EXPECT_EQ(image.pixelColor(70, 170), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(70, 195), QColor(Qt::red)) << "drawn past its own bottom";
    EXPECT_EQ(image.pixelColor(22, 170), QColor(Qt::white)) << "narrower";
    // In place it draws straight, without an effect.
    TransitionEffect::apply(block, {});
    EXPECT_EQ(block->graphicsEffect(), nullptr);
    EXPECT_EQ(renderOf(parent).pixelColor(70, 155), QColor(Qt::red));
}

// A widget carried in arrives along the animation that drives it; sent out it takes no clicks and no keys, goes on
// the transition's own animation and is deleted once gone. With reduced motion both happen at once.
TEST(WidgetTransition, ArrivesLeavesAndIsDeletedOnceGone) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        SteppedAnimator stepped(reduce);
        QWidget window;
        window.resize(300, 100);
        auto* layout = new QVBoxLayout(&window);
        QPointer<QLineEdit> field = new QLineEdit;
        layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        auto* transition = new WidgetTransition(field, ContentTransition::controlReveal(reduce), false);
        EXPECT_EQ(WidgetTransition::of(field), transition);
        transition->arrive(Animation::island());
        AnimatedValue probe(0, nullptr, stepped.animator());
        probe.animateTo(1, Animation::island());
        if (!reduce) {
            ASSERT_TRUE(field->graphicsEffect());
            stepped.run(3 / 60.0);
            EXPECT_GT(transition->presence(), 0);
            EXPECT_NEAR(transition->presence(), probe.value(), 1e-9);
        }
        stepped.run(2);
        EXPECT_EQ(transition->presence(), 1);
        EXPECT_EQ(field->graphicsEffect(), nullptr);

        field->setFocus();
        const bool onItsWay = transition->leave(Animation::island());
        EXPECT_EQ(onItsWay, !reduce);
        EXPECT_TRUE(transition->isLeaving());
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(field->testAttribute(Qt::WA_TransparentForMouseEvents));
        if (!reduce) {
            EXPECT_TRUE(field->isVisible());
            stepped.run(0.09);
        }
        EXPECT_FALSE(field->isVisible()) << "gone within the reveal's own 0.09 s";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(field);
    }
}

// One sent out before it set out is gone at once.
TEST(WidgetTransition, OneThatNeverArrivedIsGoneAtOnce) {
    SteppedAnimator stepped(false);
    QWidget window;
    QPointer<QWidget> block = new Block(Qt::blue, &window);
    auto* transition = new WidgetTransition(block, ContentTransition::islandMorph(false), false);
    EXPECT_FALSE(transition->leave(Animation::island()));
    EXPECT_TRUE(block->isHidden());
}
