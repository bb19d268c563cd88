#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "app/PrivateFolder.h"

namespace zelvar::gui {

namespace {

// More links than this on one path is a loop, as the kernel counts.
constexpr int kMostLinks = 40;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString userName(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name)
                            : QStringLiteral("uid %1").arg(user);
}

// A group that no one but this user is in: the user's own group, as Debian gives each user.
bool isUsersOwnGroup(gid_t group) {
    if (group != ::getegid()) {
        return false;
    }
    const passwd* user = ::getpwuid(::geteuid());
    const struct group* entry = ::getgrgid(group);
    if (user == nullptr || entry == nullptr) {
        return false;
    }
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0) {
            return false;
        }
    }
    return true;
}

bool othersCanWrite(const struct stat& status) {
    return (status.st_mode & S_IWOTH) != 0 ||
           ((status.st_mode & S_IWGRP) != 0 && !isUsersOwnGroup(status.st_gid));
}

enum class Role {
    OnTheWay,  // a folder the path goes through: the user's or root's, closed to others
    Own,       // the folder itself: the user's alone
};

// Why `path` is not safe to go through or to keep the state in; empty when it is.
QString unsafety(const struct stat& status, const QString& path, Role role) {
    const uid_t user = ::geteuid();
    const bool ownersAllowed =
        status.st_uid == user || (role == Role::OnTheWay && status.st_uid == 0);
    if (!ownersAllowed) {
        return QStringLiteral("the folder %1 belongs to %2, not to %3")
            .arg(path, userName(status.st_uid), userName(user));
    }
    // Others may write in a sticky folder (as in /tmp), but not replace what is not theirs.
    const bool sticky = (status.st_mode & S_ISVTX) != 0 && role == Role::OnTheWay;
    if (othersCanWrite(status) && !sticky) {
        return QStringLiteral("other users can write in the folder %1 (mode %2)")
            .arg(path)
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return QString();
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

struct Step {
    int descriptor;
    QString path;
};

void closeAll(std::vector<Step>& steps) {
    for (const Step& step : steps) {
        ::close(step.descriptor);
    }
    steps.clear();
}

// Walks `names` from the folders in `steps` (the last is where it stands), following links that
// the user or root made, and making missing folders. The last folder must be the user's own.
// Leaves the folder reached last in `steps`, or empties it and says why.
void walk(std::vector<Step>& steps, std::deque<QString> names, QString& error) {
    int links = 0;
    while (!names.empty()) {
        const QString name = names.front();
        names.pop_front();
        if (name.isEmpty() || name == QStringLiteral(".")) {
            continue;
        }
        if (name == QStringLiteral("..")) {
            if (steps.size() > 1) {
                ::close(steps.back().descriptor);
                steps.pop_back();
            }
            continue;
        }
        const int parent = steps.back().descriptor;
        const QString path = joined(steps.back().path, name);
        const QByteArray encoded = QFile::encodeName(name);
        bool made = false;
        int descriptor = ::openat(parent, encoded.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0 && errno == ENOENT) {
            made = ::mkdirat(parent, encoded.constData(), 0700) == 0;
            if (!made && errno != EEXIST) {
                error = QStringLiteral("could not make the folder %1: %2").arg(path, systemError());
                closeAll(steps);
                return;
            }
            descriptor = ::openat(parent, encoded.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }
        struct stat status {};
        if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
            error = QStringLiteral("could not open the folder %1: %2").arg(path, systemError());
            if (descriptor >= 0) {
                ::close(descriptor);
            }
            closeAll(steps);
            return;
        }
        if (S_ISLNK(status.st_mode)) {
            ::close(descriptor);
            // The folder it lies in is closed to others; the link must be no other user's.
            const bool trusted = status.st_uid == ::geteuid() || status.st_uid == 0;
            char target[4096];
            const ssize_t length = ::readlinkat(parent, encoded.constData(), target, sizeof target);
            if (!trusted || length <= 0 || length == sizeof target || ++links > kMostLinks) {
                error = !trusted ? QStringLiteral("the link %1 belongs to %2, not to %3")
                                       .arg(path, userName(status.st_uid), userName(::geteuid()))
                                 : QStringLiteral("could not follow the link %1").arg(path);
                closeAll(steps);
                return;
            }
            const QString to = QFile::decodeName(QByteArray(target, static_cast<int>(length)));
            const QStringList parts = to.split(u'/');
            names.insert(names.begin(), parts.begin(), parts.end());
            if (to.startsWith(u'/')) {
                closeAll(steps);
                steps.push_back(
                    {::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), QStringLiteral("/")});
            }
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            ::close(descriptor);
            error = QStringLiteral("%1 is not a folder").arg(path);
            closeAll(steps);
            return;
        }
        const QString unsafe = unsafety(status, path, made ? Role::Own : Role::OnTheWay);
        steps.push_back({descriptor, path});
        if (!unsafe.isEmpty()) {
            error = unsafe;
            closeAll(steps);
            return;
        }
    }
    // Where the walk ends, whatever its last names were.
    struct stat status {};
    if (::fstat(steps.back().descriptor, &status) != 0) {
        error = QStringLiteral("could not open the folder %1: %2")
                    .arg(steps.back().path, systemError());
        closeAll(steps);
        return;
    }
    if (const QString unsafe = unsafety(status, steps.back().path, Role::Own); !unsafe.isEmpty()) {
        error = unsafe;
        closeAll(steps);
    }
}

// Walks `path` from `start`, which it then holds: the folder reached, open, or nothing and why.
std::optional<Step> walkFrom(const Step& start, const QString& path, QString& error) {
    std::vector<Step> steps{start};
    const QStringList parts = path.split(u'/');
    walk(steps, {parts.begin(), parts.end()}, error);
    if (steps.empty()) {
        return std::nullopt;
    }
    const Step last = steps.back();
    steps.pop_back();
    closeAll(steps);
    error.clear();
    return last;
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::open(const QString& path, QString& error) {
    if (!path.startsWith(u'/')) {
        error = QStringLiteral("the folder %1 is not an absolute path").arg(path);
        return std::nullopt;
    }
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        error = QStringLiteral("could not open the folder /: %1").arg(systemError());
        return std::nullopt;
    }
    const std::optional<Step> reached = walkFrom({root, QStringLiteral("/")}, path, error);
    if (!reached) {
        return std::nullopt;
    }
    return PrivateFolder(reached->descriptor, reached->path);
}

std::optional<PrivateFolder> PrivateFolder::inside(const QString& name, QString& error) const {
    const int start = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (start < 0) {
        error = QStringLiteral("could not open the folder %1: %2").arg(path_, systemError());
        return std::nullopt;
    }
    const std::optional<Step> reached = walkFrom({start, path_}, name, error);
    if (!reached) {
        return std::nullopt;
    }
    return PrivateFolder(reached->descriptor, reached->path);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    std::swap(path_, other.path_);
    return *this;
}

PrivateFolder::~PrivateFolder() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool PrivateFolder::enter() const {
    return ::fchdir(descriptor_) == 0;
}

}  // namespace zelvar::gui
