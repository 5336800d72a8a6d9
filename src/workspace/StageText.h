#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace glimmet {

// Centred, wrapped text of the island's stages, with extra spacing between its lines.
class StageText final : public QWidget {
    Q_OBJECT
public:
    StageText(const QString& text, const QFont& font, const QColor& color, qreal lineSpacing = 0,
              QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Centred by default.
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    qreal m_lineSpacing;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
};

// The secondary label colour on the island's dark glass.
QColor secondaryTextColor();

}  // namespace glimmet
