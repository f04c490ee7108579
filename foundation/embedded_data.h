#pragma once
// Data blocks compiled into the program, found by name.
//
//   const QByteArray gif = qembed_findData("ProgressAnimationHeadStrip.gif");

#include <QByteArray>
#include <QString>

// The bytes of the named block (not copied), or an empty array for an unknown
// name. Repeated look-ups of a name give the same array.
const QByteArray& qembed_findData(const QString& name);
