// One volume of the linked VTC or VDW shown as the document's secondary
// volume (spatial/vtc_display.h does the numbers). Data held by reference
// are read from the linked file; when it will not open the link stays and
// the display fails with a message.

#include "app/settings_globals.h"

#include "foundation/regular_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/functional_images.h"
#include "spatial/spatial_hooks.h"
#include "spatial/vtc_display.h"

#include <QFile>
#include <QtEndian>

#include <new>

namespace {

VtcBox boxOf(const CerebrixZnDoc& d)
{
    // The document keeps the box in volume axes: its X is the VTC's Y.
    return {d.VTCXStart, d.VTCXEnd, d.VTCYStart, d.VTCYEnd, d.VTCZStart, d.VTCZEnd, d.VTCResolution};
}

}  // namespace

void CerebrixZnDoc::showVolumeOfVTC(int volume, bool interpolate)
{
    // Checked before anything is touched, so a document without volumes keeps the secondary volume
    // it already shows.
    if (VTCNrOfVolumes <= 0) {
        showInfoMessageBox(QStringLiteral("INFO: Operation can not be performed, no VTC/VDW data available."));
        return;
    }
    SecondaryVMRData.clear();
    try {
        SecondaryVMRData.assign(size_t(std::max(ResolutionX, 0)) * size_t(std::max(ResolutionY, 0)) *
                                    size_t(std::max(DimZ, 0)),
                                0);
    } catch (const std::bad_alloc&) {
        // The buffer stays empty and the function returns before names, dimensions and the visible
        // flag change.
        SecondaryVMRData.clear();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    SecondaryDimZ = DimZ;
    SecondaryVMRName = QStringLiteral("EPI.vmr");
    SecondaryVMRFileName = combinePathAndFileName(getPathFromFullFileName(FileName), SecondaryVMRName);
    ShowSecondaryVMR = true;
    SecondaryBlendMode = 0;
    if (g_SpatialHooks.updateViewTitle)
        g_SpatialHooks.updateViewTitle(this);
    showBusyCursor();
    (void)createByteVolumeVTC(volume, interpolate);
    hideBusyCursor();
    if (g_SpatialHooks.volumeToolsTakeLoadedTransformation)
        g_SpatialHooks.volumeToolsTakeLoadedTransformation(this);
}

bool CerebrixZnDoc::createByteVolumeVTC(int volume, bool interpolate)
{
    const int count = VTCNrOfVolumes;
    if (count <= 0)
        return false;
    const qint64 grid = qint64(ResolutionX) * ResolutionY * DimZ;
    // With no secondary buffer, or one too small for the grid, there is nothing to fill and this
    // counts as success. False is kept for missing volumes, missing memory and data that cannot be
    // read.
    if (SecondaryVMRData.empty() || qint64(SecondaryVMRData.size()) < grid)
        return true;
    // Needs count >= 1, hence the early return above. With 10 volumes a request for 12 shows
    // volume 9.
    volume = std::clamp(volume, 0, count - 1);
    // Cleared before the steps that can fail, so a failed read leaves a blank volume and not the
    // previous one.
    std::fill(SecondaryVMRData.begin(), SecondaryVMRData.end(), 0);
    const VtcBox box = boxOf(*this);
    const qint64 ny = box.dimY(), nz = box.dimZ(), nx = box.dimX();
    std::vector<std::int16_t> values;
    try {
        values.resize(size_t(std::max<qint64>(ny * nz * nx, 0)));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC volume!"));
        return false;
    }
    // Counts the values of all volumes. The volumes of one voxel lie side by side, so voxel i of
    // volume v is at i * count + v: with 100 volumes, voxel 2 of volume 5 is value 205.
    const qint64 samples = ny * nz * nx * count;
    if (VTCLinked) {
        // The VDW link is used just when no VTC link is set; with both set the VTC wins.
        const QString name = !LinkedVDWFile.isEmpty() && LinkedVTCFile.isEmpty() ? LinkedVDWFile : LinkedVTCFile;
        QFile file(name);
        const uchar* mapped = nullptr;
        // The length is compared first because reading mapped bytes past the end of a file faults.
        // The mapping ends with the QFile, so the values are copied out within this block.
        if (openRegularFile(file) && file.size() >= VTCHeaderSize + 2 * samples)
            mapped = file.map(VTCHeaderSize, 2 * samples);
        if (!mapped) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(name));
            return false;   // the link stays for a later try
        }
        for (qint64 i = 0; i < ny * nz * nx; ++i)
            values[size_t(i)] = qFromLittleEndian<qint16>(mapped + 2 * (i * count + volume));
    } else {
        if (qint64(VTCData.size()) < samples)
            return false;
        for (qint64 i = 0; i < ny * nz * nx; ++i)
            values[size_t(i)] = std::int16_t(VTCData[size_t(i * count + volume)]);
    }
    // The window comes from the values of this one volume, so the same value can get a different
    // grey level in another volume.
    const VtcWindow w = vtcVolumeWindow(values, g_BlackIntensityThreshold, StdDevScale);
    upmixVTCVolumeToByteVolume(values.data(), w.low, w.high, interpolate);
    return true;
}

void CerebrixZnDoc::upmixVTCVolumeToByteVolume(const short* values, int low, int high, bool interpolate)
{
    // The call below gets a bare pointer and the grid size, so the buffer length has to be checked
    // here.
    if (SecondaryVMRData.size() < size_t(std::max(ResolutionX, 0)) * size_t(std::max(ResolutionY, 0)) *
                                      size_t(std::max(DimZ, 0)))
        return;
    upmixVtcVolume(values, boxOf(*this), low, high, interpolate, {ResolutionX, ResolutionY, DimZ},
                   SecondaryVMRData.data());
}
