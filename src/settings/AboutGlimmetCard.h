#pragma once

#include <QVariantMap>
#include <QWidget>

namespace glimmet {

// The app's own version entries, built in: "version" and "build".
QVariantMap applicationInformation();

// "Version <version> (<build>)"; a missing or non-text entry reads "0.1.0" and "1" respectively.
QString aboutVersionText(const QVariantMap& information);

// The app's icon, its name and version, and a link to the privacy text, at the foot of the settings sidebar.
class AboutGlimmetCard : public QWidget {
    Q_OBJECT
public:
    explicit AboutGlimmetCard(QWidget* parent = nullptr);

    QString versionText() const { return aboutVersionText(applicationInformation()); }

signals:
    void privacyRequested();
};

// The app's icon at `size`: the desktop's window icon when the app has one, else the brand mark on amber.
QPixmap applicationIconPixmap(int size, qreal devicePixelRatio);

}  // namespace glimmet
