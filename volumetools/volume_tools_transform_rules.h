#pragma once
// Rules of the volume tools' coregistration and transformation commands that
// need no widget: the names proposed for TRF files and resampled volumes, the
// source options of a chosen functional project, the
// search for an earlier reorientation, and the shift of a corrected position
// slab.
//
//   const QString trf = fineTuningTRFProposal("/d/run1.fmr", "anat.vmr");   // "/d/run1-TO-anat_FA.trf"


#include "plots/time_course_export.h"   // withExtension: ".ext" unless the suffix is ext

#include <QString>


struct AnatomicalHeader;

// ---- Names ----

// A name without folder part placed in folder; a name with one kept.
QString inFolder(const QString& folder, const QString& name);
// "Save .TRF..." in FMR-VMR mode: the FMR without extension, "-TO-", the
// document's name without folder and extension, "_FA.trf" (beside the FMR).
QString fineTuningTRFProposal(const QString& fmrFileName, const QString& documentFileName);
// "Save .TRF..." otherwise: <document without extension>_MAN.trf, and the
// target recorded in it, <document without extension>_TRF.vmr.
QString manualTRFProposal(const QString& documentFullName);
QString manualTRFTarget(const QString& documentFullName);
// " Transform .VMR..." default: "<source>-TO-<target>" (both without folder
// and extension) after a VMR-VMR coregistration (type 2, VMR-VMR mode, both
// files recorded), else "<document without extension>_TRF"; in folder.
QString resampledVMRProposal(int transformationType, bool vmrVmrMode, const QString& sourceFile,
                             const QString& targetFile, const QString& documentFileName, const QString& folder);
// " Transform .VMP..." default: "<map file without folder and extension>_TRF" in folder.
QString resampledVMPProposal(const QString& mapFileName, const QString& folder);
// "<document without extension>_ISO" and "_SAG".
QString isoVoxelProposal(const QString& documentFileName);
QString standardSagittalProposal(const QString& documentFileName);
// The 16-bit twin of a resampled VMR: its name without extension + ".v16".
QString v16Twin(const QString& vmrName);

// ---- Source of an FMR-VMR coregistration ----

struct SourceOptions {
    bool useLinkedAMR = false;
    bool invertIntensities = true;
};
// No linked AMR: the first functional volume, inverted. A linked AMR: its
// slices, inverted only for "_as_anat.amr" and "_CoregFirstVol.amr".
SourceOptions sourceOptionsForLinkedAMR(const QString& linkedAMRFile);

// ---- Standard sagittal orientation ----

// True when the volume's history, searched from the newest entry, holds a
// transformation of type 2 or 3 whose name starts with "ToStandardSag".
bool hasStandardSagittalTransformation(const AnatomicalHeader& header);
