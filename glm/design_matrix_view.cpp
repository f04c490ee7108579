#include "glm/design_matrix_view.h"

#include <cmath>

int designGreyLevel(float x)
{
    const float t = x * 127.0f + 0.5f;
    if (std::isnan(t))
        return 127;
    // Clamped before the conversion: trunc(t) + 127 is 256 from t = 129 on and 0 up to t = -127.
    if (t >= 129.0f)
        return 255;
    if (t <= -127.0f)
        return 0;
    return int(t) + 127;
}

QString designCellText(float x)
{
    return QStringLiteral("%1").arg(double(x), 0, 'f', 4);
}

int openingRowHeight(int defaultHeight)
{
    return int(std::floor(float(defaultHeight) * 3.0f * 0.25f + 0.5f));
}
