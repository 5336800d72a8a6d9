// The invitation the companion scans and the pairing remembered in the keychain: each decode fails
// cleanly or writes back to JSON that reads as the same value; a pairing kept again in the keychain
// loads as the very pairing it was, and a decoded invitation's pairing is the pairing of its object.

#include "devices/session/Invitation.h"
#include "devices/session/Pairing.h"

#include "support/Fuzz.h"

#include <QJsonDocument>

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

// The keychain of one item, as the system's store hands it back.
class OneItemKeychain : public Keychain {
public:
    Status add(const KeychainQuery& query, const QByteArray& data) override {
        if (m_data) return Status::duplicateItem;
        m_query = query;
        m_data = data;
        return Status::success;
    }
    Status update(const KeychainQuery& query, const QByteArray& data) override {
        if (!m_data || query != m_query) return Status::itemNotFound;
        m_data = data;
        return Status::success;
    }
    Status copy(const KeychainQuery& query, QByteArray& data) override {
        if (!m_data || query != m_query) return Status::itemNotFound;
        data = *m_data;
        return Status::success;
    }
    Status remove(const KeychainQuery& query) override {
        if (!m_data || query != m_query) return Status::itemNotFound;
        m_data.reset();
        return Status::success;
    }

private:
    KeychainQuery m_query;
    std::optional<QByteArray> m_data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);

    OneItemKeychain keychain;
    FUZZ_CHECK(keychain.add(Pairing::query(), bytes) == Keychain::Status::success);
    const std::optional<Pairing> pairing = Pairing::load(keychain);
    FUZZ_CHECK(pairing == Pairing::fromJsonBytes(bytes));
    if (pairing) {
        FUZZ_CHECK(Pairing::fromJsonBytes(pairing->toJsonBytes()) == pairing);
        FUZZ_CHECK(pairing->save(keychain));
        FUZZ_CHECK(Pairing::load(keychain) == pairing);
    }

    const std::optional<Invitation> invitation = Invitation::fromJsonBytes(bytes);
    if (invitation) {
        FUZZ_CHECK(Invitation::fromJsonBytes(invitation->toJsonBytes()) == invitation);
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        FUZZ_CHECK(Pairing::fromJson(object.value(QStringLiteral("pairing")).toObject()) == invitation->pairing);
    }
    return 0;
}
