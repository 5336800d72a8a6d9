/*
 * Carries Unix signals into Qt's event loop: the handler writes the signal's number as one byte to
 * a socket pair, and a notifier on the other end emits `received` from ordinary code.
 */
#include "platform/UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace glimmet {

namespace {

// Global because a signal handler gets no object pointer; the handler writes to end 0, the
// notifier watches end 1.
int g_pipe[2] = {-1, -1};

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // write() is among the few calls allowed inside a signal handler.
    [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
}

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> numbers, QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::drain);
    for (const int number : numbers) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

UnixSignalWatcher::~UnixSignalWatcher() = default;

void UnixSignalWatcher::drain() {
    unsigned char byte = 0;
    // Takes one byte per activation; the notifier fires again while more are waiting.
    if (::read(g_pipe[1], &byte, 1) == 1) emit received(byte);
}

}  // namespace glimmet
