/*
 * Declares a button whose look follows from a few stored values: icon, tint, active flag, size and
 * badge count. The title and size are fixed at construction, while the others have setters that
 * compare first, so setting the same value again neither repaints nor signals. `activeChanged` and
 * `badgeCountChanged` are emitted last, once the new value is stored, so a slot that reads the
 * property back gets the new one.
 */
#pragma once

#include "kit/GlassButtonBase.h"
#include "kit/GlimmetGlyph.h"
#include "kit/IconButtonLook.h"

#include <optional>

namespace glimmet {

// The round glass icon button, with an optional count badge that turns it into a capsule. Clicking emits
// `clicked()`; the title is its accessibility label only.
class GlassIconButton : public GlassButtonBase {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int badgeCount READ badgeCount WRITE setBadgeCount NOTIFY badgeCountChanged)
public:
    GlassIconButton(const QString& title, std::optional<GlimmetGlyph> glyph, std::optional<QString> systemImage,
                    std::optional<QColor> tint, bool active, qreal size, int badgeCount, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    std::optional<GlimmetGlyph> glyph() const { return m_glyph; }
    // A change between `record` and `stop` morphs with `animation`.
    void setGlyph(std::optional<GlimmetGlyph> glyph, const Animation& animation = Animation::none());
    std::optional<QString> systemImage() const { return m_systemImage; }
    void setSystemImage(std::optional<QString> name);
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    qreal buttonSize() const { return m_size; }
    int badgeCount() const { return m_badgeCount; }
    void setBadgeCount(int count);

    IconButtonLayout currentLayout() const;
    QSize sizeHint() const override;
    // Equal to the size hint, so a layout that respects minimum sizes will not squeeze the badge
    // or icon.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void activeChanged();
    void badgeCountChanged();

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    QRectF contentRect(const IconButtonLayout& layout) const;
    bool hasIcon() const;
    // Call after a change that can alter `currentLayout()`: it makes the parent layout ask for
    // `sizeHint()` again and repaints.
    void relayout();

    QString m_title;
    std::optional<GlimmetGlyph> m_glyph;
    std::optional<QString> m_systemImage;
    std::optional<QColor> m_tint;
    bool m_active;
    qreal m_size;
    int m_badgeCount;
    // How far the record/stop shape has morphed: 0 is `record`, 1 is `stop`.
    AnimatedValue m_stopness;
};

}  // namespace glimmet
