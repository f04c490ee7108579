#pragma once

// The script object of one document (run_1_vmr): its properties and the
// calls that need nothing but the document. The calls of operations live in
// their own folders and are copied onto the script object (script_calls.h).
// The document is held weakly: once it is gone, every property and call
// answers as for a document of another type.
//
//   var doc = DocumentList.Item(0);
//   if (doc.GetVoxelIntensity(10, 20, 30) < 50) doc.SetVoxelIntensity(10, 20, 30, 0);

#include "scripting/script_calls.h"
#include "scripting/script_document_values.h"

#include <QString>

class CerebrixZnDoc;
class ScriptRuntime;

class DocumentInterface : public DocumentScriptCalls
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{5b0c3c9e-6a4e-4c61-9d7e-2f1a8c0d9e31}")
    Q_CLASSINFO("InterfaceID", "{0f7d2b6a-3c1e-4a9b-8e55-71c2d4f6a802}")

public:
    DocumentInterface(CerebrixZnDoc* doc, QObject* parent = nullptr);

    // The runtime from which Close() removes this object; may be null.
    void setScriptRuntime(ScriptRuntime* runtime);
    // Not published: the number of conditions of the document's protocol.
    int getNrOfStimulationProtocolConditions() const;

    int dimX() const;
    int dimY() const;
    int dimZ() const;
    void setDimX(int) {}
    void setDimY(int) {}
    void setDimZ(int) {}
    double pixelSizeOfSliceDimX() const;
    void setPixelSizeOfSliceDimX(double value);
    double pixelSizeOfSliceDimY() const;
    void setPixelSizeOfSliceDimY(double value);
    double sliceThickness() const;
    void setSliceThickness(double value);
    double gapThickness() const;
    void setGapThickness(double value);
    bool voxelResolutionVerified() const;
    void setVoxelResolutionVerified(bool value);
    int getTR() const;
    void setTR(int value);
    int interSliceTime() const;
    void setInterSliceTime(int value);
    bool timeResolutionVerified() const;
    void setTimeResolutionVerified(bool value);
    QString stimulationProtocolFile() const;
    QString experimentName() const;
    void setExperimentName(const QString& name);
    int protocolResolution() const;
    void setProtocolResolution(int unit);
    int backgroundColorR() const { return protocolColor(Background, 0); }
    int backgroundColorG() const { return protocolColor(Background, 1); }
    int backgroundColorB() const { return protocolColor(Background, 2); }
    void setBackgroundColorR(int v) { setProtocolColor(Background, 0, v); }
    void setBackgroundColorG(int v) { setProtocolColor(Background, 1, v); }
    void setBackgroundColorB(int v) { setProtocolColor(Background, 2, v); }
    int timeCourseColorR() const { return protocolColor(TimeCourse, 0); }
    int timeCourseColorG() const { return protocolColor(TimeCourse, 1); }
    int timeCourseColorB() const { return protocolColor(TimeCourse, 2); }
    void setTimeCourseColorR(int v) { setProtocolColor(TimeCourse, 0, v); }
    void setTimeCourseColorG(int v) { setProtocolColor(TimeCourse, 1, v); }
    void setTimeCourseColorB(int v) { setProtocolColor(TimeCourse, 2, v); }
    int textColorR() const { return protocolColor(Text, 0); }
    int textColorG() const { return protocolColor(Text, 1); }
    int textColorB() const { return protocolColor(Text, 2); }
    void setTextColorR(int v) { setProtocolColor(Text, 0, v); }
    void setTextColorG(int v) { setProtocolColor(Text, 1, v); }
    void setTextColorB(int v) { setProtocolColor(Text, 2, v); }
    int timeCourseThickness() const;
    void setTimeCourseThickness(int value);
    int getNrOfVolumes() const;
    int nrOfSkippedVolumes() const;
    int nrOfSlices() const;
    bool autoAddConstantPredictor() const;
    void setAutoAddConstantPredictor(bool value);
    bool separationOfSubjectPredictors() const;
    void setSeparationOfSubjectPredictors(bool value);
    bool separationOfStudyPredictors() const;
    void setSeparationOfStudyPredictors(bool value);
    bool zTransformStudies() const;
    void setZTransformStudies(bool value);
    bool zTransformStudiesBaselineOnly() const;
    void setZTransformStudiesBaselineOnly(bool value);
    bool pscTransformStudies() const;
    void setPSCTransformStudies(bool value);
    bool correctForSerialCorrelations() const;
    void setCorrectForSerialCorrelations(bool value);
    bool extendedTALSpace() const;
    void setExtendedTALSpace(bool value);

    // Scripts reach the values above as properties (DimX, TR, ... named in
    // document_interface.cpp) and the calls below through a call object
    // that checks every argument; DimX, DimY and DimZ are writable there,
    // but a write does nothing.

    // Removes this object from the scripts' globals and closes the
    // document's window without asking to save.
    void Close();
    // Deletes the project file (and an FMR's slice data files, found in the
    // project's folder), then closes as Close().
    void Remove();
    void SetVoxelIntensity(int x, int y, int z, int value);
    int GetVoxelIntensity(int x, int y, int z) const;

private:
    enum ColorKind { Background, TimeCourse, Text };
    int protocolColor(ColorKind kind, int component) const;
    void setProtocolColor(ColorKind kind, int component, int value);
    // Byte index of the script voxel (x, y, z) of a VMR; -1 outside or for another type.
    long long voxelIndex(int x, int y, int z) const;
    CerebrixZnDoc* functional() const;  // the document when it is an FMR

    QPointer<ScriptRuntime> m_runtime;
};
