/*
 * Loads plug-in libraries into the process and runs their plug-ins, and reads their texts through
 * a probe without loading them here. A launch checks the nesting depth, opens the library,
 * compares interface versions, hands over the host table, creates an object and executes it; a
 * failed step before execution ends the launch with a reason. Opened libraries and created objects
 * are kept in two process-wide stores, because the objects run code from the libraries.
 */
#include "pluginhost/plugin_loader.h"

#include "foundation/feedback.h"
#include "pluginhost/cxzn_plugin_abi.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_probe.h"
#include "pluginhost/plugin_run_answers.h"

#include <QFileInfo>
#include <QLibrary>

#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace {
// Number of execute() calls in progress, nested ones included: 1 inside a plug-in, 2 inside one
// launched from it. A launch that is not nested needs it to be 0.
int g_runDepth = 0;

// Libraries stay loaded and plug-in objects alive for the whole process (the
// objects' code lives in the libraries): both are kept here, one library
// object per file.
std::map<QString, std::unique_ptr<QLibrary>>& loadedLibraries()
{
    static auto* libraries = new std::map<QString, std::unique_ptr<QLibrary>>;
    return *libraries;
}

std::vector<std::unique_ptr<CXZNPluginInterface>>& pluginObjects()
{
    static auto* objects = new std::vector<std::unique_ptr<CXZNPluginInterface>>;
    return *objects;
}

// Opens the exact library file once a child process has loaded it without
// harm; null with `reason` otherwise. Never unloaded.
QLibrary* openPluginLibrary(const QString& key, QString& reason)
{
    const QString file = pluginLibraryFile(key);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile() || info.isSymLink()) {
        reason = QStringLiteral("no library file \"%1\"").arg(file);
        return nullptr;
    }
    // The absolute path is the map key, so a relative and an absolute spelling share one library
    // object. The lookup adds an empty slot, which stays empty when the probe refuses, so a later
    // launch probes again.
    std::unique_ptr<QLibrary>& library = loadedLibraries()[info.absoluteFilePath()];
    if (library && library->isLoaded())
        return library.get();
    const PluginProbe probe = probePluginLibrary(info.absoluteFilePath());
    if (!probe.loads) {
        reason = probe.reason;
        return nullptr;
    }
    if (!library)
        library = std::make_unique<QLibrary>(info.absoluteFilePath());
    if (!library->load()) {
        reason = library->errorString();
        return nullptr;
    }
    return library.get();
}

} // namespace

QString pluginLibraryFile(const QString& key)
{
    return key + QLatin1String(".so");
}

bool readPluginTexts(const QString& key, PluginTexts& texts)
{
    texts = PluginTexts();
    const QString file = pluginLibraryFile(key);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile() || info.isSymLink()) {
        texts.reason = QStringLiteral("no library file \"%1\"").arg(file);
        return false;
    }
    const PluginProbe probe = probePluginLibrary(info.absoluteFilePath());
    texts = probe.texts;
    // Must follow the assignment above, which replaces the whole structure including its reason.
    texts.reason = probe.reason;
    return probe.loads;
}

bool pluginIsRunning()
{
    return g_runDepth > 0;
}

bool launchPlugin(const QString& key, QString& reason, bool nested)
{
    if (g_runDepth > 0 && !nested) {
        reason = QStringLiteral("another plug-in is running");
        return false;
    }
    QLibrary* library = openPluginLibrary(key, reason);
    if (!library)
        return false;
    auto create = reinterpret_cast<CxznCreatePluginFn>(library->resolve("createPlugin"));
    if (!create) {
        reason = QStringLiteral("the library has no entry point createPlugin");
        return false;
    }
    auto abiVersion = reinterpret_cast<CxznPluginAbiVersionFn>(library->resolve("cxznPluginAbiVersion"));
    if (!abiVersion) {
        reason = QStringLiteral("the library does not tell its plug-in interface version");
        return false;
    }
    // The match is exact, so a newer interface is refused as well as an older one. It is checked
    // before the library receives the host table or creates an object.
    if (abiVersion() != CXZN_PLUGIN_ABI_VERSION) {
        reason = QStringLiteral("the library is built for plug-in interface %1, this program provides %2")
                     .arg(abiVersion())
                     .arg(CXZN_PLUGIN_ABI_VERSION);
        return false;
    }
    auto setHost = reinterpret_cast<CxznPluginSetHostFn>(library->resolve("cxznPluginSetHost"));
    if (!setHost) {
        reason = QStringLiteral("the library has no entry point cxznPluginSetHost");
        return false;
    }
    // Comes before create(), so the host table is already in place when the plug-in object is
    // constructed.
    setHost(&hostFunctionTable());
    auto* plugin = static_cast<CXZNPluginInterface*>(create());
    if (!plugin) {
        reason = QStringLiteral("createPlugin made no plug-in object");
        return false;
    }
    // The object stays alive, as the library stays loaded.
    pluginObjects().emplace_back(plugin);
    // For an outermost launch only: a nested one starts while the outer run is unfinished and must
    // not clear anything under it.
    if (g_runDepth == 0)
        forgetPluginRunAnswers();
    QString failure;
    {
        // The destructor lowers the count at the end of this block, also after an exception. The
        // steps below the block, the error box included, therefore run with the depth already
        // lowered.
        struct Depth
        {
            Depth() { ++g_runDepth; }
            ~Depth() { --g_runDepth; }
        } depth;
        try {
            plugin->execute();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
            // An empty failure means success further down, so an exception with an empty message
            // needs a text of its own to be reported.
            if (failure.isEmpty())
                failure = QStringLiteral("an exception without a message");
        } catch (...) {
            failure = QStringLiteral("an exception of an unknown kind");
        }
    }
    // Names written into the host's buffers reach the documents.
    takeBackPluginMapNames();
    takeBackPluginSurfaceMapNames();
    if (!failure.isEmpty())
        showWarningMessageBox(QStringLiteral("ERROR - Plugin \"%1\" stopped with an error:\n%2").arg(key, failure));
    return true;
}

bool callPlugin(const QString& key, bool nested)
{
    QString reason;
    if (launchPlugin(key, reason, nested))
        return true;
    showInfoMessageBox(QStringLiteral("ERROR - Could not launch plugin \"%1\".").arg(key) + QLatin1String("\n") + reason);
    return false;
}
