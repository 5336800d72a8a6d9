#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace glimmet {

// The scrolling column of every settings pane: at most 630 points wide and centred, padded 24 left and
// right, 12 above and 28 below, with 22 points between its items.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // Adds a group or any other item at the end of the column, leading-aligned at its own width unless
    // it asks for more.
    void addItem(QWidget* item);
    QWidget* column() const { return m_column; }

    static constexpr int kMaximumWidth = 630;

private:
    QWidget* m_column;
    QVBoxLayout* m_items;
};

}  // namespace glimmet
