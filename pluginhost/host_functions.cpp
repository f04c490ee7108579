#include "pluginhost/host_functions.h"

#include "foundation/feedback.h"
#include "pluginhost/plugin_host_context.h"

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
        return -1;
    return g_context->documentType(index);
}

const char* znGetDocumentTypeName(int index)
{
    switch (znGetDocumentType(index)) {
    case 1:
        return "FMR";
    case 2:
        return "DMR";
    case 3:
        return "VMR";
    case 4:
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
    showInfoMessageBox(QString::fromLatin1(text ? text : ""));
}

int znYesNoMessageBox(const char* text)
{
    return showYesNoMessageBox(QString::fromLatin1(text ? text : "")) ? 1 : 0;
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
        znGetCurrentVMR,
        znGetMainHeaderOfCurrentVMR,
        znSetMainHeaderOfCurrentVMR,
        znGetPastTransformationsHeaderOfCurrentVMR,
        znSetPastTransformationsHeaderOfCurrentVMR,
        znReframeCurrentVMR,
        znGetCrossPositionOfCurrentVMR,
        znLoadMaskToCurrentVMR,
        znGetMaskOfCurrentVMR,
    };
    return table;
}
