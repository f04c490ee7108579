#pragma once
// Makes a test's own folder stand for a folder on another file system while it
// lives: a rename between it and any place outside it fails as such a rename
// does (EXDEV), so the paths that copy instead, or keep the former file, run
// on any machine. Renames within the folder, or outside it, go on as before.
//
//   QTemporaryDir far;
//   OtherFileSystem elsewhere(far.path());   // renames into far.path() now fail

#include "foundation/safe_write.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

class OtherFileSystem
{
public:
    explicit OtherFileSystem(const QString& folder)
    {
        s_folder = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath())) + '/';
        s_former = replaceRenameStep(&renameAcross);
    }
    ~OtherFileSystem()
    {
        replaceRenameStep(s_former);
        s_folder.clear();
    }
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;

private:
    static bool isInside(const char* path) { return QByteArray(path).startsWith(s_folder); }
    static int renameAcross(const char* from, const char* to)
    {
        if (isInside(from) != isInside(to)) {
            errno = EXDEV;
            return -1;
        }
        return s_former(from, to);
    }

    static inline QByteArray s_folder;   // with a trailing '/'
    static inline RenameStep s_former = nullptr;
};
