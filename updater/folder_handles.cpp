/*
 * Opens, lists, walks and removes folders by descriptor, naming entries relative to an open
 * folder. placeBelow turns a relative path into an open parent folder and a last name, the pair
 * that callers act on. visitTree and removeTree descend through child, which refuses links, and go
 * on to the remaining entries after a failure while still returning false.
 */
#include "updater/folder_handles.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The names of a folder's entries ("." and ".." left out); false when it cannot be read.
bool entryNames(const FolderHandle& folder, std::vector<QByteArray>& names)
{
    // closedir closes the descriptor given to fdopendir, so a copy keeps the caller's handle open.
    // The copy shares its read position with the original, hence the rewind: a second listing
    // would otherwise start at the end.
    const int copy = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    // readdir returns null both at the end and on an error; errno still 0 means the end, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool read = errno == 0;
    ::closedir(dir);
    return read;
}

bool visitBelow(const FolderHandle& folder, const QString& prefix, const TreeVisit& visit)
{
    std::vector<QByteArray> names;
    // The names are gathered first, so entries the visitor adds or removes do not disturb the
    // reading.
    if (!entryNames(folder, names))
        return false;
    bool whole = true;
    for (const QByteArray& name : names) {
        struct stat entry {};
        if (::fstatat(folder.fd(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = whole && errno == ENOENT;   // gone meanwhile
            continue;
        }
        const QString relative = prefix + QFile::decodeName(name);
        visit(relative, folder, name, entry);
        if (!S_ISDIR(entry.st_mode))
            continue;
        const FolderHandle below = folder.child(name);
        // whole stands last so that this folder is still walked after an earlier failure; in front
        // it would skip the call.
        whole = below.isValid() && visitBelow(below, relative + QLatin1Char('/'), visit) && whole;
    }
    return whole;
}

} // namespace

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left at -1, so its destructor closes nothing.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    // Without this test a self-move would close the descriptor and keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderHandle FolderHandle::open(const QString& path, int* error)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), kFolderFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && error)
        *error = errno;
    return FolderHandle(fd);
}

FolderHandle FolderHandle::child(const QByteArray& name, int* error) const
{
    int fd = -1;
    if (m_fd >= 0 && !name.isEmpty() && name != "." && name != "..") {
        do {
            fd = ::openat(m_fd, name.constData(), kFolderFlags | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
    } else {
        // No system call ran here, so errno is set by hand for the common exit below.
        errno = m_fd < 0 ? EBADF : EINVAL;
    }
    if (fd < 0 && error)
        *error = errno;
    return FolderHandle(fd);
}

FolderHandle FolderHandle::duplicate(int* error) const
{
    const int fd = m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0 && error)
        *error = m_fd < 0 ? EBADF : errno;
    return FolderHandle(fd);
}

bool PlacedEntry::stat(struct stat& out) const
{
    if (!folder.isValid()) {
        // Passes on why the folder did not open, so a caller can test errno for ENOENT whether the
        // entry or a folder on its way is missing.
        errno = error;
        return false;
    }
    return ::fstatat(folder.fd(), name.constData(), &out, AT_SYMLINK_NOFOLLOW) == 0;
}

bool PlacedEntry::exists() const
{
    struct stat st {};
    return stat(st);
}

bool PlacedEntry::isFolder() const
{
    struct stat st {};
    return stat(st) && S_ISDIR(st.st_mode);
}

PlacedEntry placeBelow(const FolderHandle& root, const QString& relative)
{
    PlacedEntry out;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || !root.isValid()) {
        out.error = root.isValid() ? EINVAL : EBADF;
        return out;
    }
    FolderHandle folder;
    const FolderHandle* at = &root;
    // Stops before the last part, the entry's name: "lib/core.dat" opens "lib" and keeps
    // "core.dat". For "core.dat" alone the loop does not run and at still points to root.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        FolderHandle next = at->child(QFile::encodeName(parts[i]), &out.error);
        if (!next.isValid())
            return out;
        // next is already open, so the assignment may close its parent; depth does not pile up
        // handles.
        folder = std::move(next);
        at = &folder;
    }
    // Right inside the root: a handle of its own, so the entry may outlive the root's.
    out.folder = at == &root ? root.duplicate(&out.error) : std::move(folder);
    if (!out.folder.isValid())
        return out;
    out.name = QFile::encodeName(parts.last());
    return out;
}

bool removeTree(const FolderHandle& folder, const QByteArray& name)
{
    struct stat entry {};
    // An entry already gone counts as removed.
    if (::fstatat(folder.fd(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(entry.st_mode))
        return ::unlinkat(folder.fd(), name.constData(), 0) == 0 || errno == ENOENT;
    const FolderHandle inside = folder.child(name);
    if (!inside.isValid())
        return false;
    std::vector<QByteArray> names;
    if (!entryNames(inside, names))
        return false;
    bool whole = true;
    for (const QByteArray& n : names)
        whole = removeTree(inside, n) && whole;
    // A folder that still holds something is not tried; its other entries have been removed by
    // then.
    return whole && (::unlinkat(folder.fd(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool visitTree(const FolderHandle& folder, const QByteArray& name, const TreeVisit& visit)
{
    // The top folder itself is not visited, and paths start below it: file "a" in its sub-folder
    // "s" arrives as "s/a".
    const FolderHandle top = folder.child(name);
    return top.isValid() && visitBelow(top, QString(), visit);
}
