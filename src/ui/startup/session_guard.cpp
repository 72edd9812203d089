// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/session_guard.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvaro {

namespace {

// The handler writes to end 0 and the notifier reads end 1; both stay -1 when socketpair fails.
int signalPipe[2] = {-1, -1};

// Only writes one byte, the signal number, so the real work runs later on the event loop, in the
// notifier's slot.
extern "C" void forwardSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

SessionGuard::SessionGuard(QObject* parent) : QObject(parent) {
    // On failure no handler is installed, and SIGTERM and SIGHUP keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] auto readBack = ::read(signalPipe[1], &byte, 1);
        emit sessionEnding();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are restarted rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

SessionGuard::~SessionGuard() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace kelvaro
