#pragma once

#include <QWidget>

namespace glimmet {

// The empty stage of an editor page whose capture has no file: the standard empty-content look, a large
// symbol over a title, with no description.
class OriginalUnavailableView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Original unavailable");
    static inline const QString kSymbol = QStringLiteral("photo.badge.exclamationmark");

    explicit OriginalUnavailableView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace glimmet
