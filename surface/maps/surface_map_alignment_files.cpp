#include "surface/maps/surface_map_alignment_files.h"

#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/ssm_file.h"

bool FileSphereToSphereMappings::loadSubjectsToSsm(const QString& s2sFile, QHash<QString, QString>& table,
                                                   QString& why)
{
    CortexAlignementInfo info(nullptr);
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
                                         QString&)
{
    // The reader reports a refused file itself.
    const QString count = QStringLiteral("ERROR: Number of expected vertices does not match with those in current mesh.");
    const SsmMessages messages{count, count,
                               QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
    std::vector<int> entries;
    if (!parseSsmFile(ssmFile, nrOfVertices, nrOfVertices, messages, entries))
        return false;
    mapping.swap(entries);
    return true;
}

void installFileSphereToSphereMappings()
{
    if (!sphereToSphereMappings())
        installSphereToSphereMappings(std::make_unique<FileSphereToSphereMappings>());
}
