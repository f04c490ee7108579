#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The block of values through which a launching dialog and its plug-in talk.
struct PluginDialogParameters
{
    static constexpr int kStrings = 5;
    static constexpr int kNumbers = 20;
    static constexpr int kIntegerReset = -999;
    static constexpr float kFloatReset = -999.999f;
    static constexpr int kIntegerOutOfRange = -999999;

    QString strings[kStrings];
    int integers[kNumbers];
    float floats[kNumbers];
    QStringList outputStrings;
    QVector<int> outputIntegers;
    QVector<float> outputFloats;

    PluginDialogParameters() { clear(); }
    void clear();
};
