// SPDX-License-Identifier: GPL-3.0-or-later
// The baselines of the start-up benchmark, built by the same compiler, that report their first
// painted frame the same way:
// - with no argument, a bare Qt main window of Kelvaro's size with a title;
// - with "--text", the same window showing one titled box with one line of text, in the
//   window's face and the style Kelvaro uses. That is the least any window showing text pays:
//   the font configuration read, the face matched and opened, the text shaped and drawn.
#include "ui/startup/lean_style.h"
#include "ui/startup/startup_probe.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>

int main(int argc, char** argv) {
    kelvaro::probeMark("main");
    QApplication app(argc, argv);
    kelvaro::probeMark("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.setFixedSize(921, 600);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        QApplication::setStyle(new kelvaro::LeanStyle(QApplication::style()->name()));
        QFont face(QStringLiteral("Courier New"));
        face.setStyleHint(QFont::TypeWriter);
        face.setPixelSize(13);
        window.setFont(face);
        auto* box = new QGroupBox(QStringLiteral("Jobs"), &window);
        box->setGeometry(176, 8, 737, 579);
        auto* line = new QLabel(QStringLiteral("Errand number 1 to be done soon"), box);
        line->move(12, 30);
    }
    kelvaro::probeFirstFrame(&window);
    window.show();
    kelvaro::probeMark("shown");
    return app.exec();
}
