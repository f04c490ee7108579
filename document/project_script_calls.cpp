// Script calls of document objects for the files linked to a project: its
// stimulation protocol, its slice-image (AMR) project and the volume time
// course of an anatomical document.
#include "document/unsaved_document_results.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/script_calls.h"
#include "scripting/script_feedback.h"

#include <QFileInfo>

namespace {

class ProjectLinkScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public slots:
    // Links the protocol to an FMR, or to a VMR with a linked VTC. A name with
    // a folder is looked up by its file name beside the project (beside the
    // VTC for a VMR) first; a bare name must lie beside the project. True
    // when the protocol was read.
    bool LinkStimulationProtocol(QString ProtocolFileName)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR, DocumentKind::VMR});
        if (!doc)
            return false;
        const bool anatomical = isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
        if (anatomical && doc->LinkedVTCFile.isEmpty()) {
            ScriptShowsBoxScope box;   // this call's own message is a box, also in scripts
            showInfoMessageBox(
                QStringLiteral("INFO: There is no VTC file linked to VMR document - protocol assignment not possible!"));
            return false;
        }
        if (ProtocolFileName.isEmpty())
            return false;
        convertWinDirSlashes2UnixSlashes(ProtocolFileName);
        const QString folder =
            anatomical ? getPathFromFullFileName(doc->LinkedVTCFile) : getPathFromFullFileName(doc->FileName);
        const QString filePart = getFileNameFromFullFileName(ProtocolFileName);
        QString kept;
        if (!getPathFromFullFileName(ProtocolFileName).isEmpty()) {
            if (QFileInfo::exists(combinePathAndFileName(folder, filePart)))
                kept = filePart;
            else if (QFileInfo::exists(ProtocolFileName))
                kept = ProtocolFileName;
            else
                return false;
        } else {
            if (!QFileInfo::exists(combinePathAndFileName(folder, filePart)))
                return false;
            kept = filePart;
        }
        const ProtocolReplace replace = mayReplaceDocumentProtocol(doc);
        if (!replace)
            return false;
        const QString previous = doc->protocolFileName;
        doc->protocolFileName = kept;
        if (!replace.loadStimulationProtocol(false)) {
            doc->protocolFileName = previous;
            return false;
        }
        emit doc->documentChanged();
        return true;
    }

    // Links a slice-image project to an FMR and redraws its view; false for
    // other documents or when the AMR could not be read.
    bool LinkAMR(QString AMRFileName)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::FMR});
        if (!doc || AMRFileName.isEmpty())
            return false;
        convertWinDirSlashes2UnixSlashes(AMRFileName);
        const bool linked = doc->linkAMRFile(AMRFileName);
        emit doc->documentChanged();
        return linked;
    }

    // Links a volume time course to a VMR, its data read from the file when
    // needed; false for other documents, an empty name or a failed link.
    bool LinkVTC(QString VTCFileName)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR});
        if (!doc || VTCFileName.isEmpty())
            return false;
        convertWinDirSlashes2UnixSlashes(VTCFileName);
        const bool linked = doc->linkVTCFile(VTCFileName, 0);
        if (linked)
            emit doc->documentChanged();
        return linked;
    }
};

[[maybe_unused]] const bool kProjectLinkScriptCalls = registerDocumentScriptCalls<ProjectLinkScriptCalls>();

}  // namespace

#include "project_script_calls.moc"
