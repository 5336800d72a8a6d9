#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

namespace glimmet {

// The file names in the Captures folder that a writer is still filling (a received recording's
// ".partial", a USB recording, a render in progress). The expired-file sweep never deletes them.
// Thread-safe: writers hold names from their own threads while the sweep reads on another.
class ActiveWriters : public std::enable_shared_from_this<ActiveWriters> {
public:
    // Holds one name for as long as it lives; moving it hands the hold on.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        void release();
        const QString& name() const { return m_name; }

    private:
        friend class ActiveWriters;
        Lease(std::weak_ptr<ActiveWriters> owner, QString name);

        std::weak_ptr<ActiveWriters> m_owner;
        QString m_name;
    };

    static std::shared_ptr<ActiveWriters> create();

    // The name is a bare file name in the Captures folder, or a relative path such as "Rendered/x.mp4".
    [[nodiscard]] Lease hold(const QString& name);
    bool isHeld(const QString& name) const;
    // True when the name is held, or any name inside it ("Rendered" for "Rendered/x.mp4").
    bool holdsAnythingAt(const QString& name) const;
    QSet<QString> snapshot() const;

private:
    ActiveWriters() = default;
    void drop(const QString& name);

    mutable std::mutex m_mutex;
    QHash<QString, int> m_counts;
};

}  // namespace glimmet
