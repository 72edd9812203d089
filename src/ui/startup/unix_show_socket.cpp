// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/unix_show_socket.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvaro {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show");
// A request is one short line; a peer that sends more without a line end is not a start of
// this program, and its connection is dropped.
constexpr qsizetype longestLine = 256;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool addressFor(const QString& path, sockaddr_un* address, QString* error) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof(address->sun_path)) {
        if (error)
            *error = QStringLiteral("the socket path is too long");
        return false;
    }
    std::copy(name.begin(), name.end(), address->sun_path);
    return true;
}

class UnixShowListener final : public ShowRequestListener {
public:
    UnixShowListener(int fd, std::function<void()> onShow)
        : fd_(fd), onShow_(std::move(onShow)), notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this] { acceptAll(); });
    }
    ~UnixShowListener() override {
        connections_.clear();
        ::close(fd_);
    }

private:
    struct Connection {
        explicit Connection(int descriptor)
            : fd(descriptor), notifier(descriptor, QSocketNotifier::Read) {}
        ~Connection() { ::close(fd); }
        int fd;
        QSocketNotifier notifier;
        QByteArray pending;
    };

    void acceptAll() {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return; // nothing more waiting, or the peer gave up before it was taken
            auto connection = std::make_unique<Connection>(fd);
            QObject::connect(&connection->notifier, &QSocketNotifier::activated,
                             &connection->notifier, [this, fd] { read(fd); });
            connections_[fd] = std::move(connection);
            // The request may be there already.
            read(fd);
        }
    }

    void read(int fd) {
        const auto found = connections_.find(fd);
        if (found == connections_.end())
            return;
        Connection& connection = *found->second;
        int shows = 0;
        bool drop = false;
        char buffer[512];
        // A few reads at a time: a peer that never stops writing must not hold the window.
        for (int reads = 0; reads < 16 && !drop; ++reads) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                drop = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
            connection.pending.append(buffer, got);
            qsizetype start = 0;
            for (qsizetype end; (end = connection.pending.indexOf('\n', start)) >= 0;
                 start = end + 1) {
                if (connection.pending.sliced(start, end - start) == showRequest)
                    ++shows;
            }
            connection.pending.remove(0, start);
            drop = connection.pending.size() > longestLine;
        }
        if (drop) {
            // Not deleted here: its notifier is the sender of the signal being handled.
            connection.notifier.setEnabled(false);
            QMetaObject::invokeMethod(
                &notifier_, [this, fd] { connections_.erase(fd); }, Qt::QueuedConnection);
        }
        // Last, and from a copy: showing the window may run a loop of its own, which may come
        // back here or end this listener.
        const std::function<void()> onShow = onShow_;
        for (int i = 0; i < shows; ++i)
            onShow();
    }

    int fd_;
    std::function<void()> onShow_;
    QSocketNotifier notifier_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

} // namespace

std::unique_ptr<ShowRequestListener>
listenForShowRequests(const QString& path, std::function<void()> onShow, QString* error) {
    sockaddr_un address;
    if (!addressFor(path, &address, error))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = systemError();
        return nullptr;
    }
    // The lock is held: a socket file there is one an instance that died left behind.
    ::unlink(address.sun_path);
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 8) == 0;
    if (!bound) {
        if (error)
            *error = systemError();
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UnixShowListener>(fd, std::move(onShow));
}

bool askToShowAt(const QString& path, int timeoutMs) {
    sockaddr_un address;
    if (!addressFor(path, &address, nullptr))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const QByteArray line = showRequest + '\n';
            ssize_t sent;
            do
                sent = ::send(fd, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL);
            while (sent < 0 && errno == EINTR);
            ::close(fd);
            return sent == line.size();
        }
        ::close(fd);
        // Not there yet (an instance still starting), or gone: try again until the end.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(50, deadline.remainingTime()));
    }
}

} // namespace kelvaro
