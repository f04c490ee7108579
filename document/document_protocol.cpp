// The stimulation protocol named by a document: found where it was
// referenced or, after a move, beside the project; read into the document's
// protocol only when the whole file was read. A failed search or read keeps
// the referenced name, so the next save does not drop the link.

#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "protocols/prt_file.h"
#include "protocols/protocol_model.h"

#include <QDir>
#include <QFile>

namespace {

void report(bool toLog, const QString& message)
{
    if (toLog) {
        appendLogLine(QStringLiteral("// ") + message);
        showLogTab();
    } else {
        showWarningMessageBox(message);
    }
}

}   // namespace

bool CerebrixZnDoc::loadStimulationProtocol(bool toLog)
{
    const QString ext = TypeExtension.toLower();
    const bool anatomical = isDocumentKind(ext, DocumentKind::VMR);
    // The folder the referenced name is taken against: the project's, or the linked VTC's for a VMR.
    QString baseFolder = anatomical ? selectPath(LinkedVTCFile) : ProjectFolder;
    if (!baseFolder.isEmpty() && (isDocumentKind(ext, DocumentKind::FMR) || anatomical))
        QDir::setCurrent(baseFolder);   // kept for callers that take bare names from there
    if (baseFolder.isEmpty())
        baseFolder = getCurrentDir();

    QString referenced = protocolFileName;
    convertWinDirSlashes2UnixSlashes(referenced);
    QString found;
    if (tryOpen(resolveInProjectFolder(referenced, baseFolder))) {
        found = resolveInProjectFolder(referenced, baseFolder);
    } else {
        const QString filePart = getFileNameFromFullFileName(referenced);
        if (anatomical) {
            const QString folder = selectPath(ProjectFolder);
            if (folder.isEmpty()) {
                report(toLog, QStringLiteral("ERROR: Unable to open protocol file!"));
                return false;
            }
            const QString joined = combinePathAndFileName(folder, filePart);
            if (!tryOpen(joined)) {
                report(toLog, QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for reading! "
                                             "Tried to read from VTC and VMR path.")
                                  .arg(protocolFileName));
                return false;
            }
            setStatusBarString(QStringLiteral("Could not read protocol file > %1 < from referenced location. Used "
                                              "instead directory from VMR.")
                                   .arg(filePart));
            found = joined;
        } else {
            const QString joined = combinePathAndFileName(baseFolder, filePart);
            if (!tryOpen(joined)) {
                report(toLog,
                       QStringLiteral("ERROR: Unable to open referenced protocol file \"%1\" for reading!").arg(protocolFileName));
                return false;
            }
            found = joined;
        }
    }

    PrtProtocol prt;
    QString why;
    if (!readPrtFile(found, prt, why)) {
        report(toLog, QFile::exists(found)
                          ? QStringLiteral("ERROR: Can not read protocol file \"%1\": %2 !").arg(found, why)
                          : QStringLiteral("ERROR: Can not open protocol file: \"%1\" !").arg(found));
        return false;
    }
    deleteProtocol(false);
    applyPrtProtocol(prt, static_cast<ProtocolState&>(*this));
    nrOfConditions = int(conditions.size());
    markProtocolSaved(*this);
    return true;
}

bool CerebrixZnDoc::saveStimulationProtocol()
{
    if (experimentName.isEmpty())
        experimentName = QStringLiteral("<untitled>");
    QString why;
    if (!writePrtFile(protocolFileName, prtProtocolFromState(*this), why)) {
        showWarningMessageBox(QStringLiteral("WARNING: Can not open protocol file: %1").arg(protocolFileName));
        return false;
    }
    markProtocolSaved(*this);
    return true;
}
