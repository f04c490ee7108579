#pragma once
// A tag of the running program for the names of intermediate files that lie
// beside the data ("run-1.stc.node7-4711_"): two programs working on one
// folder at once, on one machine or on several that share it, never write
// into each other's intermediate files. Within one program the names differ
// by what they are made for.
//
//   const QString temporary = finalName + processTemporaryTag() + QLatin1Char('_');

#include "foundation/replacement_file.h"

#include <QCoreApplication>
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
