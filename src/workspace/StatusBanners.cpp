#include "workspace/StatusBanners.h"

#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/IslandGeometry.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kCallout = 12;
constexpr int kOuter = 14;

// "✓ Saved to Shelf · Z Undo" on a glass capsule.
class ToastBanner final : public QWidget {
public:
    explicit ToastBanner(QWidget* parent) : QWidget(parent), m_font(KitFont::font(12.5, QFont::DemiBold, this)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    QString text() const { return m_text; }
    void setText(const QString& text) {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(m_font);
        return QSize(int(std::ceil(13 + 13.5 + 7 + metrics.horizontalAdvance(m_text) + 13)),
                     int(std::ceil(std::max<qreal>(13.5, metrics.height()) + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassSurface::paint(painter, rect(), glassColors(std::nullopt), std::nullopt);
        const QRectF inner = QRectF(rect()).adjusted(13, 7, -13, -7);
        GlimmetIcon::paint(painter, QRectF(inner.left(), inner.center().y() - 6.75, 13.5, 13.5), GlimmetGlyph::check,
                           GlimmetColor::green());
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        const QRectF textRect = inner.adjusted(13.5 + 7, 0, 0, 0);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, textRect.width()));
    }

private:
    QString m_text;
    QFont m_font;
};

class WarningSymbol final : public QWidget {
public:
    explicit WarningSymbol(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(int(kCallout + 2), int(kCallout + 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SystemSymbol::paint(painter, rect(), QStringLiteral("exclamationmark.triangle.fill"), kCallout, QFont::Normal,
                            GlimmetColor::amber());
    }
};

// The issue row on a glass rounded rectangle.
class IssueBanner final : public QWidget {
public:
    explicit IssueBanner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassSurface::paint(painter, rect(), glassColors(std::nullopt), 14);
    }
};

}  // namespace

StatusBanners::StatusBanners(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_toast(new ToastBanner(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette light = palette();
    light.setColor(QPalette::WindowText, Qt::white);
    light.setColor(QPalette::ButtonText, Qt::white);
    setPalette(light);
    Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &StatusBanners::refresh);
    for (auto signal :
         {&Studio::toastChanged, &Studio::infoChanged, &Studio::shortcutIssueChanged, &Studio::voiceChanged,
          &Studio::sourcesChanged, &Studio::selectionChanged, &Studio::editorChanged, &Studio::editorStateChanged,
          &Studio::liveTakeChanged, &Studio::liveTakeStateChanged})
        connect(&studio, signal, this, &StatusBanners::refresh);
    connect(&studio.shelf(), &ThoughtShelf::issueChanged, this, &StatusBanners::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &StatusBanners::refresh);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &StatusBanners::refresh);
    refresh();
}

void StatusBanners::resizeEvent(QResizeEvent*) { relayout(); }

void StatusBanners::refresh() {
    Studio& studio = m_workspace.studio();
    auto* toast = static_cast<ToastBanner*>(m_toast);
    toast->setText(studio.toast());
    toast->setVisible(!studio.toast().isEmpty());

    const IssueSources sources = statusIssue::read(studio);
    const std::optional<QString> issue = statusIssue::first(sources);
    const bool change = statusIssue::offersChange(sources);
    const QString retryFile =
        statusIssue::offersRetry(sources, studio.currentFile()) ? studio.currentFile() : QString();
    if (issue != m_issueText || change != m_change || retryFile != m_retryFile ||
        (issue.has_value() != (m_issue != nullptr))) {
        m_issueText = issue;
        m_change = change;
        m_retryFile = retryFile;
        // Later, not now: the button that changed the sources may still be inside its click.
        if (m_issue) {
            m_issue->hide();
            m_issue->deleteLater();
        }
        m_issue = nullptr;
        if (issue) {
            auto* banner = new IssueBanner(this);
            auto* row = new QHBoxLayout(banner);
            row->setContentsMargins(14, 10, 14, 10);
            row->setSpacing(10);
            row->addWidget(new WarningSymbol, 0, Qt::AlignVCenter);
            auto* text = new StageText(*issue, KitFont::font(kCallout, QFont::Normal), Qt::white);
            text->setAlignment(Qt::AlignLeft);
            row->addWidget(text, 1, Qt::AlignVCenter);
            if (!retryFile.isEmpty()) {
                auto* button = new GlassActionButton(QStringLiteral("Retry"), std::nullopt, std::nullopt, std::nullopt,
                                                     GlassActionButton::Emphasis::regular, true, false, std::nullopt);
                button->setObjectName(QStringLiteral("retry"));
                connect(button, &QAbstractButton::clicked, this,
                        [this, retryFile] { statusIssue::retry(m_workspace.studio(), retryFile); });
                row->addWidget(button, 0, Qt::AlignVCenter);
            }
            if (change) {
                auto* button = new GlassActionButton(QStringLiteral("Change"), std::nullopt, std::nullopt, std::nullopt,
                                                     GlassActionButton::Emphasis::regular, true, false, std::nullopt);
                button->setObjectName(QStringLiteral("change"));
                connect(button, &QAbstractButton::clicked, this, [this] { m_workspace.studio().setShortcuts(true); });
                row->addWidget(button, 0, Qt::AlignVCenter);
            }
            auto* dismiss = new GlassIconButton(QStringLiteral("Dismiss"), GlimmetGlyph::close, std::nullopt,
                                                std::nullopt, false, 24, 0);
            connect(dismiss, &QAbstractButton::clicked, this, [this] { statusIssue::dismiss(m_workspace.studio()); });
            row->addWidget(dismiss, 0, Qt::AlignVCenter);
            banner->show();
            m_issue = banner;
        }
    }
    relayout();
}

void StatusBanners::relayout() {
    const WorkspaceState state = m_workspace.state();
    const int bottom =
        int(statusIssue::bottomPadding(islandGeometry::inlineDock(state), m_workspace.studio().isNarrating()));
    const int room = std::max(0, width() - 2 * kOuter);
    QRegion taken;
    int y = height() - bottom;
    if (m_issue) {
        const int w = std::min(room, m_issue->sizeHint().width());
        const int h = m_issue->heightForWidth(w) > 0 ? m_issue->heightForWidth(w) : m_issue->sizeHint().height();
        y -= h;
        m_issue->setGeometry((width() - w) / 2, y, w, h);
        taken += m_issue->geometry();
        y -= 8;
    }
    if (!m_workspace.studio().toast().isEmpty()) {
        const QSize hint = m_toast->sizeHint();
        const int w = std::min(room, hint.width());
        y -= hint.height();
        m_toast->setGeometry((width() - w) / 2, y, w, hint.height());
        taken += m_toast->geometry();
    }
    // Clicks outside the banners reach the island underneath.
    if (taken.isEmpty()) {
        hide();
    } else {
        setMask(taken);
        show();
        raise();
    }
}

}  // namespace glimmet
