#include "workspace/NoteField.h"

#include "kit/KitFont.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <limits>

namespace glimmet {

NoteField::NoteField(Studio& studio, QWidget* parent) : QLineEdit(parent), m_studio(studio) {
    setPlaceholderText(kPlaceholder);
    setAccessibleName(QStringLiteral("Note"));
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFont(KitFont::font(kFontSize, QFont::Normal, this));
    // QLineEdit cuts text at 32767 characters by default; a note has no limit.
    setMaxLength(std::numeric_limits<int>::max());
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, QColor(255, 255, 255, 235));
    colors.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
    colors.setColor(QPalette::Highlight, QColor(255, 255, 255, 70));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);
    setAutoFillBackground(false);
    // Yields width to its neighbours in the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    if (const auto thought =
            studio.shelf().item(studio.selected().isNull() ? std::nullopt : std::optional(studio.selected())))
        setText(thought->note);
    connect(this, &QLineEdit::textEdited, this, &NoteField::store);
}

QSize NoteField::minimumSizeHint() const { return {24, sizeHint().height()}; }

void NoteField::store(const QString& text) {
    if (!m_studio.writing() || m_studio.selected().isNull()) return;
    m_studio.shelf().editNote(m_studio.selected(), text);
}

void NoteField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    end(false);
}

void NoteField::keyPressEvent(QKeyEvent* event) {
    // These end writing in the controller; the field must not act on them.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: event->ignore(); return;
        default: QLineEdit::keyPressEvent(event);
    }
}

void NoteField::paintEvent(QPaintEvent* event) {
    if (hasFocus() || text().isEmpty()) return QLineEdit::paintEvent(event);
    // Not being edited: one line cut at the tail, instead of the line edit's scrolled view.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(font());
    // Only the first stretch can show; eliding a megabyte of text would measure all of it.
    const QString shown = metrics.elidedText(text().left(area.width()), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace glimmet
