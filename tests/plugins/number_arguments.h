#pragma once
// Values as one argument of a reference script: blank-separated, 9 digits.

#include <QString>

#include <vector>

inline QString numberArgument(const std::vector<float>& v)
{
    QString s;
    for (float x : v)
        s += QString::number(double(x), 'g', 9) + ' ';
    return s;
}
