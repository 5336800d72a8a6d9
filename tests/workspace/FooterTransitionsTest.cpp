#include "workspace/FooterRow.h"
#include "workspace/IslandScene.h"
#include "workspace/SpringBottomBar.h"

#include "kit/AnimatedValue.h"
#include "kit/TransitionEffect.h"
#include "kit/WidgetTransition.h"
#include "support/CarriedWidget.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace glimmet;

namespace {

using Arrange = std::function<void(test::IslandScene&)>;

FooterRow* footerOf(test::IslandScene& scene) { return scene.find<SpringBottomBar>()->footer(); }

// The widget of the footer's element with `key`, if one is there.
QWidget* elementWidget(test::IslandScene& scene, const QString& key) {
    FooterRow* row = footerOf(scene);
    const auto& elements = row->content().elements;
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].key == key) return row->elementWidgets()[i];
    return nullptr;
}

// The far edge a part travels from or to, and what carries it.
struct Edge {
    double scale;
    std::function<QPointF(const QWidget&)> anchor;
    double offsetY;
    Animation drives;
};

const Edge kRevealIn{0.9, test::bottomMiddle, 8, Animation::standard()};
const Edge kRevealOut{0.9, test::middle, -8, Animation::easeOut(0.09)};
const Edge kCountFade{FooterRow::kFadeScale, test::middle, 0, Animation::standard()};

struct Part {
    QString key;  // an element of the footer; empty for the footer row itself
    Edge edge;
};

const Arrange companionReady = [](test::IslandScene& s) {
    s.h.phone->become(WirelessPhase::ready);
    s.h.phone->picture.markDirectStreamActive(QSize(1179, 2556));
};

void twoOnTheShelf(test::IslandScene& s, bool pickBoth) {
    const QUuid a = s.h.shelf().add(s.h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
    const QUuid b = s.h.shelf().add(s.h.png(QStringLiteral("b.png")), std::nullopt, ThoughtBucket::shelf);
    s.studio().browse(Page::shelf);
    s.studio().selectCard(a, false, false);
    if (pickBoth) s.studio().selectCard(b, false, true);
}

}  // namespace

// Inside one footer row the controls that come and go run their transitions: the selection count fades in and out
// grown from 0.92 about its centre; Cancel and the progress row come in as controls are revealed while Screenshot
// leaves on its own quick ease-out; Record stays the same button through "Starting…" and leaves at once for the
// progress row. Coming from another row, the capture controls' row itself comes in as a control is revealed. Each
// part follows its animation as an independent one on the same clock does; with reduced motion all land at once.
TEST(FooterTransitions, ControlsComeAndGoWithTheirTransitions) {
    struct Case {
        const char* name;
        Arrange before;
        Arrange change;
        std::optional<Part> arriving;
        std::optional<Part> leaving;
        QString kept;        // a control that stays the same widget
        QString goneAtOnce;  // a control that leaves without a transition
        std::optional<Part> alsoArriving;
    };
    const Case cases[] = {
        {"footer-count-arriving",
         [](test::IslandScene& s) { twoOnTheShelf(s, false); },
         [](test::IslandScene& s) {
             // The one not picked yet joins the selection.
             for (const Thought& thought : s.h.shelf().thoughts())
                 if (!s.studio().ids().contains(thought.id)) s.studio().selectCard(thought.id, false, true);
         },
         Part{QStringLiteral("selectionCount"), kCountFade},
         std::nullopt,
         {},
         {},
         std::nullopt},
        {"footer-count-leaving",
         [](test::IslandScene& s) { twoOnTheShelf(s, true); },
         [](test::IslandScene& s) { s.studio().selectCard(s.h.shelf().thoughts().first().id, false, false); },
         std::nullopt,
         Part{QStringLiteral("selectionCount"), kCountFade},
         {},
         {},
         std::nullopt},
        {"footer-cancel-arriving",
         companionReady,
         [](test::IslandScene& s) { s.studio().action("r"); },
         Part{QStringLiteral("cancel"), kRevealIn},
         Part{QStringLiteral("screenshot"), kRevealOut},
         QStringLiteral("record"),
         {},
         std::nullopt},
        {"footer-progress-arriving",
         companionReady,
         [](test::IslandScene& s) {
             s.studio().action("s");
             s.h.clock->advance(0.2);
         },
         Part{QStringLiteral("progress"), kRevealIn},
         Part{QStringLiteral("screenshot"), kRevealOut},
         {},
         QStringLiteral("record"),
         Part{QStringLiteral("cancel"), kRevealIn}},
        {"footer-capture-row-arriving",
         [](test::IslandScene&) {},
         companionReady,
         Part{{}, kRevealIn},
         std::nullopt,
         {},
         {},
         std::nullopt},
    };
    for (const bool reduce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reduce ? ", reduced motion" : ""));
            test::IslandScene scene(reduce);
            c.before(scene);
            scene.render();
            scene.animator.run(2);
            FooterRow* row = footerOf(scene);
            const auto widgetOf = [&](const Part& part) -> QWidget* {
                return part.key.isEmpty() ? row : elementWidget(scene, part.key);
            };
            QPointer<QWidget> leaving = c.leaving ? widgetOf(*c.leaving) : nullptr;
            QPointer<QWidget> kept = c.kept.isEmpty() ? nullptr : elementWidget(scene, c.kept);
            QPointer<QWidget> gone = c.goneAtOnce.isEmpty() ? nullptr : elementWidget(scene, c.goneAtOnce);
            if (c.leaving) {
                ASSERT_TRUE(leaving);
            }
            if (!c.kept.isEmpty()) {
                ASSERT_TRUE(kept);
            }
            if (!c.goneAtOnce.isEmpty()) {
                ASSERT_TRUE(gone);
            }
            if (c.arriving && !c.arriving->key.isEmpty()) {
                ASSERT_FALSE(widgetOf(*c.arriving));
            }

            const QPoint keptFrom = kept ? kept->pos() : QPoint();
            c.change(scene);
            QPointer<QWidget> arriving = c.arriving ? widgetOf(*c.arriving) : nullptr;
            QPointer<QWidget> alsoArriving = c.alsoArriving ? widgetOf(*c.alsoArriving) : nullptr;
            if (c.arriving) {
                ASSERT_TRUE(arriving);
            }
            if (c.alsoArriving) {
                ASSERT_TRUE(alsoArriving);
            }
            if (!c.kept.isEmpty()) {
                EXPECT_EQ(elementWidget(scene, c.kept), kept) << "the same control";
            }
            EXPECT_TRUE(!gone || test::putAway(*gone)) << "gone at once";
            if (leaving && c.leaving->key.size()) {
                EXPECT_FALSE(row->elementWidgets().contains(leaving));
            }

            AnimatedValue in(0, nullptr, scene.animator.animator());
            if (c.arriving) in.animateTo(1, c.arriving->edge.drives);
            AnimatedValue out(1, nullptr, scene.animator.animator());
            if (c.leaving) out.animateTo(0, c.leaving->edge.drives);
            if (!reduce) {
                if (leaving) {
                    EXPECT_FALSE(test::putAway(*leaving)) << "on its way out";
                    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
                }
                scene.animator.run(3 / 60.0);
                const auto follows = [&](QWidget* widget, const Part& part, double expected) {
                    ASSERT_TRUE(widget && WidgetTransition::of(widget));
                    const double p = WidgetTransition::of(widget)->presence();
                    EXPECT_GT(p, 0);
                    EXPECT_LT(p, 1);
                    EXPECT_NEAR(p, expected, 1e-9);
                    test::expectCarriedAt(*widget, p, part.edge.scale, part.edge.anchor(*widget), part.edge.offsetY);
                };
                if (c.arriving) follows(arriving, *c.arriving, in.value());
                if (c.alsoArriving) follows(alsoArriving, *c.alsoArriving, in.value());
                if (c.leaving) follows(leaving, *c.leaving, out.value());
                // A control that stays slides from where it stood towards its new place.
                if (kept && kept->pos().x() != keptFrom.x()) {
                    const auto* effect = qobject_cast<const TransitionEffect*>(kept->graphicsEffect());
                    ASSERT_TRUE(effect);
                    const double drawn = kept->pos().x() + effect->frame().transform.dx();
                    EXPECT_GT(std::abs(drawn - keptFrom.x()), 0.5);
                    EXPECT_LT(std::abs(drawn - keptFrom.x()), std::abs(kept->pos().x() - keptFrom.x()));
                }
                // At the island's new size, as the shell gives it.
                test::IslandScene::save(scene.render(), QLatin1String(c.name));
            }
            scene.animator.run(2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (arriving) test::expectInPlace(*arriving);
            if (alsoArriving) test::expectInPlace(*alsoArriving);
            if (c.leaving && !c.leaving->key.isEmpty()) {
                EXPECT_FALSE(leaving) << "deleted once gone";
            }
            if (kept) test::expectInPlace(*kept);
        }
    }
}

// Another footer row replaces the capture controls' row at once: the take controls of a starting recording show in
// place from the first frame, with no transition of their own and none of the row.
TEST(FooterTransitions, AnotherRowReplacesTheCaptureRowAtOnce) {
    test::IslandScene scene(false);
    companionReady(scene);
    scene.render();
    scene.animator.run(2);
    scene.studio().action("r");
    scene.animator.run(2);
    QPointer<QWidget> cancel = elementWidget(scene, QStringLiteral("cancel"));
    ASSERT_TRUE(cancel);
    scene.h.phone->startRecordingAt(scene.h.clock->now());
    ASSERT_EQ(scene.workspace->footerMode(), FooterMode::recording);
    FooterRow* row = footerOf(scene);
    EXPECT_FALSE(WidgetTransition::of(row));
    EXPECT_EQ(row->graphicsEffect(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cancel) << "the old row's controls go at once";
    for (QWidget* widget : row->elementWidgets())
        if (widget) test::expectInPlace(*widget);
}
