#include "document/cerebrix_zn_doc.h"

#include "foundation/feedback.h"
#include "preprocessing/fmr_dmr_probe.h"

bool CerebrixZnDoc::getInfosFromFMRDMR(const QString& fileName)
{
    const bool anatomical = TypeExtension.toLower() == QLatin1String(".vmr");
    FmrDmrProbe probe;
    QString why;
    if (!probeFmrDmrHeader(fileName, ProjectFolder, anatomical, probe, why)) {
        showWarningMessageBox(why);
        return false;
    }
    HeaderProbe = probe;
    ProbeNrOfVolumes = probe.probeNrOfVolumes;
    if (anatomical && probe.hasPosition) {
        // The probed stack's position, kept apart from the volume's own (which its file saves).
        FunctionalPosition = probe.position;
    }
    if (anatomical && probe.hasGradientInfo) {
        GradientDirectionsVerified = probe.gradientDirectionsVerified;
        GradientXDirInterpretation = probe.gradientXDirInterpretation;
        GradientYDirInterpretation = probe.gradientYDirInterpretation;
        GradientZDirInterpretation = probe.gradientZDirInterpretation;
        // The table carries its own length.
        GradientDirections = probe.gradientDirections;
        BValues = probe.gradientBValues;
    }
    return probe.namesProtocol;
}

bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMR(int volume)
{
    const FmrDmrProbe& p = HeaderProbe;
    return loadSTCorDWIVolumeFromSliceFiles(volume, stcLocationOfProbe(p).folder, p.probePrefix,
                                            p.probeDataFileExtension, p.probeNrOfVolumes, p.probeNrOfSlices,
                                            p.probeResolutionY, p.probeResolutionX, p.probeDataStorageFormat, nullptr);
}

bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMREx(int volume, std::int16_t* buffer)
{
    const FmrDmrProbe& p = HeaderProbe;
    return loadSTCorDWIVolumeFromSliceFiles(volume, stcLocationOfProbe(p).folder, p.probePrefix,
                                            p.probeDataFileExtension, p.probeNrOfVolumes, p.probeNrOfSlices,
                                            p.probeResolutionY, p.probeResolutionX, p.probeDataStorageFormat, buffer);
}
