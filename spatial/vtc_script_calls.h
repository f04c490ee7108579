/*
 * Offers scripts slots that pair a target space with an output type, all of them ending in the
 * private run(). The spaces differ in the files they need: VMR space takes just the two
 * coregistration files, ACPC space adds the ACPC file, and Talairach space adds the TAL file as
 * well. The VDW slots take a DMR as source where the VTC slots take an FMR.
 */
#pragma once

// Script calls that create a VTC or VDW for an anatomical document: each
// fills the document's creation settings and runs the creation without the
// Talairach question (registered in spatial_script_registration.cpp; the
// "ExtendedTALSpaceForVTCCreation" property is one of the document values).
//
//   VtcScriptCalls calls(&doc);
//   calls.CreateVTCInTALSpace(fmr, ia, fa, acpc, tal, "run1_TAL.vtc", 3, 1, 100);

#include "scripting/script_calls.h"

#include <QString>

class CerebrixZnDoc;

class VtcScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public:
    explicit VtcScriptCalls(CerebrixZnDoc* doc = nullptr, QObject* parent = nullptr);

public slots:
    // The short form equals CreateVTCInTALSpace with resolution 3, interpolation 1 and threshold
    // 100.
    bool CreateVTC(QString FMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                   QString ACPCTRFFileName, QString TALFileName, QString VTCFileName);
    // Out-of-range numbers are clamped, not refused: Resolution to 1..3 and InterpolationMethod to
    // 0..2. A negative BoundingBoxIntensityThreshold selects the fixed bounding box.
    bool CreateVTCInVMRSpace(QString FMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                             QString VTCFileName, int Resolution, int InterpolationMethod,
                             int BoundingBoxIntensityThreshold);
    bool CreateVTCInACPCSpace(QString FMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                              QString ACPCTRFFileName, QString VTCFileName, int Resolution, int InterpolationMethod,
                              int BoundingBoxIntensityThreshold);
    bool CreateVTCInTALSpace(QString FMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                             QString ACPCTRFFileName, QString TALFileName, QString VTCFileName, int Resolution,
                             int InterpolationMethod, int BoundingBoxIntensityThreshold);
    bool CreateVDWInVMRSpace(QString DMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                             QString VDWFileName, int Resolution, int InterpolationMethod,
                             int BoundingBoxIntensityThreshold);
    bool CreateVDWInACPCSpace(QString DMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                              QString ACPCTRFFileName, QString VDWFileName, int Resolution, int InterpolationMethod,
                              int BoundingBoxIntensityThreshold);
    bool CreateVDWInTALSpace(QString DMRFileName, QString IACoregTRFFileName, QString FACoregTRFFileName,
                             QString ACPCTRFFileName, QString TALFileName, QString VDWFileName, int Resolution,
                             int InterpolationMethod, int BoundingBoxIntensityThreshold);

private:
    // The slots fill this by position, so the member order must match their initializer lists.
    // With six strings in a row, a swapped pair still compiles and sends a file name to the wrong
    // setting.
    struct Request {
        QString source, ia, fa, acpc, tal, target;
        int resolution = 3, interpolation = 1, threshold = 100;
        bool vdw = false;
    };
    bool run(const Request& r);
};
