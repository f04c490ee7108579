#pragma once
// Acts on entries below a root folder through folder handles opened from the
// root down, one name at a time, following no link: a folder on the way that
// was swapped for a link (or a file) makes the act fail instead of reaching
// wherever the link leads, so what a check saw by name is what is acted on.
//
//   const FolderHandle root = FolderHandle::open(installFolder);
//   const PlacedEntry at = placeBelow(root, QStringLiteral("lib/core.dat"));   // the folder "lib", the name "core.dat"
//   if (at) ::unlinkat(at.folder.fd(), at.name.constData(), 0);
//   else why = at.error;                                                    // ELOOP, ENOTDIR, ENOENT, ...

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/stat.h>

// An open folder (closed with the handle); invalid when it could not be opened.
class FolderHandle
{
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // A root folder by its path, as the system resolves it (links included).
    static FolderHandle open(const QString& path, int* error = nullptr);
    // The folder `name` right inside this one; a link at the name is not followed.
    FolderHandle child(const QByteArray& name, int* error = nullptr) const;
    // A second handle of the same folder.
    FolderHandle duplicate(int* error = nullptr) const;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    explicit FolderHandle(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// The folder that holds an entry, opened from a root, and the entry's name.
struct PlacedEntry
{
    FolderHandle folder;
    QByteArray name;
    int error = 0;   // why the folder could not be opened (folder invalid then)
    explicit operator bool() const { return folder.isValid(); }

    // The entry as it lies (a link is not followed); false with errno set when there is none.
    bool stat(struct stat& out) const;
    bool exists() const;
    bool isFolder() const;
};

// The entry at `relative` ("lib/core.dat") below root: its folders opened one
// name at a time without following links. An empty relative path names none.
PlacedEntry placeBelow(const FolderHandle& root, const QString& relative);

// Removes the entry `name` of the folder and, when it is a folder, all it
// holds, through handles: a link inside goes as a link, never followed.
// False when anything stays.
bool removeTree(const FolderHandle& folder, const QByteArray& name);

// Calls visit(relative path, folder, name, entry) for every entry below the
// folder `name` of `folder` (sub-folders entered through handles, links not
// followed), each folder before what it holds. False when the folder, or one
// below it, could not be opened or read.
using TreeVisit = std::function<void(const QString& relative, const FolderHandle& folder, const QByteArray& name,
                                     const struct stat& entry)>;
bool visitTree(const FolderHandle& folder, const QByteArray& name, const TreeVisit& visit);
