/*
 * Computes, for each grid cell, the mean of the squared values in a sphere around it. The sphere
 * is broken into runs along x, and prefix sums of the squares give the total of a run by one
 * subtraction, so the cost per cell grows with the number of runs and not with the number of cells
 * in the sphere. Two passes over the x lines do the work, each optionally spread over workers: the
 * first fills the prefix sums, the second reads them.
 */
#include "multivariate/searchlight.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One x run of the sphere: rows (dy, dz) and the x offsets dxLow..dxHigh.
struct SphereRow {
    int dy = 0;
    int dz = 0;
    int dxLow = 0;
    // Low 0 with high -1 is an empty run, as high - low + 1 gives 0.
    int dxHigh = -1;
};

// The rounded bounds may reach one step too far, as radius 1.5 gives -1 to 2, but the distance
// test drops the excess. Radius 1 yields five runs: one of three cells and four of one, 7 cells
// together.
std::vector<SphereRow> sphereRows(float radius)
{
    const int low = static_cast<int>(std::floor(-radius + 0.5f));
    const int high = static_cast<int>(std::floor(radius + 0.5f));
    const float r2 = radius * radius;
    std::vector<SphereRow> rows;
    for (int dz = low; dz <= high; ++dz)
        for (int dy = low; dy <= high; ++dy) {
            SphereRow row{dy, dz, 0, -1};
            bool any = false;
            for (int dx = low; dx <= high; ++dx)
                if (static_cast<float>(dx * dx + dy * dy + dz * dz) <= r2) {
                    if (!any)
                        row.dxLow = dx;
                    row.dxHigh = dx;
                    any = true;
                }
            if (any)
                rows.push_back(row);
        }
    return rows;
}

} // namespace

int searchlightSphereCells(float radius)
{
    int n = 0;
    for (const SphereRow& row : sphereRows(radius))
        n += row.dxHigh - row.dxLow + 1;
    return n;
}

// The input and output must be different buffers, because an output line is zeroed before the
// cell's own input value may be read back.
void searchlightMeanOfSquares(const float* in, float* out, int nx, int ny, int nz, float radius, int threads)
{
    if (nx < 1 || ny < 1 || nz < 1)
        return;
    const std::vector<SphereRow> rows = sphereRows(radius);
    // Prefix sums of the squares along x, one row of nx + 1 per (y, z).
    std::vector<double> prefix(static_cast<size_t>(ny) * nz * (nx + 1));
    const int lineCount = ny * nz;
    const auto prefixLine = [&](int line) {
        const float* m = in + static_cast<std::int64_t>(line) * nx;
        double* p = prefix.data() + static_cast<size_t>(line) * (nx + 1);
        p[0] = 0.0;
        for (int x = 0; x < nx; ++x) {
            const float sq = m[x] * m[x];
            // Entry x holds the sum of the squares before x. Values 1, 2, 3 give 0, 1, 5, 14, so
            // cells 1 to 2 sum to 14 - 1 = 13.
            p[x + 1] = p[x] + sq;
        }
    };
    const auto outputLine = [&](int line) {
        const int y = line % ny;
        const int z = line / ny;
        float* o = out + static_cast<std::int64_t>(line) * nx;
        const float* m = in + static_cast<std::int64_t>(line) * nx;
        for (int x = 0; x < nx; ++x)
            o[x] = 0.0f;
        std::vector<double> sums(static_cast<size_t>(nx), 0.0);
        std::vector<int> counts(static_cast<size_t>(nx), 0);
        for (const SphereRow& row : rows) {
            const int yy = y + row.dy;
            const int zz = z + row.dz;
            if (yy < 0 || yy >= ny || zz < 0 || zz >= nz)
                continue;
            const double* p = prefix.data() + (static_cast<size_t>(zz) * ny + yy) * (nx + 1);
            for (int x = 0; x < nx; ++x) {
                // The run is cut at the grid edge and only the remaining cells are counted: at x =
                // 0 a run of -2 to 2 keeps 3 cells.
                const int a = std::max(0, x + row.dxLow);
                const int b = std::min(nx - 1, x + row.dxHigh);
                if (b < a)
                    continue;
                sums[static_cast<size_t>(x)] += p[b + 1] - p[a];
                counts[static_cast<size_t>(x)] += b - a + 1;
            }
        }
        for (int x = 0; x < nx; ++x) {
            const int c = counts[static_cast<size_t>(x)];
            // With a single cell in reach, as for a radius below 1, the value is passed on
            // unsquared and keeps its sign.
            o[x] = c < 2 ? m[x] : static_cast<float>(sums[static_cast<size_t>(x)] / c);
        }
    };
    const int workers = std::max(1, threads);
    const auto split = [&](auto&& perLine) {
        if (workers < 2 || lineCount < 64) {
            for (int line = 0; line < lineCount; ++line)
                perLine(line);
            return;
        }
        const int chunks = std::min(lineCount, workers * 8);
        forEachIndexOnWorkers(workers, chunks, [&](int c) {
            // Neighbouring chunks share their boundary, so each line is done once: 100 lines in 32
            // chunks start with 0 to 2, then 3 to 5. The product is formed in 64 bits to avoid
            // overflow.
            const int first = static_cast<int>(static_cast<std::int64_t>(lineCount) * c / chunks);
            const int end = static_cast<int>(static_cast<std::int64_t>(lineCount) * (c + 1) / chunks);
            for (int line = first; line < end; ++line)
                perLine(line);
        });
    };
    // The order matters: an output line reads the prefix sums of neighbouring lines, so these have
    // to be complete first.
    split(prefixLine);
    split(outputLine);
}
