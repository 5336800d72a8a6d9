// The manifest "Shelf.json" as the store reads it: a decode fails cleanly or re-encodes to the same
// thoughts; opening the store over it never rewrites an unreadable manifest, and deleting what it
// lists never reaches a file outside the Captures folder.

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/Manifest.h"
#include "store/ManifestOpening.h"
#include "store/ThoughtShelf.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

#include <QSet>

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

// Everything but what lies below the prefix.
FuzzFolder::Contents outsideOf(FuzzFolder::Contents contents, const QString& prefix) {
    contents.removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
    return contents;
}

// Ids and revisions aside (a thought stored without them gets fresh ones at every read).
QList<Thought> withoutMadeUpIds(QList<Thought> thoughts) {
    for (Thought& thought : thoughts) thought.id = thought.revision = QUuid();
    return thoughts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const QByteArray bytes = bytesOf(data, size);
    // A fixed clock: it fills in a missing creation date, which must then survive the round trip.
    const Date now = Date::fromUnixSeconds(1'800'000'000.5);

    const auto decoded = decodeManifest(bytes, now);
    if (decoded) {
        const QByteArray encoded = encodeManifest(*decoded);
        const auto again = decodeManifest(encoded, now);
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(*again == *decoded);
        FUZZ_CHECK(encodeManifest(*again) == encoded);
    }

    const FuzzFolder& folder = FuzzFolder::get();
    folder.reset();
    const QString root = folder.file(QStringLiteral("data/Captures"));
    const QString manifest = root + u'/' + QLatin1String(captureNames::kManifest);
    folder.write(QStringLiteral("data/Captures/") + QLatin1String(captureNames::kManifest), bytes);
    const FuzzFolder::Contents before = folder.contents();

    const ManifestOpening::Opened opened = ManifestOpening::open(manifest, ThoughtShelf::kLargestManifest, now);
    using Status = ManifestOpening::Opened::Status;
    FUZZ_CHECK(opened.status == (decoded ? Status::read : Status::unreadable));
    if (decoded) FUZZ_CHECK(withoutMadeUpIds(opened.thoughts) == withoutMadeUpIds(*decoded));
    FUZZ_CHECK(folder.contents() == before);

    ThoughtShelf shelf(root, nullptr, ThoughtShelf::Opening::whenFirstUsed);
    shelf.waitForOpen();
    if (!decoded) {
        // Read-only, with its issue, and the file as it was: nothing of it is lost.
        FUZZ_CHECK(shelf.readOnly());
        FUZZ_CHECK(shelf.issue() == ThoughtShelf::kOpenIssue);
        FUZZ_CHECK(shelf.thoughts().isEmpty());
        shelf.waitForWrites();
        FUZZ_CHECK(folder.contents() == before);
        return 0;
    }
    FUZZ_CHECK(!shelf.readOnly());
    FUZZ_CHECK(shelf.thoughts().size() == decoded->size());

    // Every name the manifest gives a file, inside the folder and beside it: deleting every thought may
    // take the first, never the second, whatever the name says.
    for (const Thought& thought : shelf.thoughts()) {
        for (const QString& name : thought.files + thought.voice) {
            const auto bare = bareFileName(name);
            // "Captures" beside the folder is the folder itself.
            if (!bare || *bare == QStringLiteral("Captures")) continue;
            folder.write(QStringLiteral("data/Captures/") + *bare, QByteArrayLiteral("inside"));
            folder.write(QStringLiteral("data/") + *bare, QByteArrayLiteral("outside"));
        }
    }
    const FuzzFolder::Contents kept = outsideOf(folder.contents(), QStringLiteral("data/Captures/"));
    QSet<QUuid> all;
    for (const Thought& thought : shelf.thoughts()) all.insert(thought.id);
    shelf.deleteThoughts(all);
    shelf.waitForWrites();
    FUZZ_CHECK(shelf.thoughts().isEmpty());
    FUZZ_CHECK(shelf.issue().isEmpty());
    FUZZ_CHECK(outsideOf(folder.contents(), QStringLiteral("data/Captures/")) == kept);
    const auto written = decodeManifest(folder.contents().value(QStringLiteral("data/Captures/Shelf.json")), now);
    FUZZ_CHECK(written.ok() && written->isEmpty());
    return 0;
}
