#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

// What one finished process used, as the kernel counted it for that process alone.
struct ProcessUse {
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user and system
    double peakMegabytes = 0;
    bool ok = false;  // started and exited with 0
};

// Starts a program (found on PATH) with no input, its output thrown away; its process id, or -1.
inline pid_t startProcess(const QStringList& arguments) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs a program (found on PATH) to its end with no input, its output thrown away.
inline ProcessUse runProcess(const QStringList& arguments) {
    ProcessUse use;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = startProcess(arguments);
    if (pid < 0) return use;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return use;
    }
    use.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    use.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    use.peakMegabytes = double(usage.ru_maxrss) / 1024;
    use.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return use;
}
