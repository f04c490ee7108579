/*
 * Derives the proposed file names for coregistration and resampling by string rules, and answers
 * two questions about a linked project and a volume's history. The functions keep no state and may
 * be called in any order. Names built from a full path stay beside that file, while names built
 * for a given folder first drop the source's own folder.
 */
#include "volumetools/volume_tools_transform_rules.h"

#include "document/anatomical_header.h"
#include "foundation/path_helpers.h"

#include <algorithm>

QString inFolder(const QString& folder, const QString& name)
{
    // Any slash counts as a folder part, so "sub/a.vmr" comes back unchanged although it is
    // relative.
    return name.contains(QLatin1Char('/')) ? name : combinePathAndFileName(folder, name);
}

QString fineTuningTRFProposal(const QString& fmrFileName, const QString& documentFileName)
{
    return removeExtension(fmrFileName) + QStringLiteral("-TO-") +
           removeExtension(getFileNameFromFullFileName(documentFileName)) + QStringLiteral("_FA.trf");
}

QString manualTRFProposal(const QString& documentFullName)
{
    return removeExtension(documentFullName) + QStringLiteral("_MAN.trf");
}

QString manualTRFTarget(const QString& documentFullName)
{
    return removeExtension(documentFullName) + QStringLiteral("_TRF.vmr");
}

QString resampledVMRProposal(int transformationType, bool vmrVmrMode, const QString& sourceFile,
                             const QString& targetFile, const QString& documentFileName, const QString& folder)
{
    // Both file names must be recorded: type 2 with an empty target falls back to the document, so
    // "anat.vmr" gives "anat_TRF". No extension is added.
    const QString name = transformationType == 2 && vmrVmrMode && !sourceFile.isEmpty() && !targetFile.isEmpty()
                             ? removeExtension(getFileNameFromFullFileName(sourceFile)) + QStringLiteral("-TO-") +
                                   removeExtension(getFileNameFromFullFileName(targetFile))
                             : removeExtension(getFileNameFromFullFileName(documentFileName)) + QStringLiteral("_TRF");
    return combinePathAndFileName(folder, name);
}

QString resampledVMPProposal(const QString& mapFileName, const QString& folder)
{
    return combinePathAndFileName(folder,
                                  removeExtension(getFileNameFromFullFileName(mapFileName)) + QStringLiteral("_TRF"));
}

QString isoVoxelProposal(const QString& documentFileName)
{
    return removeExtension(documentFileName) + QStringLiteral("_ISO");
}

QString standardSagittalProposal(const QString& documentFileName)
{
    return removeExtension(documentFileName) + QStringLiteral("_SAG");
}

QString v16Twin(const QString& vmrName)
{
    return removeExtension(vmrName) + QStringLiteral(".v16");
}

SourceOptions sourceOptionsForLinkedAMR(const QString& linkedAMRFile)
{
    if (linkedAMRFile.isEmpty())
        return {false, true};
    // endsWith is case-sensitive here, so a name ending in "_AS_ANAT.AMR" counts as an ordinary
    // linked AMR and is not inverted.
    const bool invert = linkedAMRFile.endsWith(QLatin1String("_as_anat.amr")) ||
                        linkedAMRFile.endsWith(QLatin1String("_CoregFirstVol.amr"));
    return {true, invert};
}

bool hasStandardSagittalTransformation(const AnatomicalHeader& h)
{
    // The shorter list bounds the index: 3 names and 2 types give n = 2. If either is empty, n is
    // 0, the loop starts at -1 and the result is false.
    const qsizetype n = std::min<qsizetype>(h.NameOfSpatialTransformation.size(),
                                            qsizetype(h.TypeOfSpatialTransformation.size()));
    for (qsizetype i = n - 1; i >= 0; --i) {
        const int type = h.TypeOfSpatialTransformation[size_t(i)];
        if ((type == 2 || type == 3) && h.NameOfSpatialTransformation[i].startsWith(QLatin1String("ToStandardSag")))
            return true;
    }
    return false;
}
