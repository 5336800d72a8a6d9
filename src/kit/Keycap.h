#pragma once

#include <QWidget>

namespace glimmet {

// A small keyboard-key label: "↩" and "⌫" are drawn as symbols, also after modifier words ("Shift+↩"); any
// other label as text.
class Keycap : public QWidget {
    Q_OBJECT
public:
    enum class Style { glass, onAmber, onRed };
    enum class Content { returnSymbol, modifiedSymbol, deleteLeft, text };

    Keycap(const QString& label, Style style, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    Style style() const { return m_style; }
    void setStyle(Style style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // By exact label: "Shift" alone or "↩+Shift" are text.
    static Content content(const QString& label);
    static QColor foreground(Style style);
    static QColor background(Style style);
    // At least 22 × 22, the content padded by 6 points left and right.
    static QSizeF size(const QString& label, const QPaintDevice* device = nullptr);
    // Paints the key centred in `rect` at its own size.
    static void paint(QPainter& painter, const QRectF& rect, const QString& label, Style style,
                      const QPaintDevice* device = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    Style m_style;
};

}  // namespace glimmet
