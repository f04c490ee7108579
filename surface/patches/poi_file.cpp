/*
 * Reads and writes the patches of a mesh as keyword text. Loading goes from the file's bytes
 * through parsePoiText into a PoiFileRecord, from there into a store built aside, and then into
 * the mesh, either over the existing store when appending or through replacePatches. Saving turns
 * the store into text with poiFileText and hands the bytes to saveBytesSafely. The parser and the
 * writer share one field order and must be changed together. Messages are shown by the load and
 * save functions, while the parser just reports a result and a reason.
 */
#include "surface/patches/poi_file.h"

#include "foundation/feedback.h"
#include "foundation/keyword_text.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/surface_scene.h"

#include <QFileInfo>

namespace {

// 1 GiB, passed to readRegularFile as the size limit, since the whole file is held in memory and
// then converted to a QString.
constexpr qint64 kMaxPoiFileSize = qint64(1) << 30;

QString openFailure(const QString& fileName)
{
    return QStringLiteral("WARNING: Can not open Patch-Of-Interest (.POI) file: %1").arg(fileName);
}

// Reads a count or index token; false when the file ended or it is no number.
bool readInt(KeywordText& t, std::int32_t& out)
{
    return t.strictInteger(out);
}

}  // namespace

// Reads strictly in sequence: keywords are stepped over without comparing their spelling, so the
// position of a value decides its meaning. out is assigned on Ok alone, and why is set for Damaged
// alone.
PoiParseResult parsePoiText(const QString& text, PoiFileRecord& out, QString& why, int meshVertices)
{
    KeywordText t(text);
    PoiFileRecord rec;
    auto damaged = [&](const QString& what) {
        why = what;
        return PoiParseResult::Damaged;
    };
    QString token;
    if (!t.word() || !t.word(token))
        return damaged(QStringLiteral("the file ends before its version"));
    bool numeric = false;
    const long long version = token.toLongLong(&numeric);
    // A version that is no number, or is negative, counts as version 0, the oldest layout.
    rec.version = numeric && version >= 0 ? int(std::min<long long>(version, 1000)) : 0;
    if (numeric && version > 2)
        return PoiParseResult::UnknownVersion;
    if (!t.word() || !t.quoted(rec.fromMeshFile))
        return damaged(QStringLiteral("the file ends before the mesh file name"));
    std::int32_t vertices = 0, count = 0;
    if (!t.word() || !readInt(t, vertices) || vertices < 0)
        return damaged(QStringLiteral("no vertex count of the mesh"));
    rec.nrOfMeshVertices = vertices;
    // A negative meshVertices switches this test off. It comes before the patches, so a file for
    // another mesh is not reported as damaged because of its vertex indices.
    if (meshVertices >= 0 && vertices != meshVertices)
        return PoiParseResult::OtherMesh;
    if (!t.word() || !readInt(t, count) || count < 0)
        return damaged(QStringLiteral("no number of POIs"));
    if (count > 100000)
        return damaged(QStringLiteral("%1 POIs").arg(count));
    // Patches are added as they are read: the count alone allocates nothing.
    for (std::int32_t i = 0; i < count; ++i) {
        PoiFileRecord::Patch& p = rec.patches.emplace_back();
        const QString where = QStringLiteral("POI %1").arg(i + 1);
        if (!t.word())
            return damaged(where + QStringLiteral(" is missing"));
        // Version 2 has a quoted name and a quoted info file. Older versions have just a name,
        // which takes the rest of the line and so may hold spaces.
        if (rec.version == 2) {
            if (!t.quoted(p.name) || !t.quoted(p.infoTextFile))
                return damaged(where + QStringLiteral(": no name or info file"));
        } else {
            if (!t.restOfLine(p.name))
                return damaged(where + QStringLiteral(": no name"));
            p.name = p.name.trimmed();
            p.name.chop(1);
        }
        std::int32_t r = 0, g = 0, b = 0;
        if (!t.word() || !readInt(t, r) || !readInt(t, g) || !readInt(t, b))
            return damaged(where + QStringLiteral(": no colour"));
        // The low byte is kept: 300 becomes 44.
        p.r = std::uint8_t(r & 0xff), p.g = std::uint8_t(g & 0xff), p.b = std::uint8_t(b & 0xff);
        if (rec.version == 2 && (!t.word() || !readInt(t, p.labelVertex)))
            return damaged(where + QStringLiteral(": no label vertex"));
        std::int32_t n = 0;
        if (!t.word() || !readInt(t, n) || n < 0)
            return damaged(where + QStringLiteral(": no vertex count"));
        // Every index takes at least two characters.
        if (qsizetype(n) > t.remaining() / 2 + 1)
            return damaged(where + QStringLiteral(": %1 vertices, more than the file holds").arg(n));
        for (std::int32_t k = 0; k < n; ++k) {
            std::int32_t v = 0;
            if (!readInt(t, v))
                return damaged(where + QStringLiteral(": the file ends in its vertex list"));
            // Each index is checked against the file's own vertex count, which equals the mesh's
            // when the caller passed one. Code that later indexes the mesh's arrays with these
            // vertices relies on it.
            if (v < 0 || v >= vertices)
                return damaged(where + QStringLiteral(": vertex %1 is not on the mesh").arg(v));
            p.vertices.push_back(v);
        }
        // Version 1 stores no label vertex, so the first vertex stands in, or -1 for an empty
        // patch. The test below has no lower bound, so negative values such as this -1 pass.
        if (rec.version == 1)
            p.labelVertex = n > 0 ? p.vertices.front() : -1;
        if (p.labelVertex >= vertices)
            return damaged(where + QStringLiteral(": label vertex %1 is not on the mesh").arg(p.labelVertex));
    }
    // The MTC list; a file without one lists none.
    std::int32_t mtcs = 0;
    if (t.word() && readInt(t, mtcs) && mtcs > 0) {
        if (mtcs > 100000)
            return damaged(QStringLiteral("%1 MTC files").arg(mtcs));
        // White space first, then one path a line.
        QString line;
        // Empty lines are dropped until the first path is found, which also disposes of the rest
        // of the count's own line. Later empty lines are kept and counted. If the text ends early,
        // the lines found so far are accepted.
        while (rec.mtcLines.size() < mtcs && t.restOfLine(line))
            if (!line.isEmpty() || !rec.mtcLines.isEmpty())
                rec.mtcLines.append(line);
    }
    out = std::move(rec);
    return PoiParseResult::Ok;
}

// Writes the version 2 layout in the order parsePoiText expects. Names go between quotes without
// escaping, which is why savePOIFile turns down names with a double quote first. value(i) gives an
// empty string where a name list is shorter than the patch count.
QByteArray poiFileText(const MeshPatchesOfInterest& store, const QString& meshFileName, int nrOfMeshVertices)
{
    QString s;
    s += QStringLiteral("\nFileVersion:      2\n\n");
    s += QStringLiteral("FromMeshFile:     \"%1\"\n\n").arg(meshFileName);
    s += QStringLiteral("NrOfMeshVertices: %1\n\n\n").arg(nrOfMeshVertices);
    s += QStringLiteral("NrOfPOIs:         %1\n\n").arg(store.m_NrOfPOIs);
    for (int i = 0; i < store.m_NrOfPOIs; ++i) {
        const std::size_t k = std::size_t(i);
        s += QStringLiteral("NameOfPOI:        \"%1\"\n").arg(store.m_POINames.value(i));
        s += QStringLiteral("InfoTextFile:     \"%1\"\n").arg(store.m_InfoTextFiles.value(i));
        s += QStringLiteral("ColorOfPOI:       %1 %2 %3\n").arg(store.m_ColorR[k]).arg(store.m_ColorG[k]).arg(store.m_ColorB[k]);
        s += QStringLiteral("LabelVertex:      %1\n").arg(store.m_LabelVertices[k]);
        // The reader takes exactly this many indices, so m_NrOfVertices[k] must agree with the
        // length of the list written after it.
        s += QStringLiteral("NrOfVertices:     %1\n").arg(store.m_NrOfVertices[k]);
        for (const std::int32_t v : store.verticesOf(i))
            s += QString::number(v) + QLatin1Char('\n');
        s += QLatin1Char('\n');
    }
    s += QStringLiteral("\nNrOfPOIMTCs: %1\n").arg(store.m_NrOfPOIMTCs);
    for (int i = 0; i < store.m_NrOfPOIMTCs && i < store.m_POIMTCFiles.size(); ++i)
        s += store.m_POIMTCFiles[i] + QLatin1Char('\n');
    return s.toUtf8();
}

bool savePOIFile(SurfaceMesh& mesh, const QString& fileName)
{
    MeshPatchesOfInterest* store = patchesOf(mesh);
    if (fileName.isEmpty() || !store)
        return false;
    for (int i = 0; i < store->m_NrOfPOIs; ++i) {
        if (store->m_POINames.value(i).contains(QLatin1Char('"')) ||
            store->m_InfoTextFiles.value(i).contains(QLatin1Char('"'))) {
            showWarningMessageBox(QStringLiteral("ERROR: The name of POI %1 holds a double quote (\"), which a POI "
                                                 "file can not keep.")
                                      .arg(i + 1));
            return false;
        }
    }
    QString why;
    // Only the file name of the mesh is stored, without its folder.
    if (!saveBytesSafely(fileName, poiFileText(*store, QFileInfo(mesh.fileName).fileName(), mesh.nrOfVertices), why)) {
        showWarningMessageBox(openFailure(fileName) + QStringLiteral("\n\n") + why);
        return false;
    }
    store->m_POIFileName = fileName;
    return true;
}

// Everything that can refuse the file comes before the mesh's store is touched.
bool loadPOIFile(SurfaceMesh& mesh, const QString& fileName, bool append)
{
    if (!mesh.holdsMesh())
        return false;
    QByteArray bytes;
    QString why;
    if (!readRegularFile(fileName, bytes, why, kMaxPoiFileSize)) {
        showWarningMessageBox(openFailure(fileName));
        return false;
    }
    PoiFileRecord rec;
    switch (parsePoiText(QString::fromUtf8(bytes), rec, why, mesh.nrOfVertices)) {
    case PoiParseResult::OtherMesh:
        showWarningMessageBox(QStringLiteral("ERROR: POI file does not match number of vertices of current mesh."));
        return false;
    case PoiParseResult::UnknownVersion:
        showWarningMessageBox(QStringLiteral("ERROR: Unknown POI file version."));
        return false;
    case PoiParseResult::Damaged:
        // Both texts go into one arg call, which replaces them in a single pass; with chained
        // calls a %2 inside the file name would be taken for a place marker.
        showWarningMessageBox(QStringLiteral("ERROR: The Patch-Of-Interest file \"%1\" can not be read: %2.")
                                  .arg(fileName, why));
        return false;
    case PoiParseResult::Ok:
        break;
    }
    if (rec.patches.empty()) {
        // A file without patches counts as success, but the store stays as it is, even when a
        // replacement was asked for.
        showInfoMessageBox(QStringLiteral("INFO - \"Number of POIs\" value in file equals \"0\" - empty file?"));
        return true;
    }
    MeshPatchesOfInterest* existing = patchesOf(mesh);
    // Asking to append to a missing or empty store is handled as a replacement, so the MTC list
    // and the file name are then taken from the file.
    const bool appending = append && existing && existing->m_NrOfPOIs > 0;
    const int before = appending ? existing->m_NrOfPOIs : 0;
    const int total = before + int(rec.patches.size());
    if (total > 255) {
        showInfoMessageBox(QStringLiteral("INFO: Maximum number of POIs (%1) reached").arg(255));
        return false;
    }
    if (total >= 254)
        showInfoMessageBox(QStringLiteral("INFO - Too many POIs. At present, a maximum of %1 POIs is supported.").arg(254));

    // Built aside, then swapped in whole.
    MeshPatchesOfInterest fresh = appending ? *existing : MeshPatchesOfInterest{};
    for (const PoiFileRecord::Patch& p : rec.patches) {
        // The index is taken before appendPOI adds the patch, so it names the new slot; the lines
        // below rely on appendPOI having made that slot in each list.
        const int i = fresh.m_NrOfPOIs;
        fresh.appendPOI(p.name, p.vertices);
        fresh.m_InfoTextFiles[i] = p.infoTextFile;
        fresh.m_LabelVertices[std::size_t(i)] = rec.version == 0 ? 0 : p.labelVertex;
        fresh.m_ColorR[std::size_t(i)] = p.r;
        fresh.m_ColorG[std::size_t(i)] = p.g;
        fresh.m_ColorB[std::size_t(i)] = p.b;
    }
    fresh.m_ShowPOI.resize(std::size_t(fresh.m_NrOfPOIs), 0);
    // Slots from before on are set to 0, while patches already in the store keep their setting.
    // With 3 old and 5 new patches these are slots 3 to 7.
    for (int i = before; i < fresh.m_NrOfPOIs; ++i)
        fresh.m_ShowPOI[std::size_t(i)] = 0;
    if (appending) {
        // The combined list is in no file yet, so it is marked modified. The store's file name and
        // MTC list stay, and the MTC lines of the appended file are not used.
        fresh.m_Modified = true;
    } else {
        fresh.m_POIMTCFiles.clear();
        // line is a copy, so its slashes can be converted in place. Paths that tryOpen turns down
        // are left out, and the count is taken from what remains.
        for (QString line : std::as_const(rec.mtcLines)) {
            convertWinDirSlashes2UnixSlashes(line);
            if (tryOpen(line))
                fresh.m_POIMTCFiles.append(line);
        }
        fresh.m_NrOfPOIMTCs = int(fresh.m_POIMTCFiles.size());
        fresh.m_POIFileName = fileName;
        fresh.m_Modified = false;
    }
    fresh.m_Mesh = &mesh;
    fresh.deleteStringTextureLabels();
    if (appending) {
        *existing = std::move(fresh);
        return true;
    }
    return replacePatches(mesh, std::make_unique<MeshPatchesOfInterest>(std::move(fresh)));
}

// The question comes before the move, and a mesh without a store is not asked about. On a refusal
// the patches passed in are dropped with the parameter. After a success, a pointer taken earlier
// from patchesOf must be fetched again.
bool replacePatches(SurfaceMesh& mesh, std::unique_ptr<MeshPatchesOfInterest> patches)
{
    if (patchesOf(mesh) && !mayReplace(mesh, ReplacedContent::Patches))
        return false;
    mesh.patchesOfInterest = std::move(patches);
    return true;
}
