/*
 * Lets scripts read and change one document: its sizes, timing, protocol look, study options and
 * voxels. A script's call lands on a child call object, which forwards it to DocumentInterface;
 * there the document is fetched anew and a fallback value is returned if it is gone or of the
 * wrong kind. The other registered call objects are children too and hold the same document, so
 * Close has to clear it from each of them before the window is destroyed. Once the document is
 * destroyed, a handler set up in the constructor either deletes the script object or leaves it to
 * the script engine. Remove deletes the files first and then takes the same path as Close.
 */
#include "scripting/document_interface.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "scripting/script_runtime.h"

#include <QFile>
#include <QJSEngine>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

// The script face of a document object: its properties and its own calls,
// copied onto the object with the argument check of every call.
class DocumentObjectScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT
    Q_PROPERTY(int DimX READ dimX WRITE setDimX)
    Q_PROPERTY(int DimY READ dimY WRITE setDimY)
    Q_PROPERTY(int DimZ READ dimZ WRITE setDimZ)
    Q_PROPERTY(double PixelSizeOfSliceDimX READ pixelSizeOfSliceDimX WRITE setPixelSizeOfSliceDimX)
    Q_PROPERTY(double PixelSizeOfSliceDimY READ pixelSizeOfSliceDimY WRITE setPixelSizeOfSliceDimY)
    Q_PROPERTY(double SliceThickness READ sliceThickness WRITE setSliceThickness)
    Q_PROPERTY(double GapThickness READ gapThickness WRITE setGapThickness)
    Q_PROPERTY(bool VoxelResolutionVerified READ voxelResolutionVerified WRITE setVoxelResolutionVerified)
    Q_PROPERTY(int TR READ getTR WRITE setTR)
    Q_PROPERTY(int InterSliceTime READ interSliceTime WRITE setInterSliceTime)
    Q_PROPERTY(bool TimeResolutionVerified READ timeResolutionVerified WRITE setTimeResolutionVerified)
    Q_PROPERTY(QString StimulationProtocolFile READ stimulationProtocolFile)
    Q_PROPERTY(QString StimulationProtocolExperimentName READ experimentName WRITE setExperimentName)
    Q_PROPERTY(int StimulationProtocolResolution READ protocolResolution WRITE setProtocolResolution)
    Q_PROPERTY(int StimulationProtocolBackgroundColorR READ backgroundColorR WRITE setBackgroundColorR)
    Q_PROPERTY(int StimulationProtocolBackgroundColorG READ backgroundColorG WRITE setBackgroundColorG)
    Q_PROPERTY(int StimulationProtocolBackgroundColorB READ backgroundColorB WRITE setBackgroundColorB)
    Q_PROPERTY(int StimulationProtocolTimeCourseColorR READ timeCourseColorR WRITE setTimeCourseColorR)
    Q_PROPERTY(int StimulationProtocolTimeCourseColorG READ timeCourseColorG WRITE setTimeCourseColorG)
    Q_PROPERTY(int StimulationProtocolTimeCourseColorB READ timeCourseColorB WRITE setTimeCourseColorB)
    Q_PROPERTY(int StimulationProtocolTimeCourseThickness READ timeCourseThickness WRITE setTimeCourseThickness)
    Q_PROPERTY(int StimulationProtocolTextColorR READ textColorR WRITE setTextColorR)
    Q_PROPERTY(int StimulationProtocolTextColorG READ textColorG WRITE setTextColorG)
    Q_PROPERTY(int StimulationProtocolTextColorB READ textColorB WRITE setTextColorB)
    Q_PROPERTY(int NrOfVolumes READ getNrOfVolumes)
    Q_PROPERTY(int NrOfSkippedVolumes READ nrOfSkippedVolumes)
    Q_PROPERTY(int NrOfSlices READ nrOfSlices)
    Q_PROPERTY(bool AutoAddConstantPredictor READ autoAddConstantPredictor WRITE setAutoAddConstantPredictor)
    Q_PROPERTY(bool SeparationOfSubjectPredictors READ separationOfSubjectPredictors WRITE setSeparationOfSubjectPredictors)
    Q_PROPERTY(bool SeparationOfStudyPredictors READ separationOfStudyPredictors WRITE setSeparationOfStudyPredictors)
    Q_PROPERTY(bool ZTransformStudies READ zTransformStudies WRITE setZTransformStudies)
    Q_PROPERTY(bool ZTransformStudiesBaselineOnly READ zTransformStudiesBaselineOnly WRITE setZTransformStudiesBaselineOnly)
    Q_PROPERTY(bool PSCTransformStudies READ pscTransformStudies WRITE setPSCTransformStudies)
    Q_PROPERTY(bool CorrectForSerialCorrelations READ correctForSerialCorrelations WRITE setCorrectForSerialCorrelations)
    Q_PROPERTY(bool ExtendedTALSpaceForVTCCreation READ extendedTALSpace WRITE setExtendedTALSpace)

public:
    // The forwarders go through m_object and not through a document of their own, so they follow
    // whatever document the parent holds. As a child this object is deleted with its parent, which
    // keeps m_object valid.
    explicit DocumentObjectScriptCalls(DocumentInterface* object) : m_object(object) { setParent(object); }

    int dimX() const { return m_object->dimX(); }
    void setDimX(int value) { m_object->setDimX(value); }
    int dimY() const { return m_object->dimY(); }
    void setDimY(int value) { m_object->setDimY(value); }
    int dimZ() const { return m_object->dimZ(); }
    void setDimZ(int value) { m_object->setDimZ(value); }
    double pixelSizeOfSliceDimX() const { return m_object->pixelSizeOfSliceDimX(); }
    void setPixelSizeOfSliceDimX(double value) { m_object->setPixelSizeOfSliceDimX(value); }
    double pixelSizeOfSliceDimY() const { return m_object->pixelSizeOfSliceDimY(); }
    void setPixelSizeOfSliceDimY(double value) { m_object->setPixelSizeOfSliceDimY(value); }
    double sliceThickness() const { return m_object->sliceThickness(); }
    void setSliceThickness(double value) { m_object->setSliceThickness(value); }
    double gapThickness() const { return m_object->gapThickness(); }
    void setGapThickness(double value) { m_object->setGapThickness(value); }
    bool voxelResolutionVerified() const { return m_object->voxelResolutionVerified(); }
    void setVoxelResolutionVerified(bool value) { m_object->setVoxelResolutionVerified(value); }
    int getTR() const { return m_object->getTR(); }
    void setTR(int value) { m_object->setTR(value); }
    int interSliceTime() const { return m_object->interSliceTime(); }
    void setInterSliceTime(int value) { m_object->setInterSliceTime(value); }
    bool timeResolutionVerified() const { return m_object->timeResolutionVerified(); }
    void setTimeResolutionVerified(bool value) { m_object->setTimeResolutionVerified(value); }
    QString stimulationProtocolFile() const { return m_object->stimulationProtocolFile(); }
    QString experimentName() const { return m_object->experimentName(); }
    void setExperimentName(const QString& value) { m_object->setExperimentName(value); }
    int protocolResolution() const { return m_object->protocolResolution(); }
    void setProtocolResolution(int value) { m_object->setProtocolResolution(value); }
    int backgroundColorR() const { return m_object->backgroundColorR(); }
    void setBackgroundColorR(int value) { m_object->setBackgroundColorR(value); }
    int backgroundColorG() const { return m_object->backgroundColorG(); }
    void setBackgroundColorG(int value) { m_object->setBackgroundColorG(value); }
    int backgroundColorB() const { return m_object->backgroundColorB(); }
    void setBackgroundColorB(int value) { m_object->setBackgroundColorB(value); }
    int timeCourseColorR() const { return m_object->timeCourseColorR(); }
    void setTimeCourseColorR(int value) { m_object->setTimeCourseColorR(value); }
    int timeCourseColorG() const { return m_object->timeCourseColorG(); }
    void setTimeCourseColorG(int value) { m_object->setTimeCourseColorG(value); }
    int timeCourseColorB() const { return m_object->timeCourseColorB(); }
    void setTimeCourseColorB(int value) { m_object->setTimeCourseColorB(value); }
    int timeCourseThickness() const { return m_object->timeCourseThickness(); }
    void setTimeCourseThickness(int value) { m_object->setTimeCourseThickness(value); }
    int textColorR() const { return m_object->textColorR(); }
    void setTextColorR(int value) { m_object->setTextColorR(value); }
    int textColorG() const { return m_object->textColorG(); }
    void setTextColorG(int value) { m_object->setTextColorG(value); }
    int textColorB() const { return m_object->textColorB(); }
    void setTextColorB(int value) { m_object->setTextColorB(value); }
    int getNrOfVolumes() const { return m_object->getNrOfVolumes(); }
    int nrOfSkippedVolumes() const { return m_object->nrOfSkippedVolumes(); }
    int nrOfSlices() const { return m_object->nrOfSlices(); }
    bool autoAddConstantPredictor() const { return m_object->autoAddConstantPredictor(); }
    void setAutoAddConstantPredictor(bool value) { m_object->setAutoAddConstantPredictor(value); }
    bool separationOfSubjectPredictors() const { return m_object->separationOfSubjectPredictors(); }
    void setSeparationOfSubjectPredictors(bool value) { m_object->setSeparationOfSubjectPredictors(value); }
    bool separationOfStudyPredictors() const { return m_object->separationOfStudyPredictors(); }
    void setSeparationOfStudyPredictors(bool value) { m_object->setSeparationOfStudyPredictors(value); }
    bool zTransformStudies() const { return m_object->zTransformStudies(); }
    void setZTransformStudies(bool value) { m_object->setZTransformStudies(value); }
    bool zTransformStudiesBaselineOnly() const { return m_object->zTransformStudiesBaselineOnly(); }
    void setZTransformStudiesBaselineOnly(bool value) { m_object->setZTransformStudiesBaselineOnly(value); }
    bool pscTransformStudies() const { return m_object->pscTransformStudies(); }
    void setPSCTransformStudies(bool value) { m_object->setPSCTransformStudies(value); }
    bool correctForSerialCorrelations() const { return m_object->correctForSerialCorrelations(); }
    void setCorrectForSerialCorrelations(bool value) { m_object->setCorrectForSerialCorrelations(value); }
    bool extendedTALSpace() const { return m_object->extendedTALSpace(); }
    void setExtendedTALSpace(bool value) { m_object->setExtendedTALSpace(value); }

public slots:
    void Close() { m_object->Close(); }
    void Remove() { m_object->Remove(); }
    void SetVoxelIntensity(int x, int y, int z, int value) { m_object->SetVoxelIntensity(x, y, z, value); }
    int GetVoxelIntensity(int x, int y, int z) const { return m_object->GetVoxelIntensity(x, y, z); }

private:
    DocumentInterface* m_object;
};

}  // namespace

namespace {

// The workspace window that holds doc, or null.
MDIWindow* windowOfDocument(CerebrixZn* wnd, const CerebrixZnDoc* doc)
{
    // A null wnd, as in a run without a main window, counts as no window found, so a non-null
    // result also proves that wnd is not null.
    return wnd ? wnd->windowOfDocument(doc) : nullptr;
}

}  // namespace

DocumentInterface::DocumentInterface(CerebrixZnDoc* doc, QObject* parent) : DocumentScriptCalls(parent)
{
    // A null doc is accepted: no handler is connected, and the getters return their fallback
    // values.
    setDocument(doc);
    // A closed document's script object goes with it: the runtime lets its
    // wrapper and its global go, and the object lives on only as long as a
    // script holds it (the script engine owns it then and deletes it once
    // no script can reach it). While the application object is its parent
    // the engine would keep it, and with it every copied call, for good.
    if (doc)
        connect(doc, &QObject::destroyed, this, [this] {
            // The destroyed signal comes from the QObject destructor, when the document's own
            // members are already gone, so this handler must not touch doc. Without an engine no
            // script can hold the object; deletion is left to the event loop because the handler
            // is still running inside it.
            if (!m_runtime || !m_runtime->hasEngine()) {
                if (m_runtime)
                    m_runtime->forgetObject(this);
                deleteLater();   // no script has seen it
                return;
            }
            // The parent is cleared before the release. From here on the application object no
            // longer deletes this one, so its lifetime rests with the engine.
            setParent(nullptr);
            m_runtime->releaseObject(this);
        });
    new DocumentObjectScriptCalls(this);
    // One object of every registered call class, with the same document.
    for (const auto& make : scriptCallsRegistry().document) {
        // The factory returns an object without an owner. Parenting it here ties it to this object
        // and also lets Close find it among the children when the document has to be let go.
        DocumentScriptCalls* calls = make();
        calls->setParent(this);
        calls->setDocument(doc);
    }
}

void DocumentInterface::setScriptRuntime(ScriptRuntime* runtime)
{
    // May be null; the uses in this class test it first.
    m_runtime = runtime;
}

int DocumentInterface::getNrOfStimulationProtocolConditions() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->nrOfConditions : 0;
}

CerebrixZnDoc* DocumentInterface::functional() const
{
    // Only FMR counts as functional here. A DMR is left out, so it gets -1 from dimX, dimY and
    // dimZ although getNrOfVolumes does accept it.
    return documentOfType({DocumentKind::FMR});
}

int DocumentInterface::dimX() const
{
    // For a VMR the script axes are not the stored ones: x runs over DimZ, y over ResolutionX and
    // z over ResolutionY. With DimZ 160, ResolutionX 256 and ResolutionY 200 a script reads DimX
    // 160, DimY 256 and DimZ 200. An FMR with 64 by 60 pixels and 25 slices reads 64, 60 and 25,
    // without any shift.
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR}))
        return doc->DimZ;
    if (const CerebrixZnDoc* doc = functional())
        return doc->ResolutionX;
    // -1 marks a kind without these sizes, or no document, and so differs from the 0 that the
    // plain header values give.
    return -1;
}

int DocumentInterface::dimY() const
{
    // Has to keep the same axis shift as dimX, dimZ and voxelIndex; changing one alone would make
    // sizes and voxel coordinates disagree.
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR}))
        return doc->ResolutionX;
    if (const CerebrixZnDoc* doc = functional())
        return doc->ResolutionY;
    return -1;
}

int DocumentInterface::dimZ() const
{
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR}))
        return doc->ResolutionY;
    if (const CerebrixZnDoc* doc = functional())
        return doc->NrOfSlices;
    return -1;
}

// The header values below are read and written without a type test, as for
// every document; a gone document reads 0 and ignores writes.
#define CXZN_DOC_VALUE(getter, setter, type, field)            \
    type DocumentInterface::getter() const                      \
    {                                                           \
        const CerebrixZnDoc* doc = document();                  \
        return doc ? static_cast<type>(doc->field) : type{};    \
    }                                                           \
    void DocumentInterface::setter(type value)                  \
    {                                                           \
        if (CerebrixZnDoc* doc = document())                    \
            doc->field = static_cast<decltype(doc->field)>(value); \
    }

// Each line makes a getter and a setter. The setter casts to the declared type of the field, so a
// double is rounded on writing if the field is narrower. Values are stored without a range check.
CXZN_DOC_VALUE(pixelSizeOfSliceDimX, setPixelSizeOfSliceDimX, double, InplaneResolutionX)
CXZN_DOC_VALUE(pixelSizeOfSliceDimY, setPixelSizeOfSliceDimY, double, InplaneResolutionY)
CXZN_DOC_VALUE(sliceThickness, setSliceThickness, double, SliceThickness)
CXZN_DOC_VALUE(gapThickness, setGapThickness, double, SliceGap)
CXZN_DOC_VALUE(voxelResolutionVerified, setVoxelResolutionVerified, bool, VoxelResolutionVerified)
CXZN_DOC_VALUE(timeResolutionVerified, setTimeResolutionVerified, bool, TimeResolutionVerified)
CXZN_DOC_VALUE(autoAddConstantPredictor, setAutoAddConstantPredictor, bool, AutoAddConstantPredictor)
CXZN_DOC_VALUE(correctForSerialCorrelations, setCorrectForSerialCorrelations, bool, CorrectForSerialCorrelations)
CXZN_DOC_VALUE(extendedTALSpace, setExtendedTALSpace, bool, vtcUseExtendedTALBox)

#undef CXZN_DOC_VALUE

int DocumentInterface::getTR() const
{
    const CerebrixZnDoc* doc = document();
    // Scripts see a whole number while the document keeps a float. Adding 0.5 before the cast
    // rounds non-negative values to the nearest: 1999.6 becomes 2000.1 and reads 2000, where a
    // bare cast would give 1999. Writing the value back therefore loses the fraction.
    return doc ? static_cast<int>(doc->TR + 0.5f) : 0;
}

void DocumentInterface::setTR(int value)
{
    if (CerebrixZnDoc* doc = document())
        doc->TR = static_cast<float>(value);
}

int DocumentInterface::interSliceTime() const
{
    const CerebrixZnDoc* doc = document();
    // Rounded in the same way as TR: 62.5 becomes 63.0 and reads 63, while 62.4 becomes 62.9 and
    // reads 62.
    return doc ? static_cast<int>(doc->InterSliceTime + 0.5f) : 0;
}

void DocumentInterface::setInterSliceTime(int value)
{
    if (CerebrixZnDoc* doc = document())
        doc->InterSliceTime = static_cast<float>(value);
}

QString DocumentInterface::stimulationProtocolFile() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->protocolFileName : QString();
}

QString DocumentInterface::experimentName() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->experimentName : QString();
}

void DocumentInterface::setExperimentName(const QString& name)
{
    if (CerebrixZnDoc* doc = document())
        doc->experimentName = name;
}

int DocumentInterface::protocolResolution() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->resolutionOfTime : 0;
}

void DocumentInterface::setProtocolResolution(int unit)
{
    // The unit goes to convertProtocolResolution and is not simply stored in resolutionOfTime. The
    // conversion is given the TR of this moment, and setTR does not repeat it, so a script that
    // changes both should set TR first.
    if (CerebrixZnDoc* doc = document())
        convertProtocolResolution(*doc, doc->TR, unit);
}

int DocumentInterface::protocolColor(ColorKind kind, int component) const
{
    const CerebrixZnDoc* doc = document();
    if (!doc)
        return 0;
    // component indexes the colour array directly, so callers must pass an index inside it; a
    // negative int would turn into a huge size_t.
    const auto c = static_cast<std::size_t>(component);
    switch (kind) {
    case Background:
        return doc->backgroundColor[c];
    case TimeCourse:
        return doc->timeCourseColor[c];
    case Text:
        return doc->textColor[c];
    }
    // Reached only if kind holds a value outside the three cases above.
    return 0;
}

void DocumentInterface::setProtocolColor(ColorKind kind, int component, int value)
{
    CerebrixZnDoc* doc = document();
    // Values outside 0 to 255 are ignored, not clamped: writing 256 leaves the old component in
    // place, while 255 is stored.
    if (!doc || value < 0 || value > 255)
        return;
    const auto c = static_cast<std::size_t>(component);
    switch (kind) {
    case Background:
        doc->backgroundColor[c] = value;
        break;
    case TimeCourse:
        doc->timeCourseColor[c] = value;
        break;
    case Text:
        doc->textColor[c] = value;
        break;
    }
}

int DocumentInterface::timeCourseThickness() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->timeCourseThick : 0;
}

void DocumentInterface::setTimeCourseThickness(int value)
{
    CerebrixZnDoc* doc = document();
    // Both limits are included: 1 and 50 are stored, while 0 and 51 leave the old thickness
    // unchanged.
    if (doc && value >= 1 && value <= 50)
        doc->timeCourseThick = value;
}

int DocumentInterface::getNrOfVolumes() const
{
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR, DocumentKind::DMR}))
        return doc->NrOfVolumes;
    // A VMR has no volumes of its own, so the count is that of its VTC, and it is given only if
    // the data are loaded or linked. The && binds before the ?:, so a count of 300 reads 0 when
    // VTCData is empty and VTCLinked is false, and 300 when either one holds.
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR}))
        return doc->VTCData.empty() && !doc->VTCLinked ? 0 : doc->VTCNrOfVolumes;
    return 0;
}

int DocumentInterface::nrOfSkippedVolumes() const
{
    const CerebrixZnDoc* doc = functional();
    // Only an FMR gives a count; a DMR reads 0 here even though getNrOfVolumes reports its
    // volumes.
    return doc ? doc->NrOfSkippedVolumes : 0;
}

int DocumentInterface::nrOfSlices() const
{
    if (const CerebrixZnDoc* doc = functional())
        return doc->NrOfSlices;
    // For an AMR the images count as slices. A VMR falls through to 0, although its DimZ property
    // gives a size.
    if (const CerebrixZnDoc* doc = documentOfType({DocumentKind::AMR}))
        return doc->NrOfImages;
    return 0;
}

bool DocumentInterface::separationOfSubjectPredictors() const
{
    const CerebrixZnDoc* doc = document();
    // Subject and study separation share one field, with 2 for subjects and 1 for studies, so at
    // most one of the two properties reads true.
    return doc && doc->mdmSeparatePredictors == 2;
}

void DocumentInterface::setSeparationOfSubjectPredictors(bool value)
{
    // False passes 0 whatever the mode was before, so between the two separation properties the
    // last one written decides.
    if (CerebrixZnDoc* doc = document())
        setStudySeparatePredictors(*doc, value ? 2 : 0);
}

bool DocumentInterface::separationOfStudyPredictors() const
{
    const CerebrixZnDoc* doc = document();
    return doc && doc->mdmSeparatePredictors == 1;
}

void DocumentInterface::setSeparationOfStudyPredictors(bool value)
{
    if (CerebrixZnDoc* doc = document())
        setStudySeparatePredictors(*doc, value ? 1 : 0);
}

bool DocumentInterface::zTransformStudies() const
{
    const CerebrixZnDoc* doc = document();
    // The mode is one number: 1 stands for this property and 2 for the baseline-only one, so the
    // two never read true together.
    return doc && doc->mdmZTransformation == 1;
}

void DocumentInterface::setZTransformStudies(bool value)
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return;
    setStudyZTransformation(*doc, value ? 1 : 0);
    // Z and percent signal change transformation exclude each other, so switching one on switches
    // the other off. The test on value matters: without it, writing false here would also clear a
    // PSC setting that the script wants to keep.
    if (value)
        setStudyPscTransformation(*doc, false);
}

bool DocumentInterface::zTransformStudiesBaselineOnly() const
{
    const CerebrixZnDoc* doc = document();
    return doc && doc->mdmZTransformation == 2;
}

void DocumentInterface::setZTransformStudiesBaselineOnly(bool value)
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return;
    // Passes mode 2, which takes the place of mode 1, so a script need not switch
    // ZTransformStudies off first. As there, PSC is cleared only when the value is true.
    setStudyZTransformation(*doc, value ? 2 : 0);
    if (value)
        setStudyPscTransformation(*doc, false);
}

bool DocumentInterface::pscTransformStudies() const
{
    const CerebrixZnDoc* doc = document();
    return doc && doc->glmPSCTransformation;
}

void DocumentInterface::setPSCTransformStudies(bool value)
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return;
    // The counterpart of the two z setters: true also passes z mode 0, which ends both the plain
    // and the baseline-only form, while false leaves the z mode as it is.
    setStudyPscTransformation(*doc, value);
    if (value)
        setStudyZTransformation(*doc, 0);
}

long long DocumentInterface::voxelIndex(int x, int y, int z) const
{
    const CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR});
    if (!doc)
        return -1;
    // The sizes go in the order of dimX, dimY and dimZ, so x, y and z mean the same here as in the
    // size properties. The length of the data goes along as well, since the index is used on
    // VMRData directly. Callers take a negative result to mean that there is no such voxel.
    return scriptVoxelIndex({doc->DimZ, doc->ResolutionX, doc->ResolutionY}, x, y, z, doc->VMRData.size());
}

void DocumentInterface::SetVoxelIntensity(int x, int y, int z, int value)
{
    scriptEventPulse();
    // Tested before the cast to unsigned char, which would wrap around: 256 would be stored as 0
    // and -1 as 255. Such values are dropped and the voxel keeps its intensity.
    if (value < 0 || value > 255)
        return;
    const long long i = voxelIndex(x, y, z);
    // An index of 0 or more means that voxelIndex found a VMR, so document() is not tested again.
    // The index is worked out after the pulse and used at once; putting a pulse between the two
    // could leave it pointing into data that have changed.
    if (i >= 0)
        document()->VMRData[static_cast<std::size_t>(i)] = static_cast<unsigned char>(value);
}

int DocumentInterface::GetVoxelIntensity(int x, int y, int z) const
{
    scriptEventPulse();
    const long long i = voxelIndex(x, y, z);
    // -1 cannot be mistaken for an intensity, since SetVoxelIntensity stores only 0 to 255.
    return i < 0 ? -1 : document()->VMRData[static_cast<std::size_t>(i)];
}

void DocumentInterface::Close()
{
    // The runtime forgets the object before anything is taken apart, and this happens even if the
    // document is already gone.
    if (m_runtime)
        m_runtime->forgetObject(this);
    // Kept in a local because setDocument(nullptr) below clears what document() returns, while the
    // pointer is still needed to find the window.
    CerebrixZnDoc* doc = document();
    // This object and its call objects let the document go, also when no
    // window owns it.
    setDocument(nullptr);
    // The cast picks out the call objects and passes over other children. The loop walks the live
    // child list, so setDocument must not add or remove children of this object.
    for (QObject* child : children()) {
        if (auto* calls = qobject_cast<DocumentScriptCalls*>(child))
            calls->setDocument(nullptr);
    }
    // A second Close, or one after the document was destroyed elsewhere, ends here and leaves
    // windows and focus alone.
    if (!doc)
        return;
    doc->setModifiedFlag(false);  // closed without asking to save
    CerebrixZn* wnd = cxznMainWnd();
    // A window is found only if wnd is not null, so wnd needs no test of its own here. The
    // document goes with its window, so doc must not be used after this step.
    if (MDIWindow* window = windowOfDocument(wnd, doc))
        wnd->destroyChildWindow(window);  // the window takes its document and view along
    processPendingEvents();
    if (wnd) {
        // Read after the pending events have run, so a subwindow that went away with them is not
        // given the focus. The default order is that of creation, so first() is the oldest window
        // left and not the one used last; the list may be empty, and first() needs at least one
        // entry.
        const QList<QMdiSubWindow*> windows = wnd->workspace()->subWindowList();
        if (!windows.isEmpty())
            windows.first()->setFocus();
    }
    processPendingEvents();
    // The documents a script closed before this one go now, not when the script ends.
    if (m_runtime)
        m_runtime->collectReleased();
}

void DocumentInterface::Remove()
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return;
    // The file goes before Close, because Close lets the document be destroyed and its name and
    // slice details with it. The result is not looked at, so the document is closed even if the
    // file could not be deleted.
    QFile::remove(doc->FileName);
    // The type call serves only as a test for FMR. With an empty prefix the names would shrink to
    // a bare number and extension, such as 1.stc, and could match files that belong to something
    // else, so nothing is deleted then.
    if (documentOfType({DocumentKind::FMR}) && !doc->Prefix.isEmpty()) {
        // The slice data lie beside the project, not in the current folder.
        const QString folder = getPathFromFullFileName(doc->FileName);
        // Slice files are numbered from 1 up to and including NrOfSlices. Prefix "run1-", 3 slices
        // and extension "stc" give run1-1.stc, run1-2.stc and run1-3.stc. A file that does not
        // exist is simply passed over.
        for (int n = 1; n <= doc->NrOfSlices; ++n) {
            const QString name = QStringLiteral("%1%2.%3").arg(doc->Prefix).arg(n).arg(doc->DataFileExtension);
            QFile::remove(combinePathAndFileName(folder, name));
        }
    }
    // Must stay the last step, since doc may no longer exist when it returns.
    Close();
}

#include "document_interface.moc"
