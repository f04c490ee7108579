// Script call of every document object for the reorientation of an
// anatomical volume into the standard sagittal orientation.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "scripting/script_calls.h"

namespace {

class OrientationScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public slots:
    // Writes the reoriented VMR under SagVMRFileName; false for another
    // document type, else the reorientation's result.
    bool AutoTransformToSAG(QString SagVMRFileName)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR});
        if (!doc)
            return false;
        if (doc->AnatomicalPosition.PosInfosVerified == 0) {
            appendLogLine(QStringLiteral("// AutoTransformToSAG: \"%1\" holds no verified scanner slice positions, "
                                         "so its orientation is not known - nothing was saved.")
                              .arg(doc->DocumentName));
            return false;
        }
        doc->ExportTargetName = SagVMRFileName;
        return doc->checkToSAG(true);
    }
};

[[maybe_unused]] const bool kOrientationScriptCalls = registerDocumentScriptCalls<OrientationScriptCalls>();

}  // namespace

#include "orientation_script_calls.moc"
