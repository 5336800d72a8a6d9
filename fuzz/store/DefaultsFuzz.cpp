// "Defaults.json" as the app reads it at start: an unreadable file reads as empty and is left as it was
// until the next change; the settings read from it write back to the same settings, and a change keeps
// every other stored value.

#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "store/AppSettings.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

class NoLoginItem final : public LoginItem {
public:
    Result<void> registerApp() override { return {}; }
    Result<void> unregisterApp() override { return {}; }
    bool isEnabled() const override { return false; }
};

struct Read {
    CaptureRetention retention;
    bool showCopiedPill, refocusPreviousApp, includeAgentDetails, copyNoteAsPlainText, autoPreviewUSB;

    explicit Read(const AppSettings& s)
        : retention(s.retention()),
          showCopiedPill(s.showCopiedPill()),
          refocusPreviousApp(s.refocusPreviousApp()),
          includeAgentDetails(s.includeAgentDetails()),
          copyNoteAsPlainText(s.copyNoteAsPlainText()),
          autoPreviewUSB(s.autoPreviewUSB()) {}
    bool operator==(const Read&) const = default;
};

// The file as the reader promises to see it: one JSON object of a size it reads, else nothing.
QJsonObject expectedValues(const QByteArray& bytes) {
    if (bytes.size() > 4 * 1024 * 1024) return {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const QByteArray bytes = bytesOf(data, size);
    const FuzzFolder& folder = FuzzFolder::get();
    folder.reset();
    // The standard place, found through XDG_CONFIG_HOME like the app finds it.
    const QString path = JsonFileUserDefaults::standardPath();
    FUZZ_CHECK(path.startsWith(folder.path() + u'/'));
    folder.write(QDir(folder.path()).relativeFilePath(path), bytes);
    const FuzzFolder::Contents before = folder.contents();
    const QJsonObject stored = expectedValues(bytes);

    NoLoginItem loginItem;
    JsonFileUserDefaults defaults(path);
    for (auto it = stored.begin(); it != stored.end(); ++it) FUZZ_CHECK(defaults.value(it.key()) == it.value());
    const AppSettings settings(defaults, loginItem);
    const Read read(settings);
    // Reading writes nothing.
    FUZZ_CHECK(folder.contents() == before);

    // Every setting written back as it was read reads back the same, beside everything else stored.
    {
        AppSettings writer(defaults, loginItem);
        writer.setRetention(read.retention);
        writer.setShowCopiedPill(read.showCopiedPill);
        writer.setRefocusPreviousApp(read.refocusPreviousApp);
        writer.setIncludeAgentDetails(read.includeAgentDetails);
        writer.setCopyNoteAsPlainText(read.copyNoteAsPlainText);
        writer.setAutoPreviewUSB(read.autoPreviewUSB);
    }
    JsonFileUserDefaults reopened(path);
    const AppSettings again(reopened, loginItem);
    FUZZ_CHECK(Read(again) == read);
    const QStringList written = {AppSettings::kRetentionKey,           AppSettings::kShowCopiedPillKey,
                                 AppSettings::kRefocusPreviousAppKey,  AppSettings::kIncludeAgentDetailsKey,
                                 AppSettings::kCopyNoteAsPlainTextKey, AppSettings::kAutoPreviewUSBKey};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!written.contains(it.key())) FUZZ_CHECK(reopened.value(it.key()) == it.value());

    // Only the file itself changed.
    FuzzFolder::Contents after = folder.contents();
    FUZZ_CHECK(after.keys() == before.keys());
    return 0;
}
