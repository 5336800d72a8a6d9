/*
 * Finds video capture nodes by scanning the class folder and asking each node's driver what it can
 * do. The node path that devices() reports is the ID that source() and access() take later, and
 * both check its form again since they may be handed any string. Nothing is cached: a change of
 * the device folder only restarts a settle timer, whose timeout calls the watcher's callback, and
 * a fresh list comes from calling devices() again.
 */
#include "devices/usb/V4L2ScreenDirectory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace glimmet {

namespace {

// udev creates the node and then sets its owner and permissions; a short wait sees the result.
constexpr int kSettleMilliseconds = 300;

// Gives an empty string both for a file that can't be opened and for an empty line; devices() then
// falls back to another name or skips the node.
QString readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

enum class Probe { capture, other, denied, missing };

// Asks the driver whether the node captures video; opening needs the user's access to the node.
Probe probe(const QString& node, QString* card) {
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Only permission errors count as denied. Any other failure, such as a node that vanished
    // after the scan, becomes missing and is left out of the list.
    if (fd < 0) return errno == EACCES || errno == EPERM ? Probe::denied : Probe::missing;
    v4l2_capability caps{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried) return Probe::other;
    // The capabilities field describes the whole physical device, device_caps just this node. With
    // capabilities 0x84a00001 and device_caps 0x04a00000, a metadata node of a camera, the first
    // field has the capture bit 0x1 but the second doesn't, so the node is rightly rejected as
    // other.
    const quint32 deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(deviceCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) return Probe::other;
    *card = QString::fromUtf8(reinterpret_cast<const char*>(caps.card)).trimmed();
    return Probe::capture;
}

}  // namespace

V4L2ScreenDirectory::V4L2ScreenDirectory(QString classFolder, QString deviceFolder)
    : m_classFolder(std::move(classFolder)), m_deviceFolder(std::move(deviceFolder)) {
    m_settle.setSingleShot(true);
    m_settle.setTimerType(Qt::PreciseTimer);
    m_settle.setInterval(kSettleMilliseconds);
    QObject::connect(&m_settle, &QTimer::timeout, [this] {
        if (m_changed) m_changed();
    });
}

QList<USBAppleDevice> V4L2ScreenDirectory::devices() {
    static const QRegularExpression videoName(QStringLiteral("^video(\\d+)$"));
    QList<std::pair<int, QString>> entries;
    for (const QString& entry : QDir(m_classFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto match = videoName.match(entry);
        if (match.hasMatch()) entries.append({match.captured(1).toInt(), entry});
    }
    // Pairs sort by number first, so video2 comes before video10; sorting by name would reverse
    // them.
    std::sort(entries.begin(), entries.end());

    QList<USBAppleDevice> found;
    for (const auto& [number, entry] : entries) {
        const QString node = m_deviceFolder + u'/' + entry;
        const QString sysName = readLine(m_classFolder + u'/' + entry + QStringLiteral("/name"));
        QString card;
        switch (probe(node, &card)) {
            case Probe::capture: found.append({node, card.isEmpty() ? sysName : card}); break;
            case Probe::denied:
                // Without access the driver can't be asked; a device's first node is its picture.
                if (readLine(m_classFolder + u'/' + entry + QStringLiteral("/index")) == QStringLiteral("0")) {
                    // The driver's card name is unknown here because the open failed, so the sysfs
                    // name serves, and the bare entry name if that is empty too. For a device with
                    // video0 at index 0 and video1 at index 1, only video0 is listed.
                    found.append({node, sysName.isEmpty() ? entry : sysName});
                }
                break;
            case Probe::other:
            case Probe::missing: break;
        }
    }
    return found;
}

bool V4L2ScreenDirectory::isDeviceNode(const QString& id) const {
    static const QRegularExpression nodeName(QStringLiteral("^video\\d+$"));
    // With the folder /dev, "/dev/video3" leaves "video3" and matches, while "/dev/snd/video3"
    // leaves "snd/video3" and fails, so only direct children of the folder pass.
    return id.startsWith(m_deviceFolder + u'/') && nodeName.match(id.mid(m_deviceFolder.size() + 1)).hasMatch();
}

std::optional<media::MediaSource> V4L2ScreenDirectory::source(const QString& id) const {
    if (!isDeviceNode(id) || !QFile::exists(id)) return std::nullopt;
    return media::MediaSource{QStringLiteral("v4l2"), id, {}, true};
}

CameraAccess V4L2ScreenDirectory::access(const QString& id) {
    // Denied is kept for real permission errors. A foreign ID or a vanished node reports
    // authorized, and source() is where those two turn into no source.
    if (!isDeviceNode(id)) return CameraAccess::authorized;
    if (::access(QFile::encodeName(id).constData(), R_OK | W_OK) == 0) return CameraAccess::authorized;
    return errno == EACCES || errno == EPERM ? CameraAccess::denied : CameraAccess::authorized;
}

void V4L2ScreenDirectory::requestAccess(const QString& id, std::function<void(bool)> done) {
    // Device access comes from the user's groups; there is nobody to ask.
    const bool granted = access(id) == CameraAccess::authorized;
    // The zero timer makes the answer arrive from the event loop, after this call has returned.
    // The lambda holds only the callback and the result, so it doesn't depend on this object still
    // existing.
    QTimer::singleShot(0, [done = std::move(done), granted] { done(granted); });
}

void V4L2ScreenDirectory::startWatching(std::function<void()> changed) {
    m_changed = std::move(changed);
    m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{m_deviceFolder});
    // Each change restarts the 300 ms wait, so a burst gives one call: changes at 0, 100 and 250
    // ms are reported once, at about 550 ms.
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, [this] { m_settle.start(); });
}

void V4L2ScreenDirectory::stopWatching() {
    // The watcher goes first so that no further change can restart the timer; a change still
    // settling is then dropped unreported.
    m_watcher.reset();
    m_settle.stop();
    m_changed = nullptr;
}

}  // namespace glimmet
