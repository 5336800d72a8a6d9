// The reference for the start-up benchmark: the least a Qt program does to put a window on screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(980, 840);
    window.show();
    return QApplication::exec();
}
