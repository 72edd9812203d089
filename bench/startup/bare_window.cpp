// The baseline of the start-up benchmark: a bare Qt main window of Kelvaro's size with a
// title, built by the same compiler, that reports its first painted frame the same way.
#include "ui/shell/startup_probe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    kelvaro::probeMark("main");
    QApplication app(argc, argv);
    kelvaro::probeMark("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.setFixedSize(921, 600);
    kelvaro::probeFirstFrame(&window);
    window.show();
    kelvaro::probeMark("shown");
    return app.exec();
}
