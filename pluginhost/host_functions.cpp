#include "pluginhost/host_functions.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/plugin_host_context.h"

#include <QDir>

#include <cstring>

namespace {
PluginHostContext* g_context = nullptr;

PluginDialogParameters* block()
{
    return g_context ? &g_context->parameters() : nullptr;
}

template <typename List, typename Value>
void storeOutput(List& list, int index, const Value& value)
{
    if (index < 0) // never written outside the list
        return;
    if (list.size() < index + 1)
        list.resize(index + 1);
    list[index] = value;
}

const QString kPluginTitle = QStringLiteral(" Cerebrix ZN Plugin");

QString latin1(const char* text)
{
    return QString::fromLatin1(text ? text : "");
}

// The start of a file dialog: the current folder for nothing, a bare name
// inside the current folder, any other path as it is.
QString fileDialogStart(const char* startPath)
{
    const QString start = latin1(startPath);
    if (start.isEmpty())
        return getCurrentDir();
    if (!start.contains(QLatin1Char('/')) && !start.contains(QLatin1Char('\\')))
        return combinePathAndFileName(getCurrentDir(), start);
    return start;
}

int copyPath(const QString& path, char* buffer, int capacity)
{
    return copyTextToPluginBuffer(path.toLocal8Bit(), buffer, capacity, false) ? 1 : 0;
}
} // namespace

PluginHostContext* pluginHostContext()
{
    return g_context;
}

void setPluginHostContext(PluginHostContext* context)
{
    g_context = context;
}

CerebrixZnDoc* currentPluginDoc()
{
    return g_context ? g_context->currentDocument() : nullptr;
}

CerebrixZnDoc* currentPluginDoc(QLatin1String kind)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    return doc && isDocumentKind(doc->TypeExtension, kind) ? doc : nullptr;
}

QString pluginText(const char* text)
{
    return QString::fromLocal8Bit(text ? text : "");
}

bool copyTextToPluginBuffer(const QByteArray& text, char* buffer, int capacity, bool cut)
{
    if (!buffer || capacity <= 0)
        return false;
    qsizetype n = text.size();
    if (n >= capacity) {
        if (!cut) {
            buffer[0] = 0;
            return false;
        }
        n = capacity - 1;
    }
    std::memcpy(buffer, text.constData(), size_t(n));
    buffer[n] = 0;
    return true;
}

extern "C" {

int znGetDlgStringParameter(int index, char* buffer, int capacity)
{
    PluginDialogParameters* p = block();
    if (!p || index < 0 || index >= PluginDialogParameters::kStrings) {
        copyTextToPluginBuffer(QByteArray(), buffer, capacity, true);
        return -1;
    }
    copyTextToPluginBuffer(p->strings[index].toLatin1(), buffer, capacity, true);
    return 1;
}

int znGetDlgIntegerParameter(int index)
{
    PluginDialogParameters* p = block();
    if (!p || index < 0 || index >= PluginDialogParameters::kNumbers)
        return PluginDialogParameters::kIntegerOutOfRange;
    return p->integers[index];
}

float znGetDlgFloatParameter(int index)
{
    PluginDialogParameters* p = block();
    if (!p || index < 0 || index >= PluginDialogParameters::kNumbers)
        return PluginDialogParameters::kFloatReset;
    return p->floats[index];
}

void znSetDlgStringOutputParameter(int index, const char* text)
{
    if (PluginDialogParameters* p = block())
        storeOutput(p->outputStrings, index, QString::fromLatin1(text ? text : ""));
}

void znSetDlgIntegerOutputParameter(int index, int value)
{
    if (PluginDialogParameters* p = block())
        storeOutput(p->outputIntegers, index, value);
}

void znSetDlgFloatOutputParameter(int index, float value)
{
    if (PluginDialogParameters* p = block())
        storeOutput(p->outputFloats, index, value);
}

void znGetVersionOfCerebrixZn(int* major, int* minor, int* build)
{
    if (major)
        *major = 1;
    if (minor)
        *minor = 10;
    if (build)
        *build = 4;
}

int znGetCerebrixZnPath(char* buffer, int capacity)
{
    return copyPath(g_context ? g_context->programPath() : QString(), buffer, capacity);
}

int znGetPluginsPath(char* buffer, int capacity)
{
    return copyPath(g_context ? g_context->pluginsPath() : QString(), buffer, capacity);
}

int znGetNumberOfDocsInWorkspace(void)
{
    return g_context ? g_context->windowCount() : 0;
}

int znGetIDOfCurrentDocument(void)
{
    return g_context ? g_context->activeWindowIndex() : -1;
}

int znGetDocumentType(int index)
{
    if (!g_context || index < 0 || index >= g_context->windowCount())
        return PluginDocumentType::None;
    return g_context->documentType(index);
}

const char* znGetDocumentTypeName(int index)
{
    switch (znGetDocumentType(index)) {
    case PluginDocumentType::FMR:
        return "FMR";
    case PluginDocumentType::DMR:
        return "DMR";
    case PluginDocumentType::VMR:
        return "VMR";
    case PluginDocumentType::SRF:
        return "SRF";
    default:
        return "";
    }
}

void znSetAsCurrentDocument(int index)
{
    if (g_context && index >= 0 && index < g_context->windowCount())
        g_context->activateWindow(index);
}

void znShowLogTab(void)
{
    showLogTab();
    processPendingEvents();
}

void znLogText(const char* text)
{
    appendLogLine(QString::fromLatin1(text ? text : ""));
    processPendingEvents();
}

void znMessageBox(const char* text)
{
    showTitledMessageBox(MessageKind::Info, kPluginTitle, latin1(text));
}

int znYesNoMessageBox(const char* text)
{
    return showTitledMessageBox(MessageKind::Question, kPluginTitle, latin1(text)) == 1 ? 1 : 0;
}

int znGetIntegerInput(const char* label, int value, int minValue, int maxValue)
{
    const std::optional<int> v = askIntegerInput(kPluginTitle, latin1(label), value, minValue, maxValue);
    return v ? *v : minValue - 1;
}

float znGetFloatInput(const char* label, float value, float minValue, float maxValue)
{
    const std::optional<double> v = askNumberInput(kPluginTitle, latin1(label), value, minValue, maxValue, 3);
    return v ? float(*v) : minValue - 1.0f;
}

int znGetTextInput(const char* label, const char* defaultText, char* buffer, int capacity)
{
    const std::optional<QString> v = askTextInput(kPluginTitle, latin1(label), latin1(defaultText));
    copyTextToPluginBuffer(v ? v->toLatin1() : QByteArray(), buffer, capacity, true);
    return v ? 1 : 0;
}

int znGetOpenFileName(const char* caption, const char* startPath, const char* filter, char* buffer, int capacity)
{
    const QString chosen = chooseOpenFileName(nullptr, latin1(caption), fileDialogStart(startPath), latin1(filter));
    if (chosen.isEmpty() || !copyTextToPluginBuffer(chosen.toLocal8Bit(), buffer, capacity, false)) {
        copyTextToPluginBuffer(QByteArray(), buffer, capacity, true);
        return 0;
    }
    QDir::setCurrent(selectPath(chosen)); // outputs named relative to it land beside the input
    return 1;
}

int znGetSaveFileName(const char* caption, const char* startPath, const char* filter, char* buffer, int capacity)
{
    const QString chosen = chooseSaveFileName(nullptr, latin1(caption), fileDialogStart(startPath), latin1(filter));
    if (chosen.isEmpty() || !copyTextToPluginBuffer(chosen.toLocal8Bit(), buffer, capacity, false)) {
        copyTextToPluginBuffer(QByteArray(), buffer, capacity, true);
        return 0;
    }
    return 1;
}

void znShowBusyCursor(void)
{
    showBusyCursor();
    processPendingEvents();
}

void znStopBusyCursor(void)
{
    hideBusyCursor();
    processPendingEvents();
}

void znUpdateActiveWindow(void)
{
    if (g_context && g_context->redrawActiveWindow())
        processPendingEvents();
}

void znLaunchICADialog(void)
{
    processPendingEvents();
    if (g_context)
        g_context->launchICADialog();
}

} // extern "C"

const CxznHostFunctions& hostFunctionTable()
{
    static const CxznHostFunctions table = {
        CXZN_PLUGIN_ABI_VERSION,
        int32_t(sizeof(CxznHostFunctions)),
        znGetDlgStringParameter,
        znGetDlgIntegerParameter,
        znGetDlgFloatParameter,
        znSetDlgStringOutputParameter,
        znSetDlgIntegerOutputParameter,
        znSetDlgFloatOutputParameter,
        znGetVersionOfCerebrixZn,
        znGetCerebrixZnPath,
        znGetPluginsPath,
        znGetNumberOfDocsInWorkspace,
        znGetIDOfCurrentDocument,
        znGetDocumentType,
        znGetDocumentTypeName,
        znSetAsCurrentDocument,
        znShowLogTab,
        znLogText,
        znMessageBox,
        znYesNoMessageBox,
        znGetIntegerInput,
        znGetFloatInput,
        znGetTextInput,
        znGetOpenFileName,
        znGetSaveFileName,
        znShowBusyCursor,
        znStopBusyCursor,
        znUpdateActiveWindow,
        znLaunchICADialog,
        znGetHeaderOfCurrentFMR,
        znSetHeaderOfCurrentFMR,
        znGetSTCDataOfCurrentFMR,
        znSaveFMR,
        znSaveFMRAndSTC,
        znGetScannerPositionHeaderOfCurrentFMR,
        znSetScannerPositionHeaderOfCurrentFMR,
        znGetHeaderOfCurrentDMR,
        znSetHeaderOfCurrentDMR,
        znGetDWIDataOfCurrentDMR,
        znConvertDWIFormatOfCurrentDMR,
        znSaveDMR,
        znSaveDMRAndDWI,
        znGetCurrentVMR,
        znGetMainHeaderOfCurrentVMR,
        znSetMainHeaderOfCurrentVMR,
        znGetScannerPositionHeaderOfCurrentVMR,
        znSetScannerPositionHeaderOfCurrentVMR,
        znGetPastTransformationsHeaderOfCurrentVMR,
        znSetPastTransformationsHeaderOfCurrentVMR,
        znReframeCurrentVMR,
        znGetCrossPositionOfCurrentVMR,
        znLoadMaskToCurrentVMR,
        znGetMaskOfCurrentVMR,
        znCalculateIAMatrix,
        znGetNRVMPsOfCurrentVMR,
        znGetNRVMPOfCurrentVMR,
        znSetNRVMPParametersOfCurrentVMR,
        znLoadNRVMPsToCurrentVMR,
        znSaveNRVMPsOfCurrentVMR,
        znCreateNRVMPsForCurrentVMR,
        znDeleteNRVMPsOfCurrentVMR,
        znSetNRVMPsParamsDisplayRange,
        znGetARVMPsOfCurrentVMR,
        znGetARVMPOfCurrentVMR,
        znSetARVMPParametersOfCurrentVMR,
        znLoadARVMPsToCurrentVMR,
        znSaveARVMPsOfCurrentVMR,
        znCreateARVMPsForCurrentVMR,
        znDeleteARVMPsOfCurrentVMR,
        znLinkVTCToCurrentVMR,
        znGetVTCOfCurrentVMR,
        znSetVTCParametersOfCurrentVMR,
        znCreateVTCForCurrentVMR,
        znSaveVTCOfCurrentVMR,
        znClearMultiVTCAnalysis,
        znAddVTCRefForMultiVTCAnalysis,
        znGetVoxelTimeCourseOfVTC,
        znGetVoxelTimeCourseOfVTCs,
        znGetVoxelCoordsTimeCourseOfVTC,
        znGetVoxelCoordsTimeCourseOfVTCs,
        znGetGLMOfCurrentVMR,
        znGetScene,
        znGetCurrentSRF,
        znReleaseSRFAccess,
        znSaveCurrentSRF,
        znSetCurrentSRF,
        znGetSMPsOfCurrentSRF,
        znGetSMPOfCurrentSRF,
        znSetSMPParametersOfCurrentSRF,
        znLoadSMPsToCurrentSRF,
        znSaveSMPsOfCurrentSRF,
        znCreateSMPForCurrentSRF,
        znDeleteSMPsOfCurrentSRF,
        znOverlaySMPsOnSRF,
        znLinkMTCToCurrentSRF,
        znGetMTCOfCurrentSRF,
        znSetMTCParametersOfCurrentSRF,
        znCreateMTCForCurrentSRF,
        znSaveMTCOfCurrentSRF,
        znClearMultiMTCRefsOfCurrentSRF,
        znAddMultiMTCRefToCurrentSRF,
        znGetVertexTimeCourseOfMTC,
        znGetVertexTimeCourseOfAllMTCs,
        znGetSSMOfCurrentSRF,
        znLoadSSMToCurrentSRF,
        znSaveSSMOfCurrentSRF,
        znCreateSSMForCurrentSRF,
        znDeleteSSMOfCurrentSRF,
        znClearProtocol,
        znLoadProtocol,
        znSaveProtocol,
        znGetProtocol,
        znSetProtocol,
        znGetProtocolCondition,
        znAddProtocolCondition,
        znAddProtocolConditionInterval,
        znClearDesignMatrix,
        znAddPredictor,
        znSetPredictorValuesFromCondition,
        znSetPredictorValuesFromConditionName,
        znApplyTwoGammaHRFToPredictor,
        znApplyTwoGammaHRFToPredictorWithName,
        znApplyBoyntonHRFToPredictor,
        znApplyBoyntonHRFToPredictorWithName,
        znGetPredictor,
        znGetPredictorByName,
        znLoadSingleStudyGLMDesignMatrix,
        znSaveSingleStudyGLMDesignMatrix,
        znGetVOIs,
        znGetVOI,
        znGetPOIs,
        znGetPOI,
    };
    return table;
}
