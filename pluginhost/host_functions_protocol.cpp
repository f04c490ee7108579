// Host functions for the current document's protocol and single-study design
// matrix, and for the main window's VOI list.
#include "document/unsaved_document_results.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_run_answers.h"
#include "protocols/protocol_model.h"
#include "roi/voi_list.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The current document when it has a time course for a design matrix.
CerebrixZnDoc* docWithTimeCourse()
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // A document without volumes is treated like no document at all, so the design functions need
    // one null test to refuse both cases.
    return doc && doc->getNrOfVolumes() >= 1 ? doc : nullptr;
}

// Looks at no more than size - 1 bytes, so a plug-in buffer that lacks a closing zero is still not
// read past its end. The size must be at least 1, because size - 1 is unsigned; callers pass
// sizeof of the record's field.
QString fixedText(const char* buffer, size_t size)
{
    return QString::fromLocal8Bit(buffer, qsizetype(qstrnlen(buffer, size - 1)));
}

// Expects the array in the order red, green, blue: {255, 128, 0} becomes 0xFF8000, which is
// 16744448.
int pack(const std::array<int, 3>& rgb)
{
    return packedColor(rgb[0], rgb[1], rgb[2]);
}

// The inverse of packedColor. Bits above the lowest 24 are dropped, so 0x01FF8000 also gives {255,
// 128, 0}.
std::array<int, 3> unpack(int packed)
{
    return {(packed >> 16) & 255, (packed >> 8) & 255, packed & 255};
}

// Only a bare file name gets the current folder; a name with a path is returned as it is. The test
// for an empty name is needed because an empty string would otherwise count as bare and turn into
// a folder path.
QString withCurrentFolder(const QString& name)
{
    return !name.isEmpty() && QFileInfo(name).fileName() == name ? combinePathAndFileName(getCurrentDir(), name)
                                                                  : name;
}

// A predictor's first value, or null when the design's block does not hold it.
float* predictorValues(CerebrixZnDoc* doc, int p)
{
    // The test for p < 0 also catches the negative index that a failed name lookup hands on.
    if (!doc || p < 0 || p >= doc->designNrOfPredictors)
        return nullptr;
    // The values of one predictor follow those of the one before. With 200 time points, predictor
    // 2 starts at value 400 and the block must hold at least 600 values. A negative number of time
    // points counts as 0.
    const size_t first = size_t(p) * size_t(std::max(doc->designNrOfTimePoints, 0));
    if (first + size_t(std::max(doc->designNrOfTimePoints, 0)) > doc->designPredictorValues.size())
        return nullptr;
    // This points into the document's own vector: writing through it changes the design, and
    // resizing the vector makes the pointer stale.
    return doc->designPredictorValues.data() + first;
}

// What the user answered in this run about a document's protocol (its one topic: true).
PluginRunAnswers<CerebrixZnDoc, bool>& protocolAnswers()
{
    // Created on first use and shared by the functions that look up, record and clear answers.
    static PluginRunAnswers<CerebrixZnDoc, bool> answers;
    return answers;
}

// The current document when the plug-in may change its protocol.
CerebrixZnDoc* docWithChangeableProtocol()
{
    CerebrixZnDoc* doc = currentPluginDoc();
    return doc && pluginMayChangeProtocol(doc) ? doc : nullptr;
}

// The two flags handed on are opposites, so exactly one response is chosen: two-gamma when boynton
// is false. Returns 0 when there is no document, the index lies outside the design or the document
// reports failure.
int applyHRF(CerebrixZnDoc* doc, int p, bool boynton)
{
    if (!doc || p < 0 || p >= doc->designNrOfPredictors)
        return 0;
    if (!doc->applyHRFToPredictorIndex(p, !boynton, boynton))
        return 0;
    // Only the Boynton response is followed by scaling. The call has to come second because it
    // works on the values that the response has produced.
    if (boynton)
        doc->scalePredictorValuesIndex(p, 1.0f, false);
    return 1;
}

} // namespace

// Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7. Each component is cut to 8 bits
// so that it cannot spill into its neighbour; 256 becomes 0 and -1 becomes 255.
int packedColor(int red, int green, int blue)
{
    return ((red & 255) << 16) | ((green & 255) << 8) | (blue & 255);
}

// A recorded answer is returned before anything else is tried, so a yes or a no holds for the
// document until forgetPluginProtocolAnswers clears it.
bool pluginMayChangeProtocol(CerebrixZnDoc* doc)
{
    if (!doc)
        return false;
    if (const std::optional<bool> granted = protocolAnswers().find(doc, true))
        return *granted;
    // Asked about the user's protocol only: what the plug-in adds later is its own.
    const bool granted = !hasUnsavedProtocol(*doc) || mayReplaceDocumentProtocol(doc);
    // Refusals are recorded as well, otherwise each further call of the plug-in would bring the
    // question up again.
    protocolAnswers().record(doc, true, granted);
    return granted;
}

// An empty result stands for a missing document or a refusal. Otherwise the returned object is the
// means by which callers delete or load the protocol.
ProtocolReplace pluginProtocolReplace(CerebrixZnDoc* doc)
{
    if (!pluginMayChangeProtocol(doc))
        return {};
    // The guard has a name so that it lives until the function returns and covers the next call;
    // an unnamed temporary would be gone before that.
    const ProtocolReplaceGranted asked(doc);   // once for the run
    return mayReplaceDocumentProtocol(doc);
}

// Drops the answers for all documents at once, so the next change to an unsaved protocol is put to
// the user again.
void forgetPluginProtocolAnswers()
{
    protocolAnswers().clear();
}

extern "C" {

// A document without conditions gives 0, yet the name, colours and other settings have been filled
// in by then.
int znGetProtocol(PluginProtocolInfo* info)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !info)
        return 0;
    info->NrOfConditions = doc->nrOfConditions;
    copyTextToPluginBuffer(doc->experimentName.toLocal8Bit(), info->Experiment, int(sizeof info->Experiment), true);
    info->ResolutionOfTime = doc->resolutionOfTime;
    info->BackgroundColor = pack(doc->backgroundColor);
    info->TextColor = pack(doc->textColor);
    info->TimeCourseColor = pack(doc->timeCourseColor);
    info->TimeCourseThick = doc->timeCourseThick;
    info->ReferenceFuncColor = pack(doc->referenceFuncColor);
    info->ReferenceFuncThick = doc->referenceFuncThick;
    // Ends the file name before the early return, so that a caller who gets 0 finds an empty
    // string and not old bytes.
    info->FileName[0] = 0;
    if (doc->nrOfConditions < 1)
        return 0;
    copyTextToPluginBuffer(withCurrentFolder(doc->protocolFileName).toLocal8Bit(), info->FileName,
                           int(sizeof info->FileName), true);
    return 1;
}

// Takes over the settings only. NrOfConditions in the record is ignored, because conditions are
// added one by one with znAddProtocolCondition.
int znSetProtocol(const PluginProtocolInfo* info)
{
    // A null record is refused here before the user can be asked anything.
    CerebrixZnDoc* doc = info ? docWithChangeableProtocol() : nullptr;
    if (!doc)
        return 0;
    doc->protocolFileName = withCurrentFolder(fixedText(info->FileName, sizeof info->FileName));
    doc->experimentName = fixedText(info->Experiment, sizeof info->Experiment);
    doc->resolutionOfTime = info->ResolutionOfTime;
    doc->backgroundColor = unpack(info->BackgroundColor);
    doc->textColor = unpack(info->TextColor);
    doc->timeCourseColor = unpack(info->TimeCourseColor);
    doc->timeCourseThick = info->TimeCourseThick;
    doc->referenceFuncColor = unpack(info->ReferenceFuncColor);
    doc->referenceFuncThick = info->ReferenceFuncThick;
    return 1;
}

int znGetProtocolCondition(int index, PluginProtocolCondition* condition)
{
    // Set before the checks, so after a failed call a loop over the intervals runs zero times.
    if (condition)
        condition->NrOfIntervals = 0;
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !condition || index < 0 || index >= doc->nrOfConditions || size_t(index) >= doc->conditions.size())
        return 0;
    ProtocolCondition& c = doc->conditions[size_t(index)];
    copyTextToPluginBuffer(c.name.toLocal8Bit(), condition->Name, int(sizeof condition->Name), true);
    // The counter and the two vectors are separate, so the smallest of the three is reported. A
    // counter of 5 with 4 starts and 5 ends gives 4, and a reader stays inside both arrays.
    condition->NrOfIntervals = std::min({c.nrOfIntervals, int(c.from.size()), int(c.to.size())});
    // From and To point into the document and are not copies. Fetch them again after a change to
    // the condition's intervals.
    condition->From = c.from.empty() ? nullptr : c.from.data();
    condition->To = c.to.empty() ? nullptr : c.to.data();
    condition->Color = packedColor(c.red, c.green, c.blue);
    return 1;
}

// Only the name and the colour are read from the record; intervals follow through
// znAddProtocolConditionInterval.
int znAddProtocolCondition(const PluginProtocolCondition* condition)
{
    CerebrixZnDoc* doc = condition ? docWithChangeableProtocol() : nullptr;
    if (!doc)
        return 0;
    ProtocolCondition c;
    c.name = fixedText(condition->Name, sizeof condition->Name);
    const std::array<int, 3> rgb = unpack(condition->Color);
    c.red = rgb[0], c.green = rgb[1], c.blue = rgb[2];
    // Brings the list into line with the counter, so that the new condition gets the index
    // nrOfConditions. With a counter of 2 and 3 stored entries, the third is dropped and the new
    // one takes index 2; a list that is too short is filled with default entries.
    doc->conditions.resize(size_t(std::max(doc->nrOfConditions, 0)));
    doc->conditions.push_back(std::move(c));
    doc->nrOfConditions = int(doc->conditions.size());
    return 1;
}

int znAddProtocolConditionInterval(int index, int from, int to)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // The index is checked before the permission, so a wrong index does not put a question to the
    // user. That is why docWithChangeableProtocol, which asks at once, is not used here.
    if (!doc || index < 0 || index >= doc->nrOfConditions || !pluginMayChangeProtocol(doc))
        return 0;
    doc->addIntervalAndAllocMem(index, from, to);
    return 1;
}

void znClearProtocol(void)
{
    pluginProtocolReplace(currentPluginDoc()).deleteProtocol(true);
}

int znLoadProtocol(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    const ProtocolReplace replace = pluginProtocolReplace(doc);
    // A null document also leads to an empty object, so this one test covers the use of doc below.
    if (!replace)
        return 0;
    // Must come before the load, which is given no file name of its own.
    doc->protocolFileName = withCurrentFolder(pluginText(fileName));
    return replace.loadStimulationProtocol(true) ? 1 : 0;
}

// Needs no permission, since the conditions stay as they are; only the document's protocol file
// name changes.
int znSaveProtocol(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc)
        return 0;
    doc->protocolFileName = withCurrentFolder(pluginText(fileName));
    return doc->saveStimulationProtocol() ? 1 : 0;
}

// The functions for the design matrix do not ask the user: the recorded answers concern the
// protocol alone.
int znClearDesignMatrix(void)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    if (!doc)
        return 0;
    doc->clearDesignMatrix();
    return 1;
}

int znAddPredictor(const char* name)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    if (!doc)
        return 0;
    doc->addPredictor(pluginText(name));
    return 1;
}

int znSetPredictorValuesFromCondition(const char* predictorName, int conditionIndex, float value)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    const QString name = pluginText(predictorName);
    // A negative index means that no predictor has this name. The setter below returns nothing to
    // test, so both arguments are checked first and 0 tells the plug-in that nothing was set.
    if (!doc || doc->getPredictorNameIndex(name) < 0 || conditionIndex < 0 || conditionIndex >= doc->nrOfConditions)
        return 0;
    doc->setPredictorValuesFromConditionIndex(name, conditionIndex, value);
    return 1;
}

int znSetPredictorValuesFromConditionName(const char* predictorName, const char* conditionName, float value)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    const QString name = pluginText(predictorName);
    if (!doc || doc->getPredictorNameIndex(name) < 0)
        return 0;
    const QString condition = pluginText(conditionName);
    const auto& cs = doc->conditions;
    // The name must match exactly, including upper and lower case. A document without conditions
    // is refused too, because none_of is true for an empty list.
    if (std::none_of(cs.begin(), cs.end(), [&](const ProtocolCondition& c) { return c.name == condition; }))
        return 0;
    doc->setPredictorValuesFromCondition(name, condition, value);
    return 1;
}

int znApplyTwoGammaHRFToPredictor(int index)
{
    return applyHRF(docWithTimeCourse(), index, false);
}

int znApplyTwoGammaHRFToPredictorWithName(const char* name)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    // An unknown name gives a negative index, which applyHRF turns into 0.
    return doc ? applyHRF(doc, doc->getPredictorNameIndex(pluginText(name)), false) : 0;
}

int znApplyBoyntonHRFToPredictor(int index)
{
    return applyHRF(docWithTimeCourse(), index, true);
}

int znApplyBoyntonHRFToPredictorWithName(const char* name)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    return doc ? applyHRF(doc, doc->getPredictorNameIndex(pluginText(name)), true) : 0;
}

float* znGetPredictor(int index)
{
    return predictorValues(docWithTimeCourse(), index);
}

float* znGetPredictorByName(const char* name)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    return doc ? predictorValues(doc, doc->getPredictorNameIndex(pluginText(name))) : nullptr;
}

int znLoadSingleStudyGLMDesignMatrix(const char* fileName)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    if (!doc)
        return 0;
    // The length of the design comes from the document's volumes; the plug-in has no say in it.
    setDesignNrOfTimePoints(*doc, doc->getNrOfVolumes());
    return doc->readFileRTC(pluginText(fileName), 1, nullptr, 0) ? 1 : 0;
}

int znSaveSingleStudyGLMDesignMatrix(const char* fileName)
{
    CerebrixZnDoc* doc = docWithTimeCourse();
    if (!doc)
        return 0;
    // With 3 predictors and 200 volumes the block must hold at least 600 values, or nothing is
    // written. docWithTimeCourse guarantees at least 1 row, so the cast to size_t below cannot
    // wrap.
    const int rows = doc->getNrOfVolumes();
    // Rows are only renamed, never invented: the block must already hold them.
    if (doc->designPredictorValues.size() < size_t(std::max(doc->designNrOfPredictors, 0)) * size_t(rows))
        return 0;
    setDesignNrOfTimePoints(*doc, rows);
    return doc->saveFileRTC(pluginText(fileName), 1) ? 1 : 0;
}

int znGetVOIs(PluginVoiSetInfo* set)
{
    PluginHostContext* context = pluginHostContext();
    // The list comes from the host context, so no current document is required here or in
    // znGetVOI.
    const VoiList* list = context ? context->voiList() : nullptr;
    if (!set)
        return 0;
    set->NrOfVOIs = 0;
    if (!list || list->nrOfVOIs < 1)
        return 0;
    set->NrOfVOIs = list->nrOfVOIs;
    set->NrOfVOIVTCs = list->nrOfVOIVTCs;
    copyTextToPluginBuffer(list->voiFileName.toLocal8Bit(), set->FileName, int(sizeof set->FileName), true);
    set->TalairachCoords = list->voiCoordsTAL ? 1 : 0;
    // The two conventions are reported as 1 and 2; 0 is not used.
    set->SubjectVOINamingConvention = list->voiNamingVOISubj ? 1 : 2;
    return 1;
}

int32_t* znGetVOI(int index, PluginVoiInfo* voi)
{
    PluginHostContext* context = pluginHostContext();
    VoiList* list = context ? context->voiList() : nullptr;
    if (voi)
        voi->NrOfVoxels = 0;
    if (!list || !voi || index < 0 || index >= list->nrOfVOIs || !list->validVoi(index))
        return nullptr;
    voi->NrOfVoxels = list->voiNrOfVoxels[size_t(index)];
    copyTextToPluginBuffer(list->voiNames.value(index).toLocal8Bit(), voi->Name, int(sizeof voi->Name), true);
    const int entry = VoiList::colourEntry(index);
    voi->Color = packedColor(list->overlayColorsR[size_t(entry)], list->overlayColorsG[size_t(entry)],
                             list->overlayColorsB[size_t(entry)]);
    // Name and colour are filled in before this test, so a VOI without voxels returns null but can
    // still be shown to the user.
    if (voi->NrOfVoxels < 1)
        return nullptr;
    // voiFirstVoxel counts voxels and each voxel takes three values: a first voxel of 10 means
    // value 30. The result points into the list's own storage.
    return list->voiVoxels.data() + size_t(list->voiFirstVoxel[size_t(index)]) * 3;
}

} // extern "C"
