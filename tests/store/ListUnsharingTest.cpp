#include "store/ListUnsharing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QList<Thought> thoughts(int count) {
    QList<Thought> list;
    for (int i = 0; i < count; ++i) {
        Thought t;
        t.files = {QStringLiteral("capture-%1.png").arg(i)};
        list.append(t);
    }
    return list;
}

// Lets the copy finish and its hand-back reach this thread.
void settle() {
    waitForUnsharing();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    waitForUnsharing();
}

}  // namespace

// A list another thread still reads gets storage of its own without the owner copying it, unless the
// owner changed it meanwhile, and a short one is left to copy itself when it changes.
TEST(ListUnsharing, TheListGetsItsOwnCopyUnlessItChangedMeanwhile) {
    struct Case {
        const char* what;
        int count;
        bool changeMeanwhile;
        bool ownAfter;
    };
    const Case cases[] = {
        {"shared and left alone", 5000, false, true},
        {"changed before the copy came back", 5000, true, true},
        {"too short to be worth it", 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QObject owner;
        QList<Thought> list = thoughts(c.count);
        const QList<Thought> reader = list;
        unshareOffThread(&owner, list);
        Thought added;
        if (c.changeMeanwhile) list.prepend(added);
        settle();
        EXPECT_EQ(!list.isSharedWith(reader), c.ownAfter);
        const QList<Thought> expected = c.changeMeanwhile ? QList<Thought>{added} + reader : reader;
        EXPECT_EQ(list, expected);
    }
}

// The owner gone before the copy comes back is no harm.
TEST(ListUnsharing, AnOwnerGoneBeforeTheCopyIsLeftAlone) {
    QList<Thought> reader;
    {
        auto owner = std::make_unique<QObject>();
        auto list = std::make_unique<QList<Thought>>(thoughts(5000));
        reader = *list;
        unshareOffThread(owner.get(), *list);
        owner.reset();
        list.reset();
    }
    settle();
    EXPECT_EQ(reader.size(), 5000);
}
