#pragma once

#include <QWidget>

class QHBoxLayout;

namespace glimmet {

// A row of glass controls, centred vertically, `spacing` points apart. (Where the system glass exists the
// row's shapes merge; the translucent look just lays them out.)
class GlassGroup : public QWidget {
    Q_OBJECT
public:
    explicit GlassGroup(qreal spacing, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    qreal spacing() const { return m_spacing; }
    QHBoxLayout* row() const { return m_row; }

private:
    qreal m_spacing;
    QHBoxLayout* m_row;
};

}  // namespace glimmet
