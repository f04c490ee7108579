/*
 * Holds the calculations behind the document script objects, free of windows and documents. The
 * caller passes in all they need, and only convertProtocolResolution() changes its argument.
 */
#include "scripting/script_document_values.h"

#include "foundation/path_helpers.h"
#include "protocols/protocol_state.h"

#include <algorithm>
#include <cmath>

QString scriptObjectNameForFile(const QString& fileName)
{
    QString name = getFileNameFromFullFileName(fileName);
    name.replace(u' ', u'_');
    name.replace(u'.', u'_');
    return name;
}

long long scriptVoxelIndex(const ScriptVolumeDims& dims, int x, int y, int z, std::size_t bufferSize)
{
    if (x < 0 || y < 0 || z < 0 || x >= dims.dimX || y >= dims.dimY || z >= dims.dimZ)
        return -1;
    // With dimensions 2, 3, 4 (x, y, z) the voxel (1, 2, 3) gives 2 + 3 * (3 + 4 * 1) = 23, the
    // last of 24. The wide type keeps large products from overflowing int.
    const long long index = y + static_cast<long long>(dims.dimY) * (z + static_cast<long long>(dims.dimZ) * x);
    return index < static_cast<long long>(bufferSize) ? index : -1;
}

void convertProtocolResolution(ProtocolState& protocol, float tr, int unit)
{
    if (unit != 1 && unit != 2)
        return;
    const int roundedTR = static_cast<int>(std::lround(tr));  // halves away from zero
    const bool convert = !protocol.conditions.empty() && ((unit == 1 && protocol.resolutionOfTime == 2) ||
                                                          (unit == 2 && protocol.resolutionOfTime == 1));
    if (convert && roundedTR == 0)
        return;  // no volume length to convert with
    if (convert) {
        const float trf = static_cast<float>(roundedTR);
        for (ProtocolCondition& c : protocol.conditions) {
            const std::size_t n = std::min(c.from.size(), c.to.size());
            for (std::size_t i = 0; i < n; ++i) {
                if (unit == 1) {
                    // With a TR of 2000, 1 to 10000 ms becomes volumes 1 to 5, and the way back
                    // gives 0 to 10000 ms. An interval of 100 to 200 ms would end at volume 0, so
                    // max() keeps it one volume long.
                    const int from = static_cast<int>(static_cast<float>(c.from[i]) / trf + 0.5f) + 1;
                    const int to = static_cast<int>(static_cast<float>(c.to[i]) / trf + 0.5f);
                    c.from[i] = from;
                    c.to[i] = std::max(from, to);
                } else {
                    c.from[i] = (c.from[i] - 1) * roundedTR;
                    c.to[i] = c.to[i] * roundedTR;
                }
            }
        }
    }
    // Reached without conditions too, so an empty protocol just takes the new unit.
    protocol.resolutionOfTime = unit;
}
