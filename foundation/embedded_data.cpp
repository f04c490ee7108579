#include "foundation/embedded_data.h"

#include <QResource>

#include <map>

// Outside any namespace, as the resource macro requires.
static void initEmbeddedDataResource()
{
    Q_INIT_RESOURCE(embedded_data);
}

namespace {

// The table of blocks, in look-up order.
const char* const kEmbeddedNames[] = {"ProgressAnimationHeadStrip.gif"};

// Links the resource object out of the static library and registers it.
void registerEmbeddedData()
{
    static const bool registered = [] {
        initEmbeddedDataResource();
        return true;
    }();
    (void)registered;
}

}  // namespace

const QByteArray& qembed_findData(const QString& name)
{
    // A node-based map: the references handed out stay valid as it grows.
    static std::map<QString, QByteArray> cache;
    static const QByteArray empty;
    const auto cached = cache.find(name);
    if (cached != cache.end())
        return cached->second;
    for (const char* entry : kEmbeddedNames) {
        if (name != QLatin1String(entry))
            continue;
        registerEmbeddedData();
        const QResource resource(QStringLiteral(":/embedded/") + name);
        if (!resource.isValid())
            return empty;
        // Stored uncompressed, so the bytes can be wrapped without a copy.
        const QByteArray bytes =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                : resource.uncompressedData();
        return cache.emplace(name, bytes).first->second;
    }
    return empty;
}
