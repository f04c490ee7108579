// A small plug-in for the host tests; the build makes variants of it.
#include "pluginhost/cxzn_plugin_abi.h"
#ifndef TEST_OLD_ABI
#include "plugins/sdk/cxzn_plugin_sdk.h"
#endif

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#ifdef TEST_HANG_ON_LOAD
#include <unistd.h>
#endif

#ifndef TEST_PLUGIN_NAME
// Builds a loadable library whose one plug-in class calls a range of host functions and stores
// their results in numbered output parameters, where a test can read them. createPlugin hands out
// the object as a void pointer, execute does the work, and the remaining exports return fixed text
// or values. Compile-time macros select a failure while loading, an exception during the run, a
// missing createPlugin or an older ABI built without the SDK header.
#define TEST_PLUGIN_NAME "Test Plugin"
#endif
#ifndef TEST_MIN_VERSION
#define TEST_MIN_VERSION 1, 10, 4
#endif
#ifndef TEST_REFUSAL
#define TEST_REFUSAL "Can not execute this plugin - CerebrixZn version 1.10.4 or higher required."
#endif

#ifdef TEST_UNRESOLVED
extern "C" int cxznTestSymbolNobodyDefines(void);
#endif

namespace {
// Goes up with each construction and never down, so a second createPlugin call in the same loaded
// library makes output 0 report 2.
int g_objects = 0;

// Variants that go wrong while the library loads.
#if defined(TEST_ABORT_ON_LOAD)
const int g_loading = (std::abort(), 0);
#elif defined(TEST_HANG_ON_LOAD)
const int g_loading = (pause(), 0);
#elif defined(TEST_UNRESOLVED)
// The call sits in an initialiser, so even lazy binding has to resolve the symbol during loading
// and not at some later call.
const int g_loading = cxznTestSymbolNobodyDefines();
#endif

class TestPlugin : public CXZNPluginInterface
{
public:
    TestPlugin() { ++g_objects; }
    int execute() override
    {
#ifdef TEST_OLD_ABI
        return 0;
#else
        // The version macro expands to three arguments, so a variant must define it with its
        // commas. A false result ends the run before any output is set.
        if (!startPluginRun(TEST_MIN_VERSION, TEST_REFUSAL))
            return 0;
#if defined(TEST_THROW_STD)
        znLogText("about to throw");
        throw std::runtime_error("no volume to work on");
#elif defined(TEST_THROW_VALUE)
        // An int does not derive from std::exception, so only a handler for int or a catch-all
        // stops it.
        throw 7;
#endif
        znSetDlgIntegerOutputParameter(0, g_objects);
        znSetDlgIntegerOutputParameter(1, znGetDlgIntegerParameter(0) + 1);
        znSetDlgIntegerOutputParameter(2, znGetDocumentType(0));
        znSetDlgIntegerOutputParameter(3, znGetIDOfCurrentDocument());
        znSetDlgIntegerOutputParameter(4, znGetNumberOfDocsInWorkspace());
        znSetDlgFloatOutputParameter(0, znGetDlgFloatParameter(0) * 2.0f);
        char small[8];
        znSetDlgIntegerOutputParameter(5, znGetDlgStringParameter(0, small, sizeof small));
        znSetDlgStringOutputParameter(0, small);
        char path[4096];
        znSetDlgIntegerOutputParameter(6, znGetPluginsPath(path, sizeof path));
        znSetDlgStringOutputParameter(1, path);
        char tiny[4];
        znSetDlgIntegerOutputParameter(7, znGetCerebrixZnPath(tiny, sizeof tiny));
        znSetDlgStringOutputParameter(2, tiny);
        znSetDlgStringOutputParameter(3, znGetDocumentTypeName(0));
        znSetAsCurrentDocument(1);
        znLogText("test plugin ran");
        // Reframing is opt-in: unless integer input 1 is positive, outputs 8 to 12 stay unset.
        if (znGetDlgIntegerParameter(1) > 0) {
            znSetDlgIntegerOutputParameter(8, znReframeCurrentVMR(znGetDlgIntegerParameter(1), znGetDlgIntegerParameter(2),
                                                                  znGetDlgIntegerParameter(3)));
            PluginVmrMainHeader header;
            znGetMainHeaderOfCurrentVMR(&header);
            znSetDlgIntegerOutputParameter(9, header.OffsetZ);
            znSetDlgIntegerOutputParameter(10, header.FramingCube);
            int x = 0, y = 0, z = 0;
            const unsigned char* voxels = znGetCurrentVMR(&x, &y, &z);
            znSetDlgIntegerOutputParameter(11, z);
            // x runs fastest, so this is the first voxel of the middle row in the middle slice:
            // for 4 x 4 x 4, (2 * 4 + 2) * 4 = 40. -1 marks a null pointer, as no unsigned char
            // can hold it.
            znSetDlgIntegerOutputParameter(12, voxels ? voxels[(size_t(z / 2) * size_t(y) + size_t(y / 2)) * size_t(x)] : -1);
        }
        return 1;
#endif
    }
    bool isAvailable() const override { return true; }
};
} // namespace

extern "C" {
#ifndef TEST_NO_CREATE
CXZN_PLUGIN_EXPORT void* createPlugin(void)
{
    // The cast to the base must come before the conversion to void*, because the receiver can only
    // cast back to the exact pointer type that went in. The object is not freed here.
    return static_cast<CXZNPluginInterface*>(new TestPlugin);
}
#endif
CXZN_PLUGIN_EXPORT const char* getPluginName(void)
{
    return TEST_PLUGIN_NAME;
}
CXZN_PLUGIN_EXPORT const char* getPluginDescription(void)
{
    return "Checks the host. See <a href=\"help.html\">help</a> and <a href=\"more.html\">more</a>.";
}
CXZN_PLUGIN_EXPORT const char* getAuthor(void)
{
    return "<i>Test Author</i>";
}
CXZN_PLUGIN_EXPORT const char* getHelpFile(void)
{
    return "help.html";
}
#ifdef TEST_REGISTRATION
CXZN_PLUGIN_EXPORT const char* getRegistrationOfGenericComponentLoader(void)
{
    return TEST_REGISTRATION;
}
#endif
#ifdef TEST_OLD_ABI
CXZN_PLUGIN_EXPORT int cxznPluginAbiVersion(void)
{
    return 1;
}
CXZN_PLUGIN_EXPORT void cxznPluginSetHost(const void*) {}
#endif
}
