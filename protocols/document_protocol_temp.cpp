/*
 * Loads the protocol a run links to into the document's temporary protocol members, apart from the
 * document's own protocol. The file is located, parsed into a local record and only then moved
 * into those members, so a failed load leaves the previous temporary protocol in place.
 * nrOfConditionsTemp has to follow the size of conditionsTemp, and both methods here set the two
 * together.
 */
#include "document/cerebrix_zn_doc.h"

#include "document/amr_document.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "protocols/prt_file.h"

bool CerebrixZnDoc::loadStimulationProtocolTemp(const QString& dataFileName, const QString& protocolFileName)
{
    // A name without a folder is the run's own: looked for beside its data
    // file first, as the document's own protocol is beside its project.
    QString file = resolveInProjectFolder(protocolFileName, selectPath(dataFileName));
    if (!tryOpen(file)) {
        // Only VMR documents get a second try in the data file's folder; the others stop with the
        // name as it was referenced.
        if (!isDocumentKind(TypeExtension, DocumentKind::VMR)) {
            showWarningMessageBox(
                QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for reading!").arg(protocolFileName));
            return false;
        }
        const QString folder = selectPath(dataFileName);
        if (folder.isEmpty()) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open protocol file!"));
            return false;
        }
        // Only the bare name is carried over: for data in /data/s1/run1.vtc and a link to
        // /old/p.prt, the second try is p.prt in /data/s1.
        const QString name = getFileNameFromFullFileName(protocolFileName);
        file = combinePathAndFileName(folder, name);
        if (!tryOpen(file)) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for reading!\n "
                                                 "Tried to read from VTC path.")
                                      .arg(protocolFileName));
            return false;
        }
        setStatusBarString(QStringLiteral("Could not read protocol file > %1 < from referenced location. Used instead "
                                          "directory from loaded VTC.")
                               .arg(name));
    }
    PrtProtocol p;
    QString why;
    if (!readPrtFile(file, p, why)) {
        showWarningMessageBox(why);
        return false;
    }
    deleteProtocolTemp();
    prtFileVersionTemp = p.prtFileVersion;
    resolutionOfTimeTemp = p.resolutionOfTime;
    experimentNameTemp = p.experimentName;
    backgroundColorTemp = p.backgroundColor;
    textColorTemp = p.textColor;
    timeCourseColorTemp = p.timeCourseColor;
    timeCourseThickTemp = p.timeCourseThick;
    referenceFuncColorTemp = p.referenceFuncColor;
    referenceFuncThickTemp = p.referenceFuncThick;
    conditionsTemp = std::move(p.conditions);
    // Counted from the new owner, since p.conditions has been moved from.
    nrOfConditionsTemp = int(conditionsTemp.size());
    return true;
}

void CerebrixZnDoc::deleteProtocolTemp()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The
    // temporary colours, name and resolution keep their last values.
    std::vector<ProtocolCondition>().swap(conditionsTemp);
    nrOfConditionsTemp = 0;
}
