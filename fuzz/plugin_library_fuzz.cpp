// Plug-in libraries from a folder: the bytes as a library in a plug-ins
// folder that also holds an empty library, a pipe, a folder and a link named
// like libraries. The catalog is rebuilt as when the Plugins menu opens, and
// a launch by key is tried: the program must survive every library (the
// probing child may crash), leave out each broken one with a reason, list
// only regular files, and keep the texts it reads within their sizes.
// Libraries are never loaded into this process: a library that passed the
// probe runs its own (mutated) code when launched, which is its affair.

#include "fuzz/fuzz_support.h"
#include "pluginhost/plugin_discovery.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The plug-ins folder beside the input, with its fixed hostile entries.
QString pluginsFolder(const FuzzInput& input)
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = QFileInfo(input.path()).absolutePath() + QStringLiteral("/Plugins");
    if (!QDir().mkpath(folder + QStringLiteral("/Folder.so")))
        fuzzFinding("the plug-ins folder could not be made", folder);
    QFile empty(folder + QStringLiteral("/Empty.so"));
    const QByteArray pipe = QFile::encodeName(folder + QStringLiteral("/Pipe.so"));
    const QByteArray link = QFile::encodeName(folder + QStringLiteral("/Zero.so"));
    if (!empty.open(QIODevice::WriteOnly) || ::mkfifo(pipe.constData(), 0600) != 0 ||
        ::symlink("/dev/zero", link.constData()) != 0)
        fuzzFinding("a hostile entry could not be made", folder);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Started as the probing child of an input: probe and end, before libFuzzer starts.
    if (const int probed = runPluginProbeIfAsked(*argc, *argv); probed >= 0)
        std::_Exit(probed);
    setPluginProbeTimeout(3000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".so");
    const QString folder = pluginsFolder(input);
    const QString library = folder + QStringLiteral("/Library.so");
    QFile::remove(library);
    QFile file(library);
    if (!file.open(QIODevice::WriteOnly) || file.write(input.bytes()) != input.bytes().size())
        fuzzFinding("the library could not be written", library);
    file.close();
    clearPluginProbeCache(); // a new input in the same file

    PluginCatalog catalog;
    rebuildPluginCatalog(folder, catalog);
    const QStringList listed = pluginLibrariesInFolder(folder);
    input.require(listed == QStringList({folder + QStringLiteral("/Empty.so"), library}),
                  "only the regular library files are listed");
    input.require(!catalog.refused.value(folder + QStringLiteral("/Empty.so")).isEmpty(),
                  "the empty library is left out with a reason");
    const QString key = folder + QStringLiteral("/Library");
    if (catalog.refused.contains(library)) {
        input.requireReason(false, catalog.refused.value(library), "rebuildPluginCatalog");
        input.require(!catalog.keys.contains(key), "a library left out has no entry");
        // A launch by key (as the ICA options dialog does) is refused with a reason, before any load.
        QString reason;
        input.requireReason(launchPlugin(key, reason), reason, "launchPlugin");
    } else {
        input.require(catalog.names.value(key).size() < 512 && catalog.descriptions.value(key).size() < 4096 &&
                          catalog.authors.value(key).size() < 512 && catalog.helpFiles.value(key).size() < 1024 &&
                          catalog.componentRegistrations.value(key).size() < 1024,
                      "the texts stay within their buffers");
        input.require(catalog.keys.contains(key) == !catalog.names.value(key).isEmpty(),
                      "a library with a name has an entry");
    }
    return 0;
}
