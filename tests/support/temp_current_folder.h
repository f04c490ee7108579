#pragma once

// A fresh temporary folder that is the current folder while it lives; the
// folder current before comes back when it goes (also when a test stops at
// a failed assertion).

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class TemporaryCurrentFolder
{
public:
    TemporaryCurrentFolder() { QDir::setCurrent(m_dir.path()); }
    ~TemporaryCurrentFolder() { QDir::setCurrent(m_previous); }
    TemporaryCurrentFolder(const TemporaryCurrentFolder&) = delete;
    TemporaryCurrentFolder& operator=(const TemporaryCurrentFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous = QDir::currentPath();
};
