// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar sync against a real Radicale on the loopback: a first sync of 2,000
// appointments each way, then incremental syncs with one change, with what each one
// downloads. Not a Google Benchmark: a first sync is too long to repeat, and the figures
// that matter besides the time are the requests and bytes.
#include "caldav/radicale_server.h"
#include "core/caldav/calendar_sync.h"
#include "core/schedule/appointment_store.h"
#include "schedule_data.h"
#include "support/temp_folder.h"
#include "ui/network/qt_http_transport.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace kelvaro;

// Counts what goes over the wire through the real transport.
struct Counting final : HttpTransport {
    explicit Counting(HttpTransport& inner) : inner(inner) {}
    // Forwards each request to the wrapped transport, then counts one request and adds the size of
    // the response body only; bytes sent are not counted.
    HttpResponse send(const HttpRequest& request) override {
        HttpResponse response = inner.send(request);
        ++requests;
        received += response.body.size();
        return response;
    }
    // Zeroes both counters; `report` calls it after printing, so each printed figure covers only
    // the step just measured.
    void reset() { requests = received = 0; }
    HttpTransport& inner;
    std::size_t requests = 0;
    std::size_t received = 0;
};

const LocalDateTime now{2025, 6, 1, 8, 0, 0};

// User plus system CPU time of this process in milliseconds, e.g. 1 s and 250,000 µs give 1,250
// ms; a server in another process is not included.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Wall time; the CPU time of this process (not the server's) goes to `cpu`.
double millisecondsOf(const auto& work, double* cpu = nullptr) {
    const double cpuBegin = cpuMilliseconds();
    const auto begin = std::chrono::steady_clock::now();
    work();
    // The CPU difference is written only when a target is given, and it is read before the wall
    // clock stops.
    if (cpu != nullptr)
        *cpu = cpuMilliseconds() - cpuBegin;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

int run() {
    // An empty program path means no Radicale to start, and the run ends with 1.
    if (testing::RadicaleServer::program().isEmpty()) {
        std::puts("radicale is not installed (scripts/setup installs it)");
        return 1;
    }
    testing::TempFolder folder;
    testing::RadicaleServer server;
    if (const std::string failure = server.start(folder.path()); !failure.empty()) {
        std::printf("%s\n", failure.c_str());
        return 1;
    }
    QtHttpTransport http(QStringLiteral("anna"), QStringLiteral("any"));
    Counting wire(http);
    // Sent through `http`, not `wire`, so this setup is not counted; its answer is not checked.
    http.send(HttpRequest{"PROPFIND", server.url("/anna/"), {{"Depth", "0"}}, {}});
    // Creates the calendar collection for VEVENT only. Any answer but 201 Created, including one
    // for a collection that already exists, ends the run with 1.
    const HttpResponse made = http.send(HttpRequest{
        "MKCALENDAR",
        server.url("/anna/bench/"),
        {{"Content-Type", "application/xml; charset=utf-8"}},
        R"(<?xml version="1.0" encoding="utf-8"?><C:mkcalendar xmlns:D="DAV:" )"
        R"(xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop><C:supported-calendar-component-set>)"
        R"(<C:comp name="VEVENT"/></C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>)"});
    if (made.status != 201) {
        std::printf("MKCALENDAR answered %d\n", made.status);
        return 1;
    }
    const std::string calendar = server.url("/anna/bench/");

    // Keeps only the first 2,000 appointments of the generated set.
    std::vector<Appointment> all = bench::fiveThousand();
    all.resize(2000);
    // Two stores in separate database files, so appointments reach the receiver only through the
    // server.
    AppointmentStore sender(folder / "sender.db");
    AppointmentStore receiver(folder / "receiver.db");
    sender.load();
    receiver.load();
    sender.importAppointments(all);

    double cpu = 0;
    // Prints whatever `cpu` holds, so it must come right after the `millisecondsOf` call that
    // wrote it; it then resets the counters for the next step.
    const auto report = [&](const char* what, double ms) {
        std::printf("%-38s %9.1f ms (%8.1f ms CPU here) %5zu requests %8zu bytes received\n",
                    what, ms, cpu, wire.requests, wire.received);
        wire.reset();
    };
    wire.reset();
    std::size_t refused = 0;
    // The number refused on the first sync is kept, because the final check expects the receiver
    // to hold 2,000 minus that many.
    report("first sync, sending 2,000", millisecondsOf(
                                            [&] {
                                                refused = syncCalendar(sender, wire, calendar, now)
                                                              .refused.size();
                                            },
                                            &cpu));
    std::printf("  (%zu lunar series refused by this server)\n", refused);
    // The receiver starts empty, so this sync downloads everything the sender stored.
    report("first sync, receiving them",
           millisecondsOf([&] { syncCalendar(receiver, wire, calendar, now); }, &cpu));
    // The same sync again with the server unchanged, to show what a sync that finds nothing to
    // fetch costs.
    report("sync with nothing changed",
           millisecondsOf([&] { syncCalendar(receiver, wire, calendar, now); }, &cpu));

    std::vector<double> times, cpus;
    std::size_t requests = 0, received = 0;
    // Nine rounds, each changing the appointment at index round × 200 (0, 200, …, 1,600). The
    // sender's upload is untimed, and the counters are reset after it so only the receiver's sync
    // is counted.
    for (int round = 0; round < 9; ++round) {
        Appointment changed = sender.appointments()[static_cast<std::size_t>(round) * 200];
        changed.subject += " (moved)";
        sender.change(changed);
        syncCalendar(sender, wire, calendar, now);
        wire.reset();
        times.push_back(
            millisecondsOf([&] { syncCalendar(receiver, wire, calendar, now); }, &cpu));
        cpus.push_back(cpu);
        // Requests and bytes keep the largest figure of the nine rounds, not the median.
        requests = std::max(requests, wire.requests);
        received = std::max(received, wire.received);
        // A round fails when the receiver does not hold the new subject after its sync.
        if (receiver.find(changed.uid)->subject != changed.subject) {
            std::puts("the change did not arrive");
            return 1;
        }
    }
    // Times and CPU figures are sorted separately, so with nine values index 4 is each one's
    // median, and the two medians can come from different rounds.
    std::sort(times.begin(), times.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("%-38s %9.1f ms (%8.1f ms CPU here) %5zu requests %8zu bytes received "
                "(medians of 9; requests and bytes at most)\n",
                "incremental, receiving one change", times[times.size() / 2],
                cpus[cpus.size() / 2], requests, received);
    // Exit code 0 only when the receiver holds exactly the appointments the server accepted.
    return receiver.appointments().size() == 2000 - refused ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Exists for all of `run`, so the Qt transport it creates has an application object.
    QCoreApplication application(argc, argv);
    return run();
}
