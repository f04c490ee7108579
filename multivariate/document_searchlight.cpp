// The document's searchlight maps: a new native-resolution map from one map
// of an anatomical document, or the slice maps of a functional project
// replaced through their one entry.
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/map_store_ops.h"
#include "multivariate/searchlight.h"
#include "multivariate/searchlight_maps.h"

#include <algorithm>

// Computes searchlight maps from a document's statistical maps and puts the results back into the
// document. Both entry points work alike: they check that the data cover the whole grid, hand one
// contiguous block of values to searchlightMeanOfSquares, and touch the document only after the
// result is ready. The anatomical variant appends one map, which inherits the display settings of
// its source, and makes it the single shown map. The functional variant joins the slices into a
// volume, then splits the result back and replaces the slice maps.
void simpleMultivariateSearchlightVMR(CerebrixZnDoc& doc, int mapIndex, float radius)
{
    auto& CMPs = doc.CMPs;
    if (doc.cmpNrOfShownMaps != 1 || mapIndex < 0 || mapIndex >= doc.cmpNrOfMaps || size_t(mapIndex) >= CMPs.size())
        return;
    int nx = 0, ny = 0, nz = 0;
    cmpGridDims(doc, nx, ny, nz);
    const size_t cells = size_t(std::max<std::int64_t>(0, cmpGridVoxels(doc)));
    if (cells == 0 || CMPs[size_t(mapIndex)].cmpData.size() < cells)
        return;
    std::vector<float> out(cells);
    searchlightMeanOfSquares(CMPs[size_t(mapIndex)].cmpData.data(), out.data(), nx, ny, nz, radius,
                             NrOfWorkerThreads);
    // Growing CMPs can move its elements, so the references to the source and the new map are
    // taken only after this call; mapIndex still names the same source.
    doc.reallocateCMPMemory(1);
    const VolumeMapNR& source = CMPs[size_t(mapIndex)];
    VolumeMapNR& map = CMPs.back();
    map.cmpData = std::move(out);
    map.cmpMapName = QString::fromLatin1(QStringLiteral("Searchlight Map").toLatin1());
    map.cmpMapType = source.cmpMapType;
    map.cmpDF1 = source.cmpDF1;
    map.cmpDF2 = source.cmpDF2;
    map.cmpClusterSize = source.cmpClusterSize;
    map.cmpClusterCheck = source.cmpClusterCheck;
    map.cmpUseMapColors = source.cmpUseMapColors;
    map.cmpLUTFileName = source.cmpLUTFileName;
    map.cmpOpacity = source.cmpOpacity;
    map.cmpShowPosNeg = source.cmpShowPosNeg;
    map.cmpFDRNrOfPValues = source.cmpFDRNrOfPValues;
    float maximum = 0.0f;
    // Starting from 0 keeps the thresholds from going negative, and a NaN never wins the
    // comparison. A peak of 8 gives thresholds 4 to 8.
    for (float v : map.cmpData)
        maximum = std::max(maximum, v);
    map.cmpThreshMax = maximum;
    map.cmpThreshMin = maximum / 2.0f;
    doc.cmpShownMaps.assign(1, doc.cmpNrOfMaps - 1);
    doc.cmpNrOfShownMaps = 1;
    doc.showSelectedComponents(doc.cmpInterpolate);
    doc.emitVolumeMapsChangedSignal();
}

bool simpleMultivariateSearchlightFMR(CerebrixZnDoc& doc, float radius)
{
    const std::vector<std::vector<float>>& maps = doc.sliceMaps;
    const int nx = doc.ResolutionX, ny = doc.ResolutionY, nz = doc.NrOfSlices;
    const size_t plane = size_t(std::max(0, nx)) * size_t(std::max(0, ny));
    bool complete = nx > 0 && ny > 0 && nz > 0 && maps.size() >= size_t(nz);
    for (int s = 0; complete && s < nz; ++s)
        complete = maps[size_t(s)].size() >= plane;
    if (!complete) {
        showInfoMessageBox(QStringLiteral("INFO - The multivoxel searchlight needs a statistical map of every slice."));
        return false;
    }
    // The searchlight map takes the place of the maps: asked before it is computed.
    if (!mayReplaceSliceMaps(doc))
        return false;
    // Lives until the function returns, so the consent just obtained is still held when
    // replaceSliceMaps runs.
    const MapsReplaceGranted asked(&doc, DocumentMaps::Slice);
    // The sphere reaches into neighbouring slices, so the separate slice vectors are joined into
    // one block with slice s starting at plane * s; with 4096 values per plane, slice 2 starts at
    // 8192.
    std::vector<float> in(plane * size_t(nz));
    for (int s = 0; s < nz; ++s)
        std::copy_n(maps[size_t(s)].begin(), plane, in.begin() + std::ptrdiff_t(plane * size_t(s)));
    std::vector<float> out(in.size());
    searchlightMeanOfSquares(in.data(), out.data(), nx, ny, nz, radius, NrOfWorkerThreads);
    std::vector<std::vector<float>> replaced = maps;   // slices past the project's and values past a plane stay
    for (int s = 0; s < nz; ++s)
        std::copy_n(out.begin() + std::ptrdiff_t(plane * size_t(s)), plane, replaced[size_t(s)].begin());
    return replaceSliceMaps(doc, std::move(replaced));
}
