/*
 * Reads the S2S table that ties subjects to SSM files, and the SSM files themselves, so that
 * surface maps can be re-indexed into sphere space. The table is loaded through the alignment
 * information of the mesh and then copied for the caller, while an SSM file is parsed straight
 * into a vector. Both results are built aside and swapped in last, so a failed read leaves the
 * caller's table or mapping as it was.
 */
#include "surface/maps/surface_map_alignment_files.h"

#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/ssm_file.h"

#include <QFile>

bool FileSphereToSphereMappings::loadSubjectsToSsm(SurfaceMesh& mesh, const QString& s2sFile,
                                                   QHash<QString, QString>& table, QString& why)
{
    CortexAlignementInfo& info = alignmentInfoOf(mesh);
    if (info.loadSubjectsToSSMMappingFile(s2sFile) == CortexAlignementInfo::NotRead) {
        why = QStringLiteral("The S2S file can not be read.");
        return false;
    }
    QHash<QString, QString> read;
    for (const auto& [subject, ssm] : info.m_SubjectToSSMFile)
        read.insert(subject, ssm);
    table.swap(read);
    return true;
}

bool FileSphereToSphereMappings::readSsm(const QString& ssmFile, int nrOfVertices, std::vector<int>& mapping,
                                         QString& why)
{
    if (QFile file(ssmFile); !file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("The file can not be opened.");  // the reader says nothing then
        return false;
    }
    // The reader reports a refused file itself.
    const QString count = QStringLiteral("ERROR: Number of expected vertices does not match with those in current mesh.");
    // The mesh's vertex count is passed below for both counts of the file, so one text serves both
    // mismatches.
    const SsmMessages messages{count, count,
                               QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
    std::vector<int> entries;
    if (!parseSsmFile(ssmFile, nrOfVertices, nrOfVertices, messages, entries))
        return false;
    mapping.swap(entries);
    return true;
}

void FileSphereToSphereMappings::keepMapping(SurfaceMesh& mesh, const QString& ssmFile, std::vector<int> mapping)
{
    // A mapping of another length could not be indexed by this mesh's vertices, so it is dropped
    // and the current one stays.
    if (mapping.size() != size_t(mesh.nrOfVertices))
        return;
    auto kept = std::make_unique<SphereMapping>();
    kept->entries = std::move(mapping);
    kept->fileName = ssmFile;
    (void)replaceSphereMapping(mesh, std::move(kept));   // a mapping the user keeps stays
}

void installFileSphereToSphereMappings()
{
    if (!sphereToSphereMappings())
        installSphereToSphereMappings(std::make_unique<FileSphereToSphereMappings>());
}
