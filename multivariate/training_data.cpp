/*
 * Turns the trial maps of two conditions into the matrix and labels that the kernels are built on.
 * The region's voxels are first mapped to grid cells, which become the columns; the maps are then
 * chosen by the condition in their names, and their values at those cells are copied row by row.
 * Column order follows the order of the region's voxels, so the same region on the same grid gives
 * comparable columns.
 */
#include "multivariate/training_data.h"

#include "maps/map_store_ops.h"
#include "multivariate/single_trial.h"

#include <cmath>

std::vector<int> trainingFeatureCells(const MapStoreNR& store, const TrainingRegion& region)
{
    int nx = 0, ny = 0, nz = 0;
    cmpGridDims(store, nx, ny, nz);
    std::vector<int> cells;
    if (nx < 1 || ny < 1 || nz < 1 || store.cmpResolution < 1)
        return cells;
    std::vector<unsigned char> taken(static_cast<size_t>(nx) * ny * nz, 0);
    const float res = static_cast<float>(store.cmpResolution);
    const auto cellOf = [res](float v, int start) {
        // Rounds to the nearest cell: with res 3 and start 57, 58 falls in cell 0 and 59 in cell
        // 1. std::floor matters below the start: 55 gives -1 and is dropped, where a plain cast
        // would give 0.
        return static_cast<int>(std::floor((v - static_cast<float>(start)) / res + 0.5f));
    };
    for (const auto& t : region.voxels) {
        float X = static_cast<float>(t[0]), Y = static_cast<float>(t[1]), Z = static_cast<float>(t[2]);
        if (region.talairach) {
            // The axes change places as well as sign. With centre 128, the triple (10, -20, 30)
            // becomes X 148, Y 98 and Z 138, or Z 118 with leftRight.
            X = region.centre[0] - static_cast<float>(t[1]);
            Y = region.centre[1] - static_cast<float>(t[2]);
            Z = region.leftRight ? region.centre[2] - static_cast<float>(t[0])
                                 : region.centre[2] + static_cast<float>(t[0]);
        }
        const int cx = cellOf(X, store.cmpXStart);
        const int cy = cellOf(Y, store.cmpYStart);
        const int cz = cellOf(Z, store.cmpZStart);
        if (cx < 0 || cx >= nx || cy < 0 || cy >= ny || cz < 0 || cz >= nz)
            continue;
        // x runs fastest, then y, then z; the index is later used directly on cmpData.
        const int cell = cx + nx * cy + nx * ny * cz;
        if (taken[static_cast<size_t>(cell)])
            continue;
        taken[static_cast<size_t>(cell)] = 1;
        cells.push_back(cell);
    }
    return cells;
}

bool fillTrainingData(const MapStoreNR& store, const TrainingRegion& region, const QString& firstCondition,
                      const QString& secondCondition, NRmatrix<double>& data, NRvector<double>& labels,
                      QString& why)
{
    const std::vector<int> cells = trainingFeatureCells(store, region);
    const std::int64_t gridCells = cmpGridVoxels(store);
    std::vector<int> rows;
    std::vector<double> rowLabels;
    const int maps = std::min(store.cmpNrOfMaps, static_cast<int>(store.CMPs.size()));
    for (int m = 0; m < maps; ++m) {
        const QString condition = conditionOfMapName(store.CMPs[static_cast<size_t>(m)].cmpMapName);
        double label = 0.0;
        // "Face_Trial-3" counts as "Face", compared with letter case. Maps of other conditions are
        // skipped, so success can still mean zero rows.
        if (condition == firstCondition)
            label = 1.0;
        else if (condition == secondCondition)
            label = -1.0;
        else
            continue;
        // Checked before any copying, because the cell indices are used on cmpData without a
        // bounds check.
        if (static_cast<std::int64_t>(store.CMPs[static_cast<size_t>(m)].cmpData.size()) < gridCells) {
            why = QStringLiteral("The map \"%1\" holds no values over the grid.")
                      .arg(store.CMPs[static_cast<size_t>(m)].cmpMapName);
            return false;
        }
        rows.push_back(m);
        rowLabels.push_back(label);
    }
    NRmatrix<double> newData(static_cast<int>(rows.size()), static_cast<int>(cells.size()));
    NRvector<double> newLabels(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<float>& values = store.CMPs[static_cast<size_t>(rows[r])].cmpData;
        for (size_t f = 0; f < cells.size(); ++f)
            newData[static_cast<int>(r)][static_cast<int>(f)] = values[static_cast<size_t>(cells[f])];
        newLabels[static_cast<int>(r)] = rowLabels[r];
    }
    // A kernel built earlier on these objects refers to them but keeps its old matrix, so build
    // the kernel after this call.
    data = newData;
    labels = newLabels;
    return true;
}
