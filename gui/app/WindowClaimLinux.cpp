/*
 * Holds a state folder's claim with a file lock and reaches the holder through a Unix socket
 * beside it. The first start locks, then listens; a later start finds the lock taken and connects,
 * and that connection is the whole message. The holder's socket notifier turns it into
 * comeForwardAsked, which needs a running event loop.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "app/WindowClaim.h"

namespace zelvar::gui {

namespace {

// Reads errno, so it has to be called before anything else can change it.
QString systemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool addressOf(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // Keeps room for the closing zero: where sun_path has 108 bytes, 107 fit and 108 are refused.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// The folder of the claims, in the user's runtime folder: the user's alone, so that no other user
// can hold or answer a claim of theirs.
QString claimFolder(QString& problem) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        problem = QStringLiteral("XDG_RUNTIME_DIR is not set");
        return {};
    }
    const QByteArray folder = runtime + "/zelvar-hotkey";
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        problem = systemError(QString::fromLocal8Bit(folder));
        return {};
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link fails the folder test. The mask 077 refuses
    // any group or other permission: 0750 leaves 050.
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
        problem = QString::fromLocal8Bit(folder) +
                  QStringLiteral(" is not a folder of this user's alone");
        return {};
    }
    return QString::fromLocal8Bit(folder);
}

// A window that holds the lock may still be starting: it listens within moments.
bool askToComeForward(const sockaddr_un& address) {
    // Pauses of 40 ms after 50 failed tries add up to about 2 seconds, during which the caller is
    // blocked.
    constexpr int kTries = 50;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (asking < 0) {
            return false;
        }
        const bool answered =
            ::connect(asking, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(asking);
        if (answered) {
            return true;
        }
        QThread::msleep(40);
    }
    return false;
}

}  // namespace

// Owns both descriptors, so an early return from take cleans up what was opened. The socket file
// goes before the lock does; the other way round, a new holder's socket could be removed. A start
// that lost the lock has no listening socket and leaves the holder's file alone.
struct WindowClaim::Hold {
    int lock = -1;
    int listening = -1;
    QByteArray socketPath;

    ~Hold() {
        if (listening >= 0) {
            ::unlink(socketPath.constData());  // ours to remove: we hold the lock
            ::close(listening);
        }
        if (lock >= 0) {
            ::close(lock);
        }
    }
};

WindowClaim::WindowClaim(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {
    auto* notifier =
        new QSocketNotifier(static_cast<qintptr>(hold_->listening), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Nothing is read from the connection. Others still waiting make the notifier fire again.
        const int asked = ::accept4(hold_->listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (asked >= 0) {
            ::close(asked);
            emit comeForwardAsked();
        }
    });
}

WindowClaim::~WindowClaim() = default;

WindowClaim::Taken WindowClaim::take(const QString& stateFolder) {
    Taken taken;
    const QString folder = claimFolder(taken.problem);
    if (folder.isEmpty()) {
        return taken;
    }
    const QByteArray base = (folder + QLatin1Char('/') + nameFor(stateFolder)).toLocal8Bit();
    auto hold = std::make_unique<Hold>();
    hold->socketPath = base + ".socket";
    sockaddr_un address{};
    if (!addressOf(hold->socketPath, address)) {
        taken.problem = QStringLiteral("the path of ") + QString::fromLocal8Bit(hold->socketPath) +
                        QStringLiteral(" is too long for a socket");
        return taken;
    }
    // O_CLOEXEC matters here: a child program that inherited the descriptor would keep the lock
    // after this process ended. The lock file itself stays on disk.
    hold->lock =
        ::open((base + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (hold->lock < 0) {
        taken.problem = systemError(QString::fromLocal8Bit(base + ".lock"));
        return taken;
    }
    // The lock is the claim, and the system lets go of it with the process: a window that
    // crashed leaves none behind.
    if (::flock(hold->lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            taken.problem = systemError(QStringLiteral("the window's lock"));
            return taken;
        }
        // Set before asking, so the caller learns of the other window even when it does not
        // answer.
        taken.anotherWindowOpen = true;
        if (!askToComeForward(address)) {
            taken.problem = QStringLiteral("the open window did not answer");
        }
        return taken;
    }
    // Whatever socket is there was left by a window that held the lock before.
    ::unlink(hold->socketPath.constData());
    // bind makes the socket file and fails if one exists, hence the removal above.
    hold->listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (hold->listening < 0 ||
        ::bind(hold->listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(hold->listening, 4) != 0) {
        taken.problem = systemError(QString::fromLocal8Bit(hold->socketPath));
        return taken;
    }
    // The constructor is private, so std::make_unique could not call it.
    taken.claim.reset(new WindowClaim(std::move(hold)));
    return taken;
}

}  // namespace zelvar::gui
