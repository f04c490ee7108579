// The secondary anatomical volume: loading it beside the primary (fitting one
// to the other when asked), saving it, and turning an MSK mask into it.

#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "document/vmr_file.h"
#include "document/vmr_framing.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QMetaObject>

#include <algorithm>
#include <new>

namespace {

// The slice view rebuilds the window title from the document's names.
void updateViewTitle(QObject* view)
{
    // indexOfMethod needs the full signature and gives -1 when it is absent, so a null view or one
    // without this method is skipped quietly.
    if (view && view->metaObject()->indexOfMethod("updateTitle()") >= 0)
        QMetaObject::invokeMethod(view, "updateTitle");
}

}  // namespace

// Equal dimensions ignore both flags; otherwise fitSecondaryToPrimary wins when both are set. Only
// the secondary's z size is stored, so its x and y sizes must equal ResolutionX and ResolutionY
// after each successful load.
void CerebrixZnDoc::loadSecondaryVMR(const QString& fileName, bool fitSecondaryToPrimary, bool fitPrimaryToSecondary)
{
    if (fileName.isEmpty()) {
        setStatusBarString(QStringLiteral(" Loading of secondary VMR aborted"));
        return;
    }
    VmrReadOptions options;
    // The offsets behind the voxels are not read; any fitting below works from the dimensions
    // alone.
    options.scope = VmrReadScope::Voxels;
    options.acceptNewerVersions = true;
    options.refuseCrossCorrelation = true;
    VmrFileRecord rec;
    QString why;
    VmrReadError error = VmrReadError::None;
    if (!readVmrFile(fileName, rec, why, options, &error)) {
        if (error == VmrReadError::OutOfMemory)
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        else if (error == VmrReadError::CannotOpen || error == VmrReadError::CrossCorrelation)
            showWarningMessageBox(why);
        else
            showWarningMessageBox(QStringLiteral("ERROR: ") + why + QStringLiteral(" !"));
        return;
    }

    const bool sameGrid = rec.dimX == ResolutionX && rec.dimY == ResolutionY && rec.dimZ == DimZ;
    if (sameGrid) {
        // The swap avoids copying the volume; the previous secondary voxels go away with rec.
        SecondaryVMRData.swap(rec.voxels);
        SecondaryDimZ = DimZ;
    } else if (fitSecondaryToPrimary) {
        std::vector<unsigned char> framed;
        if (!frameVolumeInDims(rec.voxels.data(), rec.dimX, rec.dimY, rec.dimZ, ResolutionX, ResolutionY, DimZ,
                               framed)) {
            showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
            return;
        }
        rec.voxels = {};
        SecondaryVMRData.swap(framed);
        SecondaryDimZ = DimZ;
    } else if (fitPrimaryToSecondary) {
        std::vector<unsigned char> framed;
        // Framing goes into a separate buffer, so a failed allocation returns with the primary,
        // its dimensions and the old secondary unchanged.
        if (!frameVolumeInDims(VMRData.data(), ResolutionX, ResolutionY, DimZ, rec.dimX, rec.dimY, rec.dimZ,
                               framed)) {
            showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
            return;
        }
        VMRData.swap(framed);
        framed = {};
        ModifiedFlag = true;
        // The offsets must be updated before the Resolution fields and DimZ are overwritten, since
        // they need the old sizes. They move opposite to the framing shift: going from 256 to 160
        // drops 48 leading columns, so OffsetX grows by 48; going from 160 to 256 lowers it by 48.
        OffsetX += (ResolutionX - rec.dimX) / 2;
        OffsetY += (ResolutionY - rec.dimY) / 2;
        OffsetZ += (DimZ - rec.dimZ) / 2;
        ResolutionX = rec.dimX;
        ResolutionY = rec.dimY;
        DimZ = rec.dimZ;
        // The cube edge follows the largest new dimension, for example 256 for 160 x 256 x 200.
        FramingCubeDim = std::max({rec.dimX, rec.dimY, rec.dimZ});
        SecondaryVMRData.swap(rec.voxels);
        SecondaryDimZ = DimZ;
    } else {
        // The secondary volume held so far stays in place.
        showInfoMessageBox(
            QStringLiteral("INFO - VMRs do not match, use adjustment function in \"VMR Properties Options\" dialog."));
        return;
    }
    // Reached only after one of the three successful branches, so the names keep matching the
    // voxels held.
    SecondaryVMRFileName = fileName;
    SecondaryVMRName = getFileNameFromFullFileName(fileName);
    updateViewTitle(View.data());
}

void CerebrixZnDoc::saveSecondaryVMR(const QString& fileName)
{
    if (fileName.isEmpty()) {
        setStatusBarString(QStringLiteral(" Saving of secondary VMR aborted"));
        return;
    }
    // The qint64 cast keeps the product from overflowing int. x and y come from the primary
    // because the secondary shares them, while z has its own field; a buffer shorter than the
    // product would be read past its end.
    const bool sized = !SecondaryVMRData.empty() &&
                       qint64(SecondaryVMRData.size()) >= qint64(ResolutionX) * ResolutionY * SecondaryDimZ;
    if (!sized) {
        reportVmrSaveFailure(QStringLiteral("there is no secondary volume to save"));
        return;
    }
    // gSaveVMR shows its own failure box, so a plain return is enough here.
    if (!gSaveVMR(fileName, ResolutionX, ResolutionY, SecondaryDimZ, SecondaryVMRData.data()))
        return;
    updateViewTitle(View.data());
}

// Builds the new volume on the primary's current grid and replaces the secondary only after the
// mask was read and the memory obtained, so either failure leaves the old one in place.
void CerebrixZnDoc::loadMaskAsSecondaryVMR(const QString& fileName)
{
    if (fileName.isEmpty()) {
        setStatusBarString(QStringLiteral(" Loading of mask file aborted"));
        return;
    }
    MskFileRecord mask;
    QString why;
    if (!readMskFile(fileName, mask, why)) {
        showWarningMessageBox(why.startsWith(QStringLiteral("ERROR")) ? why
                                                                      : QStringLiteral("ERROR: ") + why + " !");
        return;
    }
    std::vector<unsigned char> volume;
    try {
        volume.assign(size_t(qint64(ResolutionX) * ResolutionY * DimZ), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    showBusyCursor();
    // Counted from the mask alone, so the number reported below is in cells of the mask, not in
    // voxels of the volume.
    const qint64 inside = countMaskCells(mask);
    // The buffer was zeroed above, so voxels the mask does not mark stay 0.
    markMaskVoxels(mask, ResolutionX, ResolutionY, DimZ, volume.data(), 235);

    SecondaryVMRData.swap(volume);
    volume = {};
    ShowSecondaryVMR = true;
    SecondaryBlendMode = 0;
    SecondaryDimZ = DimZ;
    // Only a name is derived here; the volume itself stays in memory until it is saved.
    SecondaryVMRFileName = removeExtension(fileName) + QStringLiteral("_MSK.vmr");
    SecondaryVMRName = getFileNameFromFullFileName(SecondaryVMRFileName);

    updateViewTitle(View.data());
    // Sent after the voxels, SecondaryDimZ and the display fields are all set, so directly
    // connected receivers see a consistent state.
    emit documentChanged();
    feedbackSink().setInfoPageHtml(
        QStringLiteral("<html><head></head><body><br><h3>Mask \"%1\" converted to VMR</h3><p>%2 voxels im loaded "
                       "mask.</p><p>Original mask resolution: %3</p><br><br>")
            .arg(getFileNameFromFullFileName(fileName))
            .arg(inside)
            .arg(mask.resolution));
    hideBusyCursor();
}
