#pragma once
// A tag of the running program for the names of intermediate files that lie
// beside the data ("run-1.stc.node7-4711_"): two programs working on one
// folder at once, on one machine or on several that share it, never write
// into each other's intermediate files. Within one program the names differ
// by what they are made for. Every such name is made by
// taggedTemporaryName, which notes its folder for the exit after a signal.
//
//   const QString temporary = taggedTemporaryName(finalName);   // finalName + tag + "_"

#include "foundation/replacement_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QSysInfo>

// ".<host>-<process id>", the host name reduced to letters, digits and "-".
inline QString processTemporaryTagOf(const QString& host, qint64 pid)
{
    return QString::fromStdString(temporaryTagOf(host.toStdString(), pid));
}

// The tag of this program.
inline QString processTemporaryTag()
{
    static const QString tag = processTemporaryTagOf(QSysInfo::machineHostName(), QCoreApplication::applicationPid());
    return tag;
}

// path + this program's tag + after ("/data/run-1.stc.node7-4711_"); the
// folder of path is noted (noteTemporaryFolderOf).
inline QString taggedTemporaryName(const QString& path, const QString& after = QStringLiteral("_"))
{
    const QString name = path + processTemporaryTag() + after;
    noteTemporaryFolderOf(QFile::encodeName(name).toStdString());
    return name;
}
