/*
 * Decides what the header bar shows, apart from drawing it. HeaderState::read() copies what
 * matters from the workspace and its studio into one record. The functions in headerRules then
 * work from that record or from plain counts, without asking the studio again, so equal states
 * give equal headers. standardHeader() joins the three parts: the leading control, the title and
 * the right-hand buttons. Several rules are chains in which the first match wins, so their order
 * matters.
 */
#include "workspace/HeaderRules.h"

#include "kit/IconButtonLook.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

HeaderState HeaderState::read(const Workspace& workspace) {
    const Studio& studio = workspace.studio();
    HeaderState s;
    s.stage = workspace.stageMode();
    s.page = studio.page();
    s.takingScreenshot = workspace.takingScreenshot();
    s.busy = studio.busy();
    s.writing = studio.writing();
    s.shortcuts = studio.shortcuts();
    s.choosingDevice = studio.choosingDeviceForMovie().has_value();
    s.isNarrating = studio.isNarrating();
    s.hasEditor = studio.hasEditor();
    s.companionLive = studio.companionLive();
    s.usingUSB = studio.usingUSB();
    s.pairingOverUSB = studio.pairingOverUSB();
    // Without an open stack the optional stays empty, which differs from a stack holding 0 files.
    if (const auto stack = studio.liveStack()) s.liveStackFiles = int(stack->files.size());
    s.liveSources = studio.liveSources();
    s.usbPreviewDelay = studio.usb().hasPreviewDelay();
    s.resolvedDevice = studio.usb().resolvedDevice();
    s.usbDeviceCount = int(studio.usb().devices().size());
    const ThoughtShelf& shelf = studio.shelf();
    s.shelfCount = shelf.shelfCount();
    s.sharedCount = shelf.sharedCount();
    s.trashCount = shelf.trashCount();
    s.chordLabel = studio.chord().shownLabel();
    return s;
}

namespace headerRules {

bool calm(const HeaderState& s) {
    // The galleries are recognised by page, the two panels by stage.
    return s.stage == StageMode::shortcuts || s.stage == StageMode::chooseDevice || s.inGallery();
}

QString shortcutContextTitle(const HeaderState& s) {
    switch (s.page) {
        case Page::editor:
            // A narration counts as a screenshot review even when an editor exists.
            return s.hasEditor && !s.isNarrating ? QStringLiteral("Recording Review")
                                                 : QStringLiteral("Screenshot Review");
        case Page::shelf: return QStringLiteral("Shelf");
        case Page::recent: return QStringLiteral("Shared");
        case Page::trash: return QStringLiteral("Trash");
        case Page::pill: return QStringLiteral("Pill");
        case Page::home:
            // Pairing is tested first, so it names the page even if a source is already live.
            if (s.pairingOverUSB) return QStringLiteral("Pair iPhone");
            if (s.companionLive || s.usingUSB) {
                if (s.usingUSB && s.resolvedDevice) return QStringLiteral("Live ") + s.resolvedDevice->name;
                return QStringLiteral("Live iPhone");
            }
            return QStringLiteral("Connect iPhone");
    }
    // The switch has no default, so the compiler can warn about a page that is not handled. This
    // return serves values outside the enumeration.
    return {};
}

// The empty result for the editor and empty stages becomes a header without a title in title().
std::optional<QString> calmHeaderTitle(const HeaderState& s) {
    switch (s.stage) {
        case StageMode::shortcuts: return shortcutContextTitle(s) + QStringLiteral(" Shortcuts");
        case StageMode::chooseDevice: return QStringLiteral("Choose Device");
        case StageMode::connect: return s.pairingOverUSB ? QStringLiteral("Pair iPhone") : QStringLiteral("Connect");
        case StageMode::live:
            if (s.usingUSB && s.resolvedDevice) return s.resolvedDevice->name;
            return QStringLiteral("iPhone");
        case StageMode::shelf:
            // The three galleries share this stage, so the page picks the name. title() shows the
            // tabs instead unless something such as busy work rules them out.
            if (s.page == Page::recent) return QStringLiteral("Shared");
            if (s.page == Page::trash) return QStringLiteral("Trash");
            return QStringLiteral("Shelf");
        case StageMode::editor:
        case StageMode::empty: return std::nullopt;
    }
    return std::nullopt;
}

HeaderLeading leading(const HeaderState& s) {
    using K = HeaderLeading::Kind;
    // While busy there is no way back, so a busy help panel falls through to the dot at the end,
    // which is not green there.
    if (calm(s) && !s.busy) return {K::back, {}, 0, false};
    if (s.stage == StageMode::editor && !s.writing)
        return {K::liveButton, s.companionLive || s.usingUSB ? QStringLiteral("Live") : QStringLiteral("Connect"), 0,
                false};
    // Tests whether a stack is there, not its size, so a stack with 0 files still shows.
    if (s.stage == StageMode::connect && s.liveStackFiles) return {K::stack, {}, *s.liveStackFiles, false};
    // The editor gets this far only while writing, and then has no leading control.
    if (s.stage == StageMode::editor) return {};
    // Green only on a picture that flows: the companion's, or a USB picture no longer waiting.
    const bool green = s.stage == StageMode::live && (!s.usingUSB || !s.usbPreviewDelay);
    return {K::dot, {}, 0, green};
}

QList<LiveSourceRow> liveSourceRows(const HeaderState& s) {
    std::optional<LiveSource> current;
    // USB takes precedence over the companion. While USB is in use but its device is not resolved,
    // no row is marked current, even if the companion is live.
    if (s.usingUSB) {
        if (s.resolvedDevice) current = LiveSource::usb(*s.resolvedDevice);
    } else if (s.companionLive) {
        current = LiveSource::companion();
    }
    // The transport is added only when both kinds can be present. The companion then reads "iPhone
    // · Wi-Fi" and a device reads as its name with "· USB".
    const bool withTransport = s.companionLive && s.usbDeviceCount > 0;
    QList<LiveSourceRow> rows;
    for (const LiveSource& source : s.liveSources) {
        const bool usb = source.kind == LiveSource::Kind::usb;
        QString title = usb ? source.device.name : QStringLiteral("iPhone");
        if (withTransport) title += usb ? QStringLiteral(" · USB") : QStringLiteral(" · Wi-Fi");
        rows.append({source, title, current && *current == source});
    }
    return rows;
}

HeaderTitle title(const HeaderState& s) {
    using K = HeaderTitle::Kind;
    if (s.inGallery() && !s.busy && !s.shortcuts && !s.choosingDevice) return {K::gallery, {}, {}, true};
    const std::optional<QString> text = calmHeaderTitle(s);
    if (!text) return {};
    // A menu needs at least two sources; a single one is shown as plain text. While busy the menu
    // keeps its rows but is disabled.
    if (s.stage == StageMode::live && s.liveSources.size() >= 2)
        return {K::liveSources, *text, liveSourceRows(s), !s.busy};
    return {K::text, *text, {}, true};
}

QString shelfHelp(int shelfCount) {
    if (shelfCount <= 0) return QStringLiteral("Open Shelf  1");
    // The count appears only in the brackets: 4 gives "Open Shelf (4)  1", and the last 1 is fixed
    // text. The cast matches %lld, which must not be given an int.
    return QString::asprintf("Open Shelf (%lld)  1", static_cast<long long>(shelfCount));
}

std::optional<HeaderRightGroup> rightGroup(const HeaderState& s) {
    // Taking a screenshot keeps the buttons although the state is busy.
    if (s.busy && !s.takingScreenshot) return std::nullopt;
    HeaderRightGroup group;
    group.pair = s.stage == StageMode::live && s.usingUSB && !s.companionLive;
    // The editor offers the shelf even when it is empty. Live and connect need an item in one of
    // the galleries, so 0 on the shelf and 2 in the trash still shows the button, with a badge
    // count of 0.
    group.shelf = s.stage == StageMode::editor ||
                  ((s.stage == StageMode::live || s.stage == StageMode::connect) && s.hasGalleryItems());
    group.shelfBadge = s.shelfCount;
    group.shelfHelp = shelfHelp(s.shelfCount);
    // Narrower than calm(): a gallery can have a back control on the left and still offers "Hide
    // Glimmet" here.
    const bool panel = s.stage == StageMode::shortcuts || s.stage == StageMode::chooseDevice;
    group.more = !panel;
    group.closeGoesBack = panel;
    group.closeTitle = panel ? QStringLiteral("Close") : QStringLiteral("Hide Glimmet");
    group.closeHelp = panel ? kBackHelp : QStringLiteral("Hide  ") + s.chordLabel;
    return group;
}

HeaderContent standardHeader(const HeaderState& s) { return {leading(s), title(s), rightGroup(s)}; }

// The order is fixed because GallerySwitcher ties each button to the target it first had at that
// position.
QList<GalleryTab> galleryTabs(int shelf, int shared, int trash) {
    return {
        {QStringLiteral("Shelf"), shelf, Page::shelf, QStringLiteral("Saved Shelf items  1")},
        {QStringLiteral("Shared"), shared, Page::recent, QStringLiteral("Recently shared captures  2")},
        {QStringLiteral("Trash"), trash, Page::trash, QStringLiteral("Recently discarded (24h)  3")},
    };
}

std::optional<QString> countBadge(int count) {
    // Zero and negative counts have no badge, and GalleryTabButton then leaves out its space as
    // well.
    if (count < 1) return std::nullopt;
    return badgeText(count);
}

}  // namespace headerRules

}  // namespace glimmet
