// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a GoogleTest program whose code needs a Qt event loop (timers, sockets, the
// network) but no display.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
