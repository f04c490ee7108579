#pragma once
// Recoverable failures of the numerical routines go to the side bar's log as
// "// ERROR: " lines; the routine then hands back NaN or false, and the caller
// abandons only its own operation.
//
//   if (!(x >= 0.0f)) { logNumericalError("x less than 0 in routine gser"); return nan; }

#include "foundation/feedback.h"

#include <QString>

inline void logNumericalError(const char* text)
{
    appendLogLine(QStringLiteral("// ERROR: ") + QString::fromLatin1(text));
}
