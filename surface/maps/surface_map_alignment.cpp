/*
 * Reorders the values of every map of a mesh by its subject's vertex mapping, so that the maps
 * share one vertex order. The map name gives the subject, a table loaded from the S2S file gives
 * that subject's SSM file, and the file gives the mapping. Loading, reading and keeping mappings
 * are left to a SphereToSphereMappings object, of which one can be installed for the whole
 * process.
 */
#include "surface/maps/surface_map_alignment.h"

#include "surface/maps/surface_maps_from_volume.h"

#include <QFileInfo>
#include <QMap>

namespace {

std::unique_ptr<SphereToSphereMappings>& installed()
{
    static std::unique_ptr<SphereToSphereMappings> mappings;
    return mappings;
}

}  // namespace

SphereToSphereMappings* sphereToSphereMappings()
{
    return installed().get();
}

void installSphereToSphereMappings(std::unique_ptr<SphereToSphereMappings> mappings)
{
    // The previous object is destroyed here, so pointers obtained earlier from
    // sphereToSphereMappings become invalid.
    installed() = std::move(mappings);
}

SurfaceMapAlignment alignSurfaceMapsToSpheres(SurfaceMesh& mesh, const QString& s2sFile,
                                              SphereToSphereMappings& mappings)
{
    SurfaceMapAlignment a;
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || set->maps.empty())
        return a;
    if (s2sFile.isEmpty() || !QFileInfo(s2sFile).isFile()) {
        a.message = QStringLiteral("ERROR - Can not open S2SFile: \"%1\".").arg(s2sFile);
        return a;
    }
    QHash<QString, QString> table;
    QString why;
    mappings.loadSubjectsToSsm(mesh, s2sFile, table, why);
    const QStringList subjects = getSubjectIDsFromSMPNames(mesh);
    if (subjects.isEmpty()) {
        a.message = QStringLiteral("INFO - Could not retrieve subject ID's from map names.\n\n"
                                   "Rename maps as \"Subject <ID>: <CoreMapName>\" and try again.");
        return a;
    }
    // Every subject's file is checked before the first mapping is read, so a missing one ends the
    // call early.
    for (const QString& id : subjects) {
        const QString path = table.value(id);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            a.message = QStringLiteral("ERROR - Can not open SSMFile: \"%1\" for subject \"%2\".").arg(path, id);
            return a;
        }
    }
    // Every map on a copy first; the maps change only when all succeeded.
    const int n = mesh.nrOfVertices;
    std::vector<std::vector<float>> aligned(set->maps.size());
    QMap<QString, std::vector<int>> read;
    for (size_t i = 0; i < set->maps.size(); ++i) {
        const SurfaceMap& map = set->maps[i];
        const QString id = getSubjectIDFromSMPName(map.smpMapName);
        const QString path = table.value(id);
        if (id.isEmpty() || path.isEmpty()) {
            a.message = QStringLiteral("ERROR - Map \"%1\" names no subject with an SSM file "
                                       "(\"Subject <ID>: <CoreMapName>\").\n\nNo map has been aligned.")
                            .arg(map.smpMapName);
            a.warning = true;
            return a;
        }
        // Mappings are kept by path, so a file shared by several maps is read once: two subjects
        // with their own files and three maps each need two reads, not six.
        auto it = read.find(path);
        if (it == read.end()) {
            std::vector<int> mapping;
            // Emptied so that text left from an earlier call is not taken for this file's reason.
            why.clear();
            if (!mappings.readSsm(path, n, mapping, why)) {
                // Without a reason the reader has said why: one message is enough.
                if (!why.isEmpty())
                    a.message = QStringLiteral("ERROR - Can not read SSMFile: \"%1\" for map \"%2\". %3\n\n"
                                               "No map has been aligned.")
                                    .arg(path, map.smpMapName, why);
                a.warning = true;
                return a;
            }
            it = read.insert(path, std::move(mapping));
        }
        const std::vector<int>& mapping = *it;
        // Longer arrays are accepted, but only the first n entries are used and the aligned map
        // has exactly n values.
        if (int(mapping.size()) < n || int(map.smpData.size()) < n) {
            a.message = QStringLiteral("ERROR - The SSMFile \"%1\" does not fit the mesh's %2 vertices.\n\n"
                                       "No map has been aligned.").arg(path).arg(n);
            a.warning = true;
            return a;
        }
        std::vector<float>& out = aligned[i];
        out.resize(size_t(n));
        for (int v = 0; v < n; ++v) {
            const int j = mapping[size_t(v)];
            if (j < 0 || j >= n) {
                a.message = QStringLiteral("ERROR - alignment transformation accesses non-existing vertex index "
                                           "in map \"%1\"!\n\nNo map has been aligned.")
                                .arg(map.smpMapName);
                a.warning = true;
                return a;
            }
            // The mapping names the source of each target vertex: values {5, 7, 9} with mapping
            // {2, 0, 1} become {9, 5, 7}. Reading from the untouched map matters, since an
            // in-place copy would overwrite values still needed.
            out[size_t(v)] = map.smpData[size_t(j)];
        }
    }
    for (size_t i = 0; i < set->maps.size(); ++i)
        set->maps[i].smpData.swap(aligned[i]);
    // The last map passed the loop above, so its path is certain to be in read.
    const QString lastPath = table.value(getSubjectIDFromSMPName(set->maps.back().smpMapName));
    mappings.keepMapping(mesh, lastPath, read.value(lastPath));
    QString base = set->smpFileName;
    const QFileInfo info(base);
    // The suffix and its dot are cut: "group.smp" loses 4 characters and yields
    // "group_ALIGNED.smp". The name is only returned; nothing is written here.
    if (!info.suffix().isEmpty())
        base.chop(info.suffix().size() + 1);
    a.outputName = base + QStringLiteral("_ALIGNED.smp");
    a.aligned = true;
    return a;
}
