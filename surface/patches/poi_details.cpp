/*
 * Formats one patch as plain text, with a heading block followed by one row per vertex that lies
 * on the mesh. The map columns follow the order of the map set, the same order in which the
 * heading lists the map types, so the two can be matched by position.
 */
#include "surface/patches/poi_details.h"

#include "surface/maps/surface_map_block.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/mesh_patches.h"

#include <cmath>
#include <cstdlib>

QString poiDetailsText(const SurfaceMesh& mesh, const MeshPatchesOfInterest& store, int index, const QString& name,
                       const SurfaceMapSet* maps)
{
    const int nMaps = maps ? maps->smpNrOfMaps() : 0;
    const std::vector<std::int32_t> vertices = store.verticesOf(index);
    QString text = QStringLiteral("\n        DETAILS FOR POI \"") + name + QStringLiteral("\"\n\n");
    text += QStringLiteral("NrOfSurfaceMaps:  %1\n").arg(nMaps);
    if (nMaps > 0) {
        text += QStringLiteral("TypeOfMaps:      ");
        for (int m = 0; m < nMaps; ++m)
            text += QStringLiteral(" %1").arg(maps->maps[size_t(m)].smpType);
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    // This counts the patch's whole list, so it can exceed the number of rows when some vertices
    // are not on the mesh.
    text += QStringLiteral("NrOfVertices:     %1\n").arg(vertices.size());
    text += QStringLiteral("Area:             %1\n\n").arg(double(store.getPOIArea(index)), 0, 'g', 6);
    const int V = mesh.nrOfVertices;
    for (const std::int32_t v : vertices) {
        if (v < 0 || v >= V)
            continue;
        const size_t i = size_t(v);
        text += QString::asprintf("%6i    %7.3f %7.3f %7.3f    ", v, mesh.vertexX[i], mesh.vertexY[i], mesh.vertexZ[i]);
        for (int m = 0; m < nMaps; ++m) {
            const SurfaceMap& map = maps->maps[size_t(m)];
            // A map with fewer values than the mesh has vertices shows 0 for the rest, which keeps
            // the columns aligned.
            double value = i < map.smpData.size() ? double(map.smpData[i]) : 0.0;
            if (map.smpType == kSmpTypeLags) {
                // 5000.62 gives whole 5000, so the lag column shows 5 and the value column 0.62.
                // For -3000.4 the lag shows 3, as abs drops the sign, and the remainder keeps it
                // as -0.4.
                const int whole = int(value);   // lag x 1000 + r, truncated
                text += QString::asprintf("%3i ", int(std::abs(whole) / 1000.0 + 0.5));
                value -= whole;
            }
            text += QString::asprintf(m + 1 < nMaps ? "%10.6f  " : "%10.6f", value);
        }
        text += QLatin1Char('\n');
    }
    return text;
}
