#pragma once

#include "devices/devicetool/PairedAppleDevice.h"
#include "studio/Page.h"
#include "studio/WirelessLink.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

class Studio;

// What the More options menu is worked out from, in one plain record.
struct MoreMenuState {
    Page page = Page::home;
    bool canCopy = false;
    bool busy = false;
    bool companionLive = false;
    bool usingUSB = false;
    bool hasLiveStack = false;
    bool editingDraft = false;
    QString defaultCopyLabel = QStringLiteral("Copy");
    // The copy targets carry marks.
    bool copyTargetsHaveMarks = false;
    bool includeAgentDetails = true;
    bool isNarrating = false;
    bool writing = false;
    bool hasEditor = false;
    bool editorHasFreezes = false;
    bool editorHasVoice = false;
    // The selected thought: none when there is none.
    std::optional<int> selectedFiles;
    bool selectedHasVoice = false;
    bool hasSelection = false;  // `ids` not empty
    bool displayedEmpty = true;
    bool shelfCanUndo = false;

    bool toolAvailable = false;
    QList<PairedAppleDevice> toolDevices;
    std::optional<QString> toolSelectedID;
    bool toolHasSelectedDevice = false;
    bool autoLaunchCompanion = false;

    WirelessPhase phase = WirelessPhase::idle;
    bool known = false;

    bool inGallery() const { return isGalleryPage(page); }

    static MoreMenuState read(const Studio& studio);

    bool operator==(const MoreMenuState&) const = default;
};

// What choosing a row does.
struct MoreCommand {
    enum class Kind {
        none,
        action,  // `text` to the command dispatcher
        openSettings,
        home,
        saveToShelf,
        discardDraft,
        copy,
        copyAlternate,
        restoreLiveMotion,
        selectAll,
        emptyTrash,
        browse,  // `page`
        reveal,
        import,
        chooseToolDevice,  // `text`: the device id
        disableToolDevice,
        toggleAutoLaunch,
        launchCompanion,
        refreshDevices,
        disconnect,
        forget,
        quit,
    };
    Kind kind = Kind::none;
    QString text;
    Page page = Page::home;

    bool operator==(const MoreCommand&) const = default;
};

struct MoreMenuRow {
    enum class Kind { item, separator, text, submenu };
    Kind kind = Kind::item;
    QString title;
    // The key equivalent as shown: "Ctrl+S", "Ctrl+Shift+⌫", "Alt+↩"; empty for none.
    QString key;
    bool destructive = false;
    bool greyed = false;
    bool checked = false;
    MoreCommand command;
    QList<MoreMenuRow> rows;  // submenu

    bool operator==(const MoreMenuRow& other) const;
};

namespace moreMenuRows {

QList<MoreMenuRow> rows(const MoreMenuState& s);
QList<MoreMenuRow> toolSubmenu(const MoreMenuState& s);

}  // namespace moreMenuRows

}  // namespace glimmet
