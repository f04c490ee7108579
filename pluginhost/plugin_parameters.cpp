/*
 * Resets the dialog block to its marker values and empties the outputs, also at construction.
 */
#include "pluginhost/plugin_parameters.h"

void PluginDialogParameters::clear()
{
    for (QString& s : strings)
        s.clear();
    for (int i = 0; i < kNumbers; ++i) {
        integers[i] = kIntegerReset;
        floats[i] = kFloatReset;
    }
    outputStrings.clear();
    outputIntegers.clear();
    outputFloats.clear();
}
