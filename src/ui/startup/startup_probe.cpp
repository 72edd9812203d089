// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/startup_probe.h"

#include "ui/startup/first_frame.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kelvaro {

namespace {

// The process's age from its start time in /proc, so the time before main() counts too.
double millisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, start after its ")".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    const char* at = text.c_str() + close + 2;
    unsigned long long start = 0;
    // The start time is the 22nd field; 20 fields follow the command name before it.
    for (int field = 3; field < 22 && *at; ++field) {
        while (*at && *at != ' ')
            ++at;
        while (*at == ' ')
            ++at;
    }
    start = std::strtoull(at, nullptr, 10);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const double nowMs = double(boot.tv_sec) * 1000.0 + double(boot.tv_nsec) / 1e6;
    return nowMs - double(start) * 1000.0 / ticks;
}

// Prints "<label> <n>" at once: the process may end right after.
void printNow(const char* label) {
    std::printf("%s %.1f\n", label, millisecondsSinceProcessStart());
    std::fflush(stdout);
}

bool untilComplete() {
    return qEnvironmentVariable("KELVARO_STARTUP_PROBE") == QLatin1String("complete");
}

} // namespace

void probeMark(const char* step) {
    static const bool probing = !qEnvironmentVariableIsEmpty("KELVARO_STARTUP_PROBE");
    if (probing)
        std::printf("step-ms %s %.1f\n", step, millisecondsSinceProcessStart());
}

void probeFirstFrame(QWidget* window) {
    if (qEnvironmentVariableIsEmpty("KELVARO_STARTUP_PROBE"))
        return;
    afterFirstFrame(window, window, [] {
        printNow("first-frame-ms");
        if (!untilComplete())
            std::_Exit(0);
    });
}

void probeStartComplete() {
    if (!untilComplete())
        return;
    printNow("complete-ms");
    std::_Exit(0);
}

} // namespace kelvaro
