// The app as shipped, which once its island is up opens the first capture of the first thought in the
// editor and watches its own main thread: a timer due every 10 ms notes the longest wait between two of
// its turns. On standard output: "opened" once the open call has returned, then "shown N" as the still
// shows its N marks, and "longest M" (milliseconds) after each turn that waited longer than any before,
// each with the milliseconds since the open call began.
#include "app/RunGlimmet.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace glimmet;

int main(int argc, char** argv) {
    return runGlimmet(argc, argv, [](Studio& studio) {
        const auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto* ticks = new QTimer(&studio);
        ticks->setInterval(10);
        QObject::connect(
            ticks, &QTimer::timeout, &studio,
            [&studio, clock, last = qint64(0), longest = qint64(0), shown = false]() mutable {
                const qint64 now = clock->elapsed();
                if (now - last > longest) {
                    longest = now - last;
                    std::printf("longest %lld at %lld\n", static_cast<long long>(longest), static_cast<long long>(now));
                }
                last = now;
                if (!shown && !studio.still().marks().isEmpty()) {
                    shown = true;
                    std::printf("shown %lld at %lld\n", static_cast<long long>(studio.still().marks().size()),
                                static_cast<long long>(now));
                }
                std::fflush(stdout);
            });
        const QList<Thought> thoughts = studio.shelf().thoughts();
        if (thoughts.isEmpty()) return;
        studio.show();
        clock->restart();
        ticks->start();
        studio.open(thoughts.first().id, false, 0);
        std::printf("opened at %lld\n", static_cast<long long>(clock->elapsed()));
        std::fflush(stdout);
    });
}
