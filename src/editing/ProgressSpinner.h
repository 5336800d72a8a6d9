#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QPainter;
class QWidget;

namespace glimmet {

// The indeterminate progress indicator of the dark scheme: eight spokes, the leading one brightest,
// turning while it runs and standing still under reduce motion. It repaints the view that owns it.
class ProgressSpinner : public QObject {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* view);

    bool running() const { return m_timer != 0; }
    void setRunning(bool running);
    void paint(QPainter& painter, QPointF center) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QWidget> m_view;
    int m_timer = 0;
    int m_step = 0;
};

}  // namespace glimmet
