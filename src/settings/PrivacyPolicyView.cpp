/*
 * Loads a text resource, splits it at blank lines and shows the pieces as selectable labels in a
 * vertically scrolling column. Failures to read or decode yield a fallback sentence, which then
 * takes the same path as any other text.
 */
#include "settings/PrivacyPolicyView.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QFile>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace glimmet {

namespace {
constexpr qsizetype kHeadlineLength = 47;
}  // namespace

const QString& PrivacyPolicyView::text() {
    static const QString text = readText(QStringLiteral(":/dev.kestrow.glimmet/PrivacyPolicy.txt"));
    return text;
}

QString PrivacyPolicyView::readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kUnavailable;
    const QByteArray bytes = file.readAll();
    // readAll() can return part of a file when reading fails, so the error is checked before the
    // bytes are used.
    if (file.error() != QFileDevice::NoError) return kUnavailable;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so this must precede hasError().
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return kUnavailable;
    return decoded;
}

QStringList PrivacyPolicyView::paragraphs(const QString& text) { return text.split(QStringLiteral("\n\n")); }

// The fallback sentence has 27 characters and so shows as a headline.
bool PrivacyPolicyView::isHeadline(const QString& paragraph) { return paragraph.size() <= kHeadlineLength; }

PrivacyPolicyView::PrivacyPolicyView(QWidget* parent) : QScrollArea(parent), m_paragraphs(paragraphs(text())) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    for (const QString& paragraph : m_paragraphs) {
        auto* label =
            new SettingsText(paragraph, isHeadline(paragraph) ? SettingsStyle::headline() : SettingsStyle::body());
        label->setWrapping(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
    }
    layout->addStretch();
    setWidget(column);
}

}  // namespace glimmet
