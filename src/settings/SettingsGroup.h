#pragma once

#include "kit/GlimmetGlyph.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace glimmet {

class GlimmetIcon;
class SettingsText;

// A heading with its glyph over a rounded card of rows. Rows are padded above and below by the pane's row
// padding; a divider stands between two rows that are shown, so a hidden row leaves neither row nor divider.
class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(const QString& title, GlimmetGlyph glyph, int rowPadding, QWidget* parent = nullptr);

    QString title() const;
    SettingsText* heading() const { return m_title; }
    GlimmetIcon* icon() const { return m_icon; }
    // The group takes the row; hiding the row later takes it and its divider out of the card.
    void addRow(QWidget* row);
    QList<QWidget*> rows() const;
    // Dividers drawn now, one fewer than the rows shown.
    int visibleDividerCount() const;

    static QColor cardStroke(const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Slot {
        QWidget* divider;
        QWidget* frame;
        QWidget* row;
    };
    class Card;

    void updateSlots();
    void followScheme();

    GlimmetIcon* m_icon;
    SettingsText* m_title;
    Card* m_card;
    QVBoxLayout* m_rows;
    int m_rowPadding;
    QList<Slot> m_slots;
};

}  // namespace glimmet
