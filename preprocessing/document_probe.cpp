/*
 * Reads the header of a second FMR or DMR project and then loads single volumes of that project's
 * slice data with the document's general volume loader. The probed header is kept in headerProbe,
 * and both loaders take folder, prefix, geometry and format from it alone. getInfosFromFMRDMR
 * therefore has to succeed before either of them is called.
 */
#include "document/cerebrix_zn_doc.h"

#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "preprocessing/fmr_dmr_probe.h"

// The return value tells whether the header names a protocol, not whether the probe worked. False
// can mean a failed probe, which has shown a message, or a good header without a protocol.
bool CerebrixZnDoc::getInfosFromFMRDMR(const QString& fileName)
{
    const bool anatomical = isDocumentKind(TypeExtension, DocumentKind::VMR);
    FmrDmrProbe probe;
    QString why;
    if (!probeFmrDmrHeader(fileName, ProjectFolder, anatomical, probe, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // Stored only after success, so a failed probe leaves the previous one in use.
    headerProbe = probe;
    probeNrOfVolumes = probe.probeNrOfVolumes;
    if (anatomical && probe.hasPosition) {
        // The probed stack's position, kept apart from the volume's own (which its file saves).
        FunctionalPosition = probe.position;
    }
    // Position and gradients are taken over only by a VMR document, and only when the header has
    // them; otherwise the earlier values stay.
    if (anatomical && probe.hasGradientInfo) {
        gradientDirectionsVerified = probe.gradientDirectionsVerified;
        gradientXDirInterpretation = probe.gradientXDirInterpretation;
        gradientYDirInterpretation = probe.gradientYDirInterpretation;
        gradientZDirInterpretation = probe.gradientZDirInterpretation;
        // The table carries its own length.
        gradientDirections = probe.gradientDirections;
        bValues = probe.gradientBValues;
    }
    return probe.namesProtocol;
}

// The null buffer makes the loader put the volume into stcVolume.
bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMR(int volume)
{
    const FmrDmrProbe& p = headerProbe;
    return loadSTCorDWIVolumeFromSliceFiles(volume, stcLocationOfProbe(p).folder, p.probePrefix,
                                            p.probeDataFileExtension, p.probeNrOfVolumes, p.probeNrOfSlices,
                                            p.probeResolutionY, p.probeResolutionX, p.probeDataStorageFormat, nullptr);
}

// The caller's buffer must hold one whole volume of the probed stack: rows times columns times
// slices.
bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMREx(int volume, std::int16_t* buffer)
{
    const FmrDmrProbe& p = headerProbe;
    return loadSTCorDWIVolumeFromSliceFiles(volume, stcLocationOfProbe(p).folder, p.probePrefix,
                                            p.probeDataFileExtension, p.probeNrOfVolumes, p.probeNrOfSlices,
                                            p.probeResolutionY, p.probeResolutionX, p.probeDataStorageFormat, buffer);
}
