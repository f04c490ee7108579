/*
 * Fills the ANALYZE export's source records from VTC and FMR files. Each reader builds its result
 * in a local record and moves it into out as its last step, so a failed read leaves out as it was
 * and ends in a message box. The layouts differ: a VTC gives one array with time running fastest,
 * an FMR one array per volume. installAnalyzeExportReaders puts both into g_AnalyzeExportReaders,
 * through which the export reaches them.
 */
#include "import/headers/analyze_export_readers.h"

#include "document/project_file.h"
#include "foundation/feedback.h"
#include "preprocessing/stc_files.h"
#include "spatial/vtc_file.h"

#include <QFileInfo>

#include <new>

bool readVtcForAnalyzeExport(const QString& vtcFile, VtcExportSource& out)
{
    VtcFileRecord vtc;
    QString why;
    bool ok = false;
    // Lack of memory becomes an ordinary failure: ok is still false, since its assignment never
    // took place, and why supplies the text in brackets.
    try {
        ok = readVtcFile(vtcFile, false, true, vtc, why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its values");
    }
    if (!ok) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not open VTC file \"%1\".\n(%2)").arg(vtcFile, why));
        return false;
    }
    // VTC data run time fastest, then the file's Y, Z, X axes: the export's
    // x, y, z in that order (voxel i of the box at i * volumes + t).
    VtcExportSource src;
    src.volumes = vtc.NrOfVolumes;
    src.resolution = vtc.Resolution;
    src.xStart = vtc.YStart, src.xEnd = vtc.YEnd;
    src.yStart = vtc.ZStart, src.yEnd = vtc.ZEnd;
    src.zStart = vtc.XStart, src.zEnd = vtc.XEnd;
    src.TR = vtc.TR;
    src.data = std::move(vtc.Data);
    out = std::move(src);
    return true;
}

bool readFmrForAnalyzeExport(const QString& fmrFile, FmrExportSource& out)
{
    ProjectFileRecord fmr;
    ProjectReadError error = ProjectReadError::None;
    QString why;
    if (!readFmrFile(fmrFile, fmr, error, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not open FMR file \"%1\".").arg(fmrFile));
        return false;
    }
    const StcLocation at{QFileInfo(fmrFile).absolutePath(), fmr.Prefix, QStringLiteral("stc"), fmr.DataStorageFormat};
    // Rows (ResolutionY) come before columns (ResolutionX), the reverse of the order in which src
    // takes them below.
    const StcGeometry g{fmr.ResolutionY, fmr.ResolutionX, fmr.NrOfSlices, fmr.NrOfVolumes};
    FunctionalDataSet data;
    bool ok = false;
    FmrExportSource src;
    try {
        ok = readStcDataSetAs(at, g, kLayoutVolumeMajor, data, why);
        if (ok) {
            // Volume-major voxel order is slice, row, column: x fastest.
            src.volumes.resize(size_t(g.volumes));
            for (int v = 0; v < g.volumes; ++v) {
                const std::int16_t* first = data.volume(v);
                // Copied, because data and its block of values go away when the function returns.
                src.volumes[size_t(v)].assign(first, first + data.voxels);
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not load time course data"));
        return false;
    }
    src.columns = fmr.ResolutionX;
    src.rows = fmr.ResolutionY;
    src.slices = fmr.NrOfSlices;
    src.inplaneX = fmr.InplaneResolutionX;
    src.inplaneY = fmr.InplaneResolutionY;
    // The distance from slice centre to slice centre: 3 mm slices with a gap of 0.5 mm lie 3.5 mm
    // apart.
    src.sliceDistance = fmr.SliceThickness + fmr.SliceGap;
    src.voxelResolutionVerified = fmr.VoxelResolutionVerified;
    src.TR = fmr.TR;
    // The scanner position, in DICOM patient coordinates.
    ScannerSliceStack stack;
    // The position is optional: without a usable one hasPosition keeps its default and the read
    // still succeeds.
    if (fmr.hasPositionBlock && scannerStackFromPosition(fmr.position, stack)) {
        src.hasPosition = true;
        src.firstCentre = stack.firstCentre;
        src.lastCentre = stack.lastCentre;
        src.rowDir = stack.rowDir;
        src.colDir = stack.colDir;
    }
    out = std::move(src);
    return true;
}

void installAnalyzeExportReaders()
{
    g_AnalyzeExportReaders.readVTC = readVtcForAnalyzeExport;
    g_AnalyzeExportReaders.readFMR = readFmrForAnalyzeExport;
}
