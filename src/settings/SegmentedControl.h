#pragma once

#include <QStringList>
#include <QWidget>

namespace glimmet {

// A row of segments of which one is chosen, painted (Qt has no segmented control). Its accessible name is
// its label, which it does not draw.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QString& label, const QStringList& segments, QWidget* parent = nullptr);

    QStringList segments() const { return m_segments; }
    int current() const { return m_current; }
    void setCurrent(int index);

    QSize sizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF segmentRect(int index) const;

    QStringList m_segments;
    int m_current = 0;
};

}  // namespace glimmet
