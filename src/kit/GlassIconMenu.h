#pragma once

#include "kit/GlassButtonBase.h"
#include "kit/GlimmetGlyph.h"

#include <QMenu>
#include <QPointer>

namespace glimmet {

// A round glass button that opens a menu. Fill the menu through `menu()`; it pops up under the button.
class GlassIconMenu : public GlassButtonBase {
    Q_OBJECT
public:
    GlassIconMenu(const QString& title, GlimmetGlyph glyph, qreal size, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    GlimmetGlyph glyph() const { return m_glyph; }
    QMenu* menu() const { return m_menu; }
    // Opens `menu` instead of its own, for a menu that outlives the button; the button does not own it.
    void setMenu(QMenu* menu);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The label: the glyph at 18 points, white at 0.92.
    static QColor labelColor();

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    void popUp();

    QString m_title;
    GlimmetGlyph m_glyph;
    qreal m_size;
    QMenu* m_ownMenu;
    QPointer<QMenu> m_menu;
};

}  // namespace glimmet
