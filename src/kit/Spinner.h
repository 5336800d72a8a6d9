#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QRectF;

namespace glimmet {

// The kit's progress spinner: twelve spokes in `rect`, the brightest stepping round once a second at
// `time` seconds.
void paintSpinner(QPainter& painter, const QRectF& rect, double time, const QColor& color);
// Which of its twelve steps the spinner shows at `time`: a view that keeps a drawn picture of it draws
// again only when this changes.
int spinnerStep(double time);

// A white spinner of `side` points centred in the view, turning on the shared animator's frames while shown.
class SpinnerView final : public QWidget {
public:
    explicit SpinnerView(qreal side, QWidget* parent = nullptr);
    ~SpinnerView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    qreal m_side;
    int m_ticker = 0;
    double m_time = 0;
};

}  // namespace glimmet
