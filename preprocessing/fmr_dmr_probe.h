#pragma once

// Header probe of another functional (FMR) or diffusion (DMR) project: the
// facts other operations need about it without opening a second document.
// The field names are those of the probe fields of the document.
//
//   FmrDmrProbe probe;
//   if (!probeFmrDmrHeader("/data/run2.fmr", projectDir, true, probe, why)) report(why);
//   else if (probe.namesProtocol) use(probe.probeProtocolFile);

#include "diffusion/diffusion_state.h"
#include "document/position_block.h"
#include "preprocessing/stc_files.h"

#include <QString>
#include <QStringList>

#include <vector>

struct FmrDmrProbe {
    QString probeFileName;           // full path of the probed file
    int probeFMRVersion = -1;        // -1 for a DMR; 1 for an FMR without a version entry
    int probeDMRVersion = -1;        // -1 for an FMR or a DMR without a version entry
    int probeNrOfVolumes = 0;
    int probeNrOfSlices = 0;
    QString probePrefix;             // empty for "<none>"
    int probeDataStorageFormat = 0;  // 1 for FMR versions 1 to 4
    QString probeDataFileExtension;  // "stc" or "dwi"
    float probeTR = 0.0f;            // ms
    float probeInterSliceTime = 0.0f;
    bool probeTimeResolutionVerified = false;
    int probeTE = -1;                // -1 when absent
    int probeSliceAcquisitionOrder = 0;
    bool probeSliceAcquisitionOrderVerified = false;
    int probeResolutionX = 0;        // columns
    int probeResolutionY = 0;        // rows
    QString probeLoadAMRFile;        // empty for "<none>"
    int probeNrOfLinkedProtocols = 0;
    QString probeProtocolFile;
    float probeInplaneResolutionX = 0.0f;   // mm
    float probeInplaneResolutionY = 0.0f;
    float probeSliceThickness = 0.0f;
    float probeSliceGap = 0.0f;
    bool probeVoxelResolutionVerified = false;

    bool namesProtocol = false;      // the probed file names a linked protocol

    // Read only when asked (an anatomical document wants them for the
    // header-based coregistration).
    bool hasPosition = false;        // the position block was read
    PositionBlock position;
    bool hasGradientInfo = false;    // the DMR's gradient entries were read
    bool gradientDirectionsVerified = false;
    int gradientXDirInterpretation = 1;
    int gradientYDirInterpretation = 3;
    int gradientZDirInterpretation = 5;
    bool gradientInformationAvailable = false;
    std::vector<GradientDirection> gradientDirections;   // probeNrOfVolumes entries when available
    std::vector<float> gradientBValues;
};

// Reads the header of `fileName` (a DMR when its extension in lower case is
// "dmr", an FMR otherwise). A name without folder is joined to projectDir (or
// the current folder when that is empty). With readPositionAndGradients the
// position block and, for a DMR, the gradient table are read too. False, with
// the message in `why`, when the file cannot be opened, does not start with a
// version or volume count, has an unsupported version, or holds counts out of
// range; `out` is replaced only on success.
[[nodiscard]] bool probeFmrDmrHeader(const QString& fileName, const QString& projectDir,
                                     bool readPositionAndGradients, FmrDmrProbe& out, QString& why);

// Where and how the probed project's data lie.
StcLocation stcLocationOfProbe(const FmrDmrProbe& probe);
StcGeometry stcGeometryOfProbe(const FmrDmrProbe& probe);
