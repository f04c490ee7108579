#pragma once
// Names shared by the volume measurement and the thickness dialogs.

#include "app/shell_globals.h"
#include "foundation/path_helpers.h"

#include <QString>

// The colour table the thickness maps name: "MapLUTs/Thickness.olt" in the
// program folder (named only; the program ships none).
inline QString thicknessColorTableFile()
{
    return combinePathAndFileName(combinePathAndFileName(PathToCerebrix, QStringLiteral("MapLUTs")),
                                  QStringLiteral("Thickness.olt"));
}

inline const QString kNoGreyMatterMessage = QStringLiteral(
    "ERROR - No grey matter voxels (values 75 to 125) found inside the volume: cortical thickness not measured.");
