/*
 * Connects a plug-in to the function table its host supplies. cxznPluginSetHost keeps the table's
 * address, InitZNAccess copies the entries into the named pointers, and startPluginRun does that
 * binding, looks for gaps and compares versions before a run may go on. The pointers stay null
 * until the first binding.
 */
#include "plugins/sdk/cxzn_plugin_sdk.h"

#include <cstddef>
#include <cstdio>

namespace {
// Borrowed: only the address is kept, so the table must outlive each later InitZNAccess call.
const CxznHostFunctions* g_host = nullptr;
} // namespace

extern "C" {
#define CXZN_SDK_DEFINE(name, type) type name = nullptr;
CXZN_SDK_HOST_FUNCTIONS(CXZN_SDK_DEFINE)
#undef CXZN_SDK_DEFINE

int cxznPluginAbiVersion(void)
{
    return CXZN_PLUGIN_ABI_VERSION;
}

void cxznPluginSetHost(const CxznHostFunctions* table)
{
    g_host = table;
}
}

bool InitZNAccess()
{
    // Each call assigns all the pointers anew, so a null table or a different ABI version also
    // clears those bound earlier. With 8-byte pointers, an entry at offset 40 is bound only if the
    // host's size is at least 48.
    const bool usable = g_host && g_host->version == CXZN_PLUGIN_ABI_VERSION;
    // A pointer lies inside the host's table only when the host's size covers it.
#define CXZN_SDK_BIND(name, type)                                                                          \
    name = usable && offsetof(CxznHostFunctions, name) + sizeof(type) <= size_t(g_host->size) ? g_host->name \
                                                                                             : nullptr;
    CXZN_SDK_HOST_FUNCTIONS(CXZN_SDK_BIND)
#undef CXZN_SDK_BIND
    return znGetVersionOfCerebrixZn != nullptr;
}

const char* firstUnboundHostFunction()
{
#define CXZN_SDK_CHECK(name, type) \
    if (!name)                     \
        return #name;
    CXZN_SDK_HOST_FUNCTIONS(CXZN_SDK_CHECK)
#undef CXZN_SDK_CHECK
    return nullptr;
}

bool checkVersionGreaterEqualVersion(int major, int minor, int build, int requiredMajor, int requiredMinor,
                                     int requiredBuild)
{
    // The first differing part decides: 3.0.0 passes a required 2.8.5 although 0 is less than 8.
    if (major != requiredMajor)
        return major > requiredMajor;
    if (minor != requiredMinor)
        return minor > requiredMinor;
    return build >= requiredBuild;
}

bool startPluginRun(int minMajor, int minMinor, int minBuild, const char* refusalText)
{
    if (!InitZNAccess())
        return false;
    if (const char* missing = firstUnboundHostFunction()) {
        // The message box function may itself be the missing one; then the run is refused
        // silently.
        if (znMessageBox) {
            char text[256];
            std::snprintf(text, sizeof text, "Can not execute this plugin - the host function %s is missing.", missing);
            znMessageBox(text);
        }
        return false;
    }
    int major = 0, minor = 0, build = 0;
    znGetVersionOfCerebrixZn(&major, &minor, &build);
    if (!checkVersionGreaterEqualVersion(major, minor, build, minMajor, minMinor, minBuild)) {
        // No null test is needed here, since the check above has found every pointer bound.
        znMessageBox(refusalText);
        return false;
    }
    return true;
}
