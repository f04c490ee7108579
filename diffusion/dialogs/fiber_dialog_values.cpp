/*
 * Turns text fields into finite numbers, with 0 for unreadable text; a colour "300" becomes 255
 * and "12.5" becomes 0, because it is no integer.
 */
#include "diffusion/dialogs/fiber_dialog_values.h"

#include <algorithm>
#include <cmath>

int fiberColorFromText(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(v, 0, 255)) : 0;
}

float fiberThicknessFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "nan" and "inf" can parse successfully, and clamping would let a NaN through, hence the
    // finite test.
    return ok && std::isfinite(v) ? float(std::clamp(v, 0.0, 100.0)) : 0.0f;
}

float fiberNumberFromText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? float(v) : 0.0f;
}
