#pragma once

#include "platform/PlatformText.h"
#include "studio/LiveSourceRules.h"
#include "studio/Page.h"
#include "workspace/WorkspaceModes.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

class Workspace;

// What the header bar is worked out from, in one plain record.
struct HeaderState {
    StageMode stage = StageMode::connect;
    Page page = Page::home;
    bool takingScreenshot = false;
    bool busy = false;
    bool writing = false;
    bool shortcuts = false;
    bool choosingDevice = false;
    bool isNarrating = false;
    bool hasEditor = false;
    bool companionLive = false;
    bool usingUSB = false;
    bool pairingOverUSB = false;
    // The files of the open stack on the home page; none without one.
    std::optional<int> liveStackFiles;
    QList<LiveSource> liveSources;
    // The USB picture still waits (or is locked).
    bool usbPreviewDelay = false;
    std::optional<UsbDevice> resolvedDevice;
    int usbDeviceCount = 0;
    int shelfCount = 0;
    int sharedCount = 0;
    int trashCount = 0;
    QString chordLabel = platformText(QStringLiteral("⌥Space"));

    bool inGallery() const { return isGalleryPage(page); }
    bool hasGalleryItems() const { return shelfCount + sharedCount + trashCount > 0; }

    static HeaderState read(const Workspace& workspace);

    bool operator==(const HeaderState&) const = default;
};

// The control at the start of the row.
struct HeaderLeading {
    enum class Kind { none, back, liveButton, stack, dot };
    Kind kind = Kind::none;
    QString title;       // liveButton: "Live" or "Connect"
    int stackFiles = 0;  // stack
    bool green = false;  // dot

    bool operator==(const HeaderLeading&) const = default;
};

// One row of the live-source menu.
struct LiveSourceRow {
    LiveSource source;
    QString title;
    bool current = false;

    bool operator==(const LiveSourceRow&) const = default;
};

struct HeaderTitle {
    enum class Kind { none, text, gallery, liveSources };
    Kind kind = Kind::none;
    QString text;
    QList<LiveSourceRow> sources;  // liveSources
    bool enabled = true;           // liveSources: off while busy

    bool operator==(const HeaderTitle&) const = default;
};

// The standing buttons on the right.
struct HeaderRightGroup {
    bool pair = false;
    bool shelf = false;
    int shelfBadge = 0;
    QString shelfHelp;
    bool more = false;
    // "Close" (runs "back") in the help panel and the chooser, else "Hide Glimmet".
    bool closeGoesBack = false;
    QString closeTitle;
    QString closeHelp;

    bool operator==(const HeaderRightGroup&) const = default;
};

struct HeaderContent {
    HeaderLeading leading;
    HeaderTitle title;
    std::optional<HeaderRightGroup> right;

    bool operator==(const HeaderContent&) const = default;
};

// One tab of the gallery switcher.
struct GalleryTab {
    QString title;
    int count = 0;
    Page target = Page::shelf;
    QString help;

    bool operator==(const GalleryTab&) const = default;
};

namespace headerRules {

inline const QString kBackHelp = QStringLiteral("Back  Esc");
inline const QString kLiveHelp = QStringLiteral("Switch between captures and the device  Tab");
inline const QString kPairHelp = QStringLiteral("Pair iPhone  P");
inline const QString kLiveSourceHelp = QStringLiteral("Switch connected device  D");

// The help panel, the device chooser and the galleries.
bool calm(const HeaderState& s);
std::optional<QString> calmHeaderTitle(const HeaderState& s);
QString shortcutContextTitle(const HeaderState& s);
HeaderLeading leading(const HeaderState& s);
HeaderTitle title(const HeaderState& s);
// None while busy, unless a screenshot is under way.
std::optional<HeaderRightGroup> rightGroup(const HeaderState& s);
HeaderContent standardHeader(const HeaderState& s);

QList<LiveSourceRow> liveSourceRows(const HeaderState& s);
QString shelfHelp(int shelfCount);
QList<GalleryTab> galleryTabs(int shelf, int shared, int trash);
// None below 1; "99+" from 100.
std::optional<QString> countBadge(int count);

}  // namespace headerRules

}  // namespace glimmet
