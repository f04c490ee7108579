// Edge images of the document's byte volumes and the edge volume of the
// alignment source.
#include "anatomy/gradient_edges.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"

#include <algorithm>
#include <new>

namespace {

// The three gradient maps, with the display settings of edge maps.
std::vector<VolumeMapAR> gradientMaps(GradientComponents& gradients)
{
    static const char* const kNames[3] = {"Gradient X", "Gradient Y", "Gradient Z"};
    static constexpr MapColor kColours[3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    std::vector<VolumeMapAR> maps;
    for (int i = 0; i < 3; ++i) {
        VolumeMapAR m = newVolumeMapAR(i);
        m.vmpMapName = QLatin1String(kNames[i]);
        m.vmpThreshMin = 10.0f;
        m.vmpThreshMax = 50.0f;
        m.vmpColorPosMin = m.vmpColorNegMin = MapColor{};
        m.vmpColorPosMax = m.vmpColorNegMax = kColours[i];
        m.vmpUseMapColors = true;
        m.vmpOpacity = -1.0f;
        m.vmpData = std::move(gradients[size_t(i)]);
        maps.push_back(std::move(m));
    }
    return maps;
}

struct EdgeFilterRequest {
    int fwhm = 3;
    bool suppress = true;
    EdgeBox box;
    int volume = 1;
    const unsigned char* mask = nullptr;
};

// The edge filter; false after its message, with the document unchanged.
bool applyEdgeFilter(CerebrixZnDoc& doc, const EdgeFilterRequest& request)
{
    const EdgeGrid grid{doc.ResolutionX, doc.ResolutionY, doc.DimZ};
    const int volume = request.volume;
    std::vector<unsigned char>* target = volume == 1   ? &doc.VMRData
                                         : volume == 2 ? &doc.SecondaryVMRData
                                         : volume == 3 ? &doc.GradientVolume
                                                       : nullptr;
    if (!target || grid.dimX <= 0 || grid.dimY <= 0 || grid.dimZ <= 0 ||
        std::int64_t(target->size()) < grid.voxels()) {
        showWarningMessageBox(QStringLiteral("INTERNAL ERROR: a volume is specified which does not exist"));
        return false;
    }
    const EdgeBox box = clampEdgeBox(request.box, grid);
    GradientComponents gradients;
    std::vector<unsigned char> edges;
    try {
        computeGaussianGradients(target->data(), grid, box, request.fwhm, gradients);
        edges = *target;
        writeGradientMagnitude(gradients, grid, box, edges.data());
        if (request.suppress)
            suppressNonMaxima(edges.data(), grid, box, gradients, request.mask);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    // Nothing changes before this point, so a failure above or maps the user
    // keeps leave the document as it was.
    if (!doc.freeVMPMemory())
        return false;
    target->swap(edges);
    doc.VMPs = gradientMaps(gradients);
    doc.vmpNrOfMaps = 3;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = grid.dimX - 1;
    doc.vmpYEnd = grid.dimY - 1;
    doc.vmpZEnd = grid.dimZ - 1;
    doc.vmpResolution = 1;
    return true;
}

}   // namespace

void CerebrixZnDoc::applyCannyFilterVMR(int fwhm, bool suppress, int x0, int x1, int y0, int y1, int z0, int z1,
                                        int volume, const unsigned char* mask)
{
    if (applyEdgeFilter(*this, EdgeFilterRequest{fwhm, suppress, EdgeBox{x0, x1, y0, y1, z0, z1}, volume, mask})
        && volume == 1)
        ModifiedFlag = true;   // the anatomical volume itself now holds the edges
}

void CerebrixZnDoc::createCannyEdgesForAlignment()
{
    GradientVolume.clear();
    GradientVolume.shrink_to_fit();
    const EdgeGrid grid{ResolutionX, ResolutionY, DimZ};
    if (grid.dimX <= 0 || grid.dimY <= 0 || grid.dimZ <= 0 || SecondaryVMRData.empty())
        return;   // no source volume: no edges
    try {
        GradientVolume.assign(size_t(grid.voxels()), 0);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory for computing edges!"));
        return;
    }
    // A source with fewer slices than the volume leaves the rest at 0.
    std::copy_n(SecondaryVMRData.begin(), std::min(SecondaryVMRData.size(), GradientVolume.size()),
                GradientVolume.begin());
    const EdgeBox box = enclosingBoundingBox(GradientVolume.data(), grid, 11);
    if (!applyEdgeFilter(*this, EdgeFilterRequest{3, true, box, 3, nullptr})) {
        GradientVolume.clear();   // a bare copy of the source is no edge volume
        GradientVolume.shrink_to_fit();
        return;
    }
    emit volumeMapsChanged();
}
