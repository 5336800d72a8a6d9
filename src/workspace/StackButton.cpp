/*
 * Draws a clickable glass capsule with a number on an amber pill beside a Tab keycap, and turns a
 * click into the studio's "tab" action. The size hint and the painting take the pill's size from
 * countSize and the key's from Keycap::size, so the width asked for is the width that gets filled.
 * Every change of the number goes through setFileCount, which renews the accessible name, the
 * layout and the picture together.
 */
#include "workspace/StackButton.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "kit/Keycap.h"
#include "studio/Studio.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kHeight = 40, kSides = 9, kSpacing = 6, kCountPadding = 7, kCountMinimum = 22;
const QString kTab = QStringLiteral("Tab");

QFont countFont(const QPaintDevice* device) { return KitFont::font(12, QFont::Bold, device); }
}  // namespace

// The count starts at -1 so that the setFileCount call below sees a difference even for 0 files
// and sets the accessible name.
StackButton::StackButton(Studio& studio, int fileCount, QWidget* parent)
    : GlassButtonBase({.disabledOpacity = 1, .tactile = true, .animateHover = false}, parent), m_fileCount(-1) {
    KitAccessibility::manage(this);
    setToolTip(kHelp);
    setFileCount(fileCount);
    // Guarded, so a click after the studio is destroyed does nothing.
    QPointer<Studio> target(&studio);
    connect(this, &QAbstractButton::clicked, this, [target] {
        if (target) target->action(QStringLiteral("tab"));
    });
}

QString StackButton::accessibleNameFor(int fileCount) {
    return QString::asprintf("Show captures, %lld", static_cast<long long>(fileCount));
}

void StackButton::setFileCount(int count) {
    if (count == m_fileCount) return;
    m_fileCount = count;
    setAccessibleName(accessibleNameFor(count));
    updateGeometry();
    update();
}

QSizeF StackButton::countSize() const {
    // One digit 7 wide gives 7 + 14 = 21, raised to 22 so the pill is never narrower than it is
    // high; 16 of digits gives 30.
    const qreal text = monospacedDigitsWidth(countFont(this), QString::number(m_fileCount));
    return {std::max(kCountMinimum, text + 2 * kCountPadding), kCountMinimum};
}

QSize StackButton::sizeHint() const {
    const qreal width = kSides + countSize().width() + kSpacing + Keycap::size(kTab, this).width() + kSides;
    return {int(std::ceil(width)), int(kHeight)};
}

QPainterPath StackButton::hitShape() const { return capsulePath(QRectF(rect())); }

void StackButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    // The capsule keeps its height of 40 and stays vertically centred when the bounds are taller.
    const QRectF capsule(bounds.left(), bounds.center().y() - kHeight / 2, bounds.width(), kHeight);
    GlassSurface::paint(painter, capsule, glassColors(std::nullopt), std::nullopt);
    const QSizeF count = countSize();
    const QRectF countRect(capsule.left() + kSides, capsule.center().y() - count.height() / 2, count.width(),
                           count.height());
    painter.fillPath(capsulePath(countRect), GlimmetColor::amber());
    painter.setFont(countFont(this));
    painter.setPen(GlimmetColor::amberInk());
    drawMonospacedDigits(painter, countRect, QString::number(m_fileCount), Qt::AlignHCenter);
    const QSizeF key = Keycap::size(kTab, this);
    Keycap::paint(
        painter,
        QRectF(countRect.right() + kSpacing, capsule.center().y() - key.height() / 2, key.width(), key.height()), kTab,
        Keycap::Style::glass, this);
}

}  // namespace glimmet
