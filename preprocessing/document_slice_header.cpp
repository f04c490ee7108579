/*
 * Writes the document's header to its DMR or FMR project file, as TypeExtension decides; an empty
 * FileName counts as success, and a failed write puts the writer's reason into why.
 */
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/project_document.h"
#include "document/project_file.h"

bool CerebrixZnDoc::saveProjectHeaderOfSliceData(QString& why)
{
    if (FileName.isEmpty())
        return true;
    const bool diffusion = isDocumentKind(TypeExtension, DocumentKind::DMR);
    const ProjectFileRecord record = projectRecordOf(*this, diffusion);
    QString inner;
    if (diffusion ? writeDmrFile(FileName, record, inner) : writeFmrFile(FileName, record, inner))
        return true;
    why = QStringLiteral("ERROR: The project file \"%1\" can not be written: %2").arg(FileName, inner);
    return false;
}
