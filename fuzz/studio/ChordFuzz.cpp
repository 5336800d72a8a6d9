// The show/hide shortcut stored in "Defaults.json": a stored chord reads as none or as a chord that
// stores and reads back unchanged, through the file as the app keeps it.

#include "platform/UserDefaults.h"
#include "studio/Chord.h"
#include "studio/Studio.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const FuzzFolder& folder = FuzzFolder::get();
    folder.reset();
    const QString path = JsonFileUserDefaults::standardPath();
    folder.write(QDir(folder.path()).relativeFilePath(path), bytes);
    const FuzzFolder::Contents before = folder.contents();

    const QJsonValue stored = JsonFileUserDefaults(path).value(Studio::kOpenShortcutKey);
    const std::optional<Chord> chord = Chord::fromJson(stored);
    FUZZ_CHECK(folder.contents() == before);
    if (!chord) return 0;
    FUZZ_CHECK(Chord::fromJson(chord->toJson()) == chord);

    // Kept the way the app keeps a chord the desktop accepted, and read back at the next start.
    JsonFileUserDefaults(path).setValue(Studio::kOpenShortcutKey, chord->toJson());
    FUZZ_CHECK(Chord::fromJson(JsonFileUserDefaults(path).value(Studio::kOpenShortcutKey)) == chord);
    FUZZ_CHECK(folder.contents().keys() == before.keys());
    return 0;
}
