/*
 * Tests the clipboard and the tracking of the front window against a real X server, with other
 * programs taking part. For the clipboard, xclip plays the other program and runs through
 * output(), which keeps this process's event loop going. For windows, OtherClient opens its own
 * connection, creates a window with a process id and sets the active-window property. Without a
 * window manager nobody else sets that property, so the test decides which window counts as in
 * front.
 */
#include "shell/QtPasteboard.h"
#include "shell/X11RunningApps.h"

#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace glimmet;

// Runs on the private X server of tests/support/with-xvfb.sh, which has no window manager.

namespace {

// Runs a command without blocking the event loop, so this process can answer clipboard requests meanwhile.
QByteArray output(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    // Tests for null, not for empty: the default argument is null and leaves the input alone,
    // while an empty but non-null array would still close the channel.
    if (!input.isNull()) {
        process.write(input);
        // Closing the channel gives the program its end of input. Without it, xclip -i would go on
        // reading and never take the clipboard.
        process.closeWriteChannel();
    }
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000)) << program.toStdString();
    return process.readAllStandardOutput();
}

struct XcbDisconnect {
    // Lets unique_ptr close the connection. The server then also destroys the windows this client
    // created.
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Another program's connection to the display, here to own windows and play the window manager's part.
class OtherClient {
public:
    OtherClient() : c(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    }

    xcb_atom_t atom(const char* name) {
        // The 0 asks the server to create the atom when it does not exist yet, so this works for
        // names no program has used before. The reply is allocated by xcb and freed here.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c.get(), xcb_intern_atom(c.get(), 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }
    // Creates and maps a plain window that claims the given process id. The id is only written as
    // a property, so no process with that number needs to exist.
    xcb_window_t window(std::uint32_t pid) {
        const xcb_window_t w = xcb_generate_id(c.get());
        xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, w, root, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c.get(), w);
        // xcb keeps requests in a buffer. Without the flush the window might not exist on the
        // server when the test goes on.
        xcb_flush(c.get());
        return w;
    }
    void setActive(xcb_window_t w) {
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &w);
        xcb_flush(c.get());
        // Runs the event loop briefly, so this process can take in the property change before the
        // test asks about it.
        spinFor(50);
    }
    xcb_window_t focus() {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        std::free(r);
        return w;
    }

    std::unique_ptr<xcb_connection_t, XcbDisconnect> c;
    xcb_window_t root;
};

}  // namespace

TEST(X11Desktop, CopiedTextAndFilesReachOtherPrograms) {
    QtPasteboard pasteboard;
    const long long before = pasteboard.changeCount();
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("shot.png"));
    ASSERT_TRUE(pasteboard.write({{file, QStringLiteral("a note")}}));
    // One write counts as one change, although it offers both a text and a file.
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(output(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}), QByteArray("a note"));
    // The same copy is asked for as a list of files. That format ends its lines with a line break,
    // which trimmed() removes before the comparison with the encoded URL.
    EXPECT_EQ(output(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "text/uri-list"}).trimmed(),
              QUrl::fromLocalFile(file).toEncoded());
}

TEST(X11Desktop, AnotherProgramCopyingCountsAsAChange) {
    QtPasteboard pasteboard;
    // No file in this entry, just text. The count is taken after the write, so that our own copy
    // is not mistaken for the change made by xclip.
    ASSERT_TRUE(pasteboard.write({{std::nullopt, QStringLiteral("ours")}}));
    const long long ours = pasteboard.changeCount();
    // xclip keeps serving its copy in the background until someone else copies.
    output(QStringLiteral("xclip"), {"-i", "-selection", "clipboard"}, "elsewhere");
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > ours; }, 5000));
    EXPECT_EQ(output(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}), QByteArray("elsewhere"));
    pasteboard.clear();
}

TEST(X11Desktop, RemembersTheWindowInFrontAndGivesItTheFocusBack) {
    OtherClient other;
    const xcb_window_t editor = other.window(4242);
    QWidget island;
    island.setGeometry(300, 300, 200, 100);
    island.show();
    ASSERT_TRUE(waitUntil([&] { return island.isVisible(); }));
    // The callback supplies our own island window, which lets the class tell it apart from windows
    // of other programs.
    X11RunningApps apps([&] { return &island; });

    other.setActive(editor);
    const std::optional<RunningApp> front = apps.frontmostOther();
    ASSERT_TRUE(front);
    // An app's id is its X window number written in decimal, and its pid comes from the property
    // set in OtherClient::window.
    EXPECT_EQ(front->id, QString::number(editor));
    EXPECT_EQ(front->pid, 4242);

    other.setActive(xcb_window_t(island.winId()));
    // With our own window in front there is no other app to return to, and the same holds below
    // when no window is active.
    EXPECT_EQ(apps.frontmostOther(), std::nullopt);
    other.setActive(XCB_NONE);
    EXPECT_EQ(apps.frontmostOther(), std::nullopt);

    // The remembered value is still usable after the active window has changed. X gives focus only
    // to a viewable window, which is why the editor was mapped when it was created.
    apps.activate(*front);
    ASSERT_TRUE(waitUntil([&] { return other.focus() == editor; }, 3000));

    // A window that has gone is ignored.
    xcb_destroy_window(other.c.get(), editor);
    xcb_flush(other.c.get());
    spinFor(50);
    // No expectation follows, as these two calls merely have to return: one names a destroyed
    // window, the other an id that is not a number.
    apps.activate(*front);
    apps.activate(RunningApp{QStringLiteral("not a window"), 0});
}
