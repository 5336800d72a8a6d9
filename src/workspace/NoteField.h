#pragma once

#include <QLineEdit>

namespace glimmet {

class Studio;

// The one-line note of the selected thought, written straight into the store on every edit while the
// controller says a note is being written. It is made afresh each time writing turns on, starts from the
// stored note, takes the focus with the caret at the end, and leaves Return, Enter and Escape to the
// controller's key handling, which ends writing. No trimming, no length limit.
class NoteField final : public QLineEdit {
    Q_OBJECT
public:
    static inline const QString kPlaceholder = QStringLiteral("Add context note for this thought…");
    static constexpr qreal kFontSize = 13.5;

    explicit NoteField(Studio& studio, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void store(const QString& text);

    Studio& m_studio;
};

}  // namespace glimmet
