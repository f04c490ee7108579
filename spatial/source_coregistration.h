#pragma once
// The step sequence shared by the FMR-VMR coregistration of the volume tools
// and the DMR-VMR coregistration of the main window: header-based, point or
// to-sagittal initial alignment with its TRF file, then intensity or manual
// fine-tuning with its TRF file. Each failing step ends the run and keeps
// what earlier steps did.
//
//   if (coregisterSourceWithVMR(doc, "/d/run1.fmr", false) != SourceCoregistrationStep::Done) return;

#include <QString>

class CerebrixZnDoc;

// Done, or the step the run ended at.
enum class SourceCoregistrationStep {
    Done,
    HeaderBased,    // the header-based alignment refused
    SourceVolume,   // the source volume could not be built
    PointFit,       // the corresponding points did not fit, or the source rebuild failed
    InitialSave,    // the initial-alignment TRF file was not written
    IntensityFit,   // the intensity registration failed or was cancelled
    FineSave,       // the fine-tuning TRF file was not written
};

SourceCoregistrationStep coregisterSourceWithVMR(CerebrixZnDoc& doc, const QString& sourceFile, bool isDMR);
