/*
 * Shows a shortcut's title with its key caps painted at the trailing edge. The row owns the list
 * of caps, and the nested Caps widget reads it through a pointer back to the row, both to measure
 * and to paint. capSize() serves both steps, so the reserved width agrees with what is drawn.
 */
#include "settings/ShortcutRow.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kMinWidth = 25, kMinHeight = 23, kPadding = 7, kRadius = 6, kSpacing = 4;

QFont capFont() { return KitFont::font(12, QFont::DemiBold); }

}  // namespace

// Keeps no copy of the caps, so the row must ask it to measure and repaint after changing them.
class ShortcutRow::Caps : public QWidget {
public:
    explicit Caps(ShortcutRow* row) : m_row(row) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    QSize sizeHint() const override {
        qreal width = 0;
        for (const QString& cap : m_row->m_caps) width += capSize(cap).width();
        // Spacing goes between caps only: three caps of minimum width take 3 × 25 + 2 × 4 = 83.
        // The lower bound of 0 keeps an empty list from giving a negative width.
        width += kSpacing * std::max<qsizetype>(0, m_row->m_caps.size() - 1);
        return QSize(int(std::ceil(width)), int(kMinHeight));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = SettingsStyle::primary(settingsScheme(palette()));
        painter.setFont(capFont());
        qreal x = 0;
        for (const QString& cap : m_row->m_caps) {
            const QSizeF size = capSize(cap);
            const QRectF box(x, (height() - size.height()) / 2, size.width(), size.height());
            painter.fillPath(continuousRoundedRectPath(box, kRadius), withOpacity(primary, 0.07));
            // The outline is inset by half its width, so the whole stroke falls inside the filled
            // box; the radius shrinks by the same 0.5 to keep the corners parallel.
            painter.strokePath(continuousRoundedRectPath(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5),
                               QPen(withOpacity(primary, 0.08), 1));
            painter.setPen(primary);
            painter.drawText(box, Qt::AlignCenter, cap);
            x += size.width() + kSpacing;
        }
    }

private:
    ShortcutRow* m_row;
};

// Caps is created before m_caps, which is declared after it, so its constructor may only store the
// pointer. The list is filled by setCaps() at the end.
ShortcutRow::ShortcutRow(const QString& title, const QStringList& caps, QWidget* parent)
    : QWidget(parent), m_title(new SettingsText(title, SettingsStyle::body())), m_capsView(new Caps(this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_title, 1);
    line->addWidget(m_capsView, 0, Qt::AlignVCenter);
    setCaps(caps);
}

QString ShortcutRow::title() const { return m_title->text(); }

void ShortcutRow::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title + QStringLiteral(", ") + m_caps.join(u' '));
}

void ShortcutRow::setCaps(const QStringList& caps) {
    m_caps = caps;
    // Screen readers get title and keys as one name, so setTitle() and setCaps() both rebuild it.
    setAccessibleName(title() + QStringLiteral(", ") + caps.join(u' '));
    m_capsView->updateGeometry();
    m_capsView->update();
}

QSizeF ShortcutRow::capSize(const QString& cap) {
    const QFontMetricsF metrics(capFont());
    // Text 8.3 wide becomes 9 + 14 = 23 and is raised to 25; text 20.2 wide becomes 21 + 14 = 35.
    return {std::max(kMinWidth, std::ceil(metrics.horizontalAdvance(cap)) + 2 * kPadding),
            std::max(kMinHeight, metrics.height())};
}

}  // namespace glimmet
