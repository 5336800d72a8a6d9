// One sharing step as a process of its own, so a benchmark can set its processor time and peak memory
// against another program's:
//   sharing_tool details SOURCE EXPORTED   the agent details of a capture for its export copy
//   sharing_tool movie SOURCE DESTINATION  the marked movie of a capture

#include "sharing/AgentDetails.h"
#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

using namespace glimmet;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sharing_tool details|movie SOURCE TARGET\n");
        return 2;
    }
    // The pages' captions need a font database.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString step = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]), target = QString::fromLocal8Bit(argv[3]);
    Result<void> done;
    if (step == u"details") {
        const Result<AgentDetails> details = AgentDetails::make(source, target);
        if (!details) done = details.failure();
    } else if (step == u"movie") {
        done = MarkedMedia::movie(source, target, *ActiveWriters::create());
    } else {
        std::fprintf(stderr, "unknown step %s\n", argv[1]);
        return 2;
    }
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.failure().message));
        return 1;
    }
    return 0;
}
