#include "pluginhost/plugin_loader.h"

#include "foundation/feedback.h"
#include "pluginhost/cxzn_plugin_abi.h"
#include "pluginhost/host_functions.h"

#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <vector>

namespace {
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

// Opens the exact library file; null with `reason` otherwise. Never unloaded.
QLibrary* openPluginLibrary(const QString& key, QString& reason)
{
    const QString file = pluginLibraryFile(key);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile() || info.isSymLink()) {
        reason = QStringLiteral("no library file \"%1\"").arg(file);
        return nullptr;
    }
    std::unique_ptr<QLibrary>& library = loadedLibraries()[info.absoluteFilePath()];
    if (!library)
        library = std::make_unique<QLibrary>(info.absoluteFilePath());
    if (!library->isLoaded() && !library->load()) {
        reason = library->errorString();
        return nullptr;
    }
    return library.get();
}

// Copies a returned text through a buffer of the agreed size.
QString pluginText(QLibrary& library, const char* entry, int capacity, bool& found)
{
    auto fn = reinterpret_cast<CxznPluginTextFn>(library.resolve(entry));
    found = fn != nullptr;
    if (!fn)
        return {};
    const char* text = fn();
    if (!text)
        return {};
    const QByteArray bytes(text, qsizetype(qstrnlen(text, size_t(capacity - 1))));
    return QString::fromLatin1(bytes);
}
} // namespace

QString pluginLibraryFile(const QString& key)
{
    return key + QLatin1String(".so");
}

bool readPluginTexts(const QString& key, PluginTexts& texts)
{
    texts = PluginTexts();
    QString reason;
    QLibrary* library = openPluginLibrary(key, reason);
    if (!library)
        return false;
    texts.opened = true;
    bool found = false;
    texts.name = pluginText(*library, "getPluginName", 512, texts.hasName);
    texts.description = pluginText(*library, "getPluginDescription", 4096, texts.hasDescription);
    texts.author = pluginText(*library, "getAuthor", 512, texts.hasAuthor);
    texts.helpFile = pluginText(*library, "getHelpFile", 1024, texts.hasHelpFile);
    texts.componentRegistration = pluginText(*library, "getRegistrationOfGenericComponentLoader", 1024, found);
    return true;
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
    setHost(&hostFunctionTable());
    auto* plugin = static_cast<CXZNPluginInterface*>(create());
    if (!plugin) {
        reason = QStringLiteral("createPlugin made no plug-in object");
        return false;
    }
    // The object stays alive, as the library stays loaded.
    pluginObjects().emplace_back(plugin);
    ++g_runDepth;
    plugin->execute();
    --g_runDepth;
    // Names written into the host's buffers reach the documents.
    takeBackPluginMapNames();
    takeBackPluginSurfaceMapNames();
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
