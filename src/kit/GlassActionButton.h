#pragma once

#include "kit/ActionButtonLook.h"
#include "kit/GlassButtonBase.h"
#include "kit/TransitionPresence.h"

#include <memory>
#include <vector>

namespace glimmet {

// The capsule action button: an optional glyph or system symbol (a spinner while loading), a title, a running
// time and a keycap hint, on glass or on a flat fill by emphasis. Clicking emits `clicked()`.
class GlassActionButton : public GlassButtonBase {
    Q_OBJECT
public:
    using Emphasis = ActionEmphasis;

    GlassActionButton(const QString& title, std::optional<GlimmetGlyph> glyph, std::optional<QString> systemImage,
                      std::optional<QString> keycap, Emphasis emphasis, bool compact, bool loading,
                      std::optional<QString> elapsed, QWidget* parent = nullptr);
    ~GlassActionButton() override;

    QString title() const { return m_title; }
    // Animates with the island spring.
    void setTitle(const QString& title);
    std::optional<GlimmetGlyph> glyph() const { return m_glyph; }
    // `animation` drives the change (a new glyph's reveal, or the record/stop morph).
    void setGlyph(std::optional<GlimmetGlyph> glyph, const Animation& animation = Animation::standard());
    std::optional<QString> systemImage() const { return m_systemImage; }
    void setSystemImage(std::optional<QString> name, const Animation& animation = Animation::standard());
    std::optional<QString> keycap() const { return m_keycap; }
    void setKeycap(std::optional<QString> keycap, const Animation& animation = Animation::standard());
    Emphasis emphasis() const { return m_emphasis; }
    void setEmphasis(Emphasis emphasis);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    bool isLoading() const { return m_loading; }
    // Animates with a spring of response 0.24 s and damping fraction 0.82.
    void setLoading(bool loading);
    std::optional<QString> elapsed() const { return m_elapsed; }
    void setElapsed(std::optional<QString> elapsed, const Animation& animation = Animation::standard());

    ActionButtonMeasures measures() const { return actionButtonMeasures(m_compact, m_title.isEmpty()); }
    // The width the content asks for; the drawn width springs towards it.
    qreal idealWidth() const;
    qreal displayedWidth() const { return m_width.value(); }

    // Identities of the parts in the row right now, in order ("spinner", "glyph:record", "title", …),
    // leaving parts excluded.
    QStringList shownParts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static const Animation& loadingAnimation();

protected:
    bool event(QEvent* event) override;
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    struct Part;
    struct Wanted;
    std::vector<Wanted> wantedParts() const;
    void rebuild(const Animation& animation);
    QRectF capsuleRect() const;
    void layOutParts(const Animation& animation);
    void paintPart(QPainter& painter, Part& part);
    void updateAccessibility();
    void updateTicker();

    QString m_title;
    std::optional<GlimmetGlyph> m_glyph;
    std::optional<QString> m_systemImage;
    std::optional<QString> m_keycap;
    Emphasis m_emphasis;
    bool m_compact;
    bool m_loading;
    std::optional<QString> m_elapsed;

    std::vector<std::unique_ptr<Part>> m_parts;
    AnimatedValue m_width;
    int m_ticker = 0;
    double m_spinnerTime = 0;
};

}  // namespace glimmet
