// A window of another app that takes file drops: prints "ready X Y W H" once it shows, then the
// text/uri-list of the first drop it is offered as a copy, and quits.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget final : public QWidget {
public:
    DropTarget() {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { accept(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { accept(event); }
    void dropEvent(QDropEvent* event) override {
        if (!(event->possibleActions() & Qt::CopyAction)) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // As a text/uri-list: one URI a line.
        for (const QUrl& url : event->mimeData()->urls()) std::printf("%s\r\n", url.toEncoded().constData());
        std::fputs("end\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(200, qApp, &QApplication::quit);
    }
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(300, this, [this] {
            const QRect frame = geometry();
            std::printf("ready %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
            std::fflush(stdout);
        });
    }

private:
    static void accept(QDragMoveEvent* event) {
        if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DropTarget target;
    const QStringList args = app.arguments();
    const int x = args.size() > 1 ? args[1].toInt() : 80;
    const int y = args.size() > 2 ? args[2].toInt() : 560;
    target.setGeometry(x, y, 360, 240);
    target.show();
    return app.exec();
}
