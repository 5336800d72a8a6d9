#pragma once

#include <QScrollArea>
#include <QStringList>

namespace glimmet {

// The app's privacy text as a scrolling column of selectable paragraphs, the short ones as headings.
class PrivacyPolicyView : public QScrollArea {
    Q_OBJECT
public:
    explicit PrivacyPolicyView(QWidget* parent = nullptr);

    static inline const QString kUnavailable = QStringLiteral("Privacy policy unavailable.");

    // The text shipped with the app, read on first use and kept for the life of the process.
    static const QString& text();
    // The file read as UTF-8; the unavailable text when it is missing or not valid UTF-8.
    static QString readText(const QString& path);
    // The pieces between two line feeds in a row, untrimmed, empty pieces kept.
    static QStringList paragraphs(const QString& text);
    // Up to 47 characters a paragraph reads as a heading.
    static bool isHeadline(const QString& paragraph);

    QStringList shownParagraphs() const { return m_paragraphs; }

private:
    QStringList m_paragraphs;
};

}  // namespace glimmet
