// Saving a document under its own name or a new one. Only the anatomical
// volume has its writer so far; the other project types are refused with a
// clear message until their writers arrive.
#include "document/cerebrix_zn_doc.h"

#include "document/document_core_ops.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

bool CerebrixZnDoc::save()
{
    const QString ext = TypeExtension.toLower();
    if (ext == QLatin1String(".vmr"))
        return saveVMRFile() == 1;
    if (ext == QLatin1String(".fmr") || ext == QLatin1String(".dmr") || ext == QLatin1String(".amr")) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Saving of %1 projects is not available yet.").arg(ext.mid(1).toUpper()));
        return false;
    }
    return true;   // nothing of its own to write
}

bool CerebrixZnDoc::saveAs(const QString& newFileName, bool saveCopy)
{
    QString name = newFileName;
    convertWinDirSlashes2UnixSlashes(name);
    const QString ext = TypeExtension.toLower();
    for (const char* type : {".vmr", ".fmr", ".amr", ".dmr"}) {
        if (ext == QLatin1String(type) && !name.toLower().endsWith(QLatin1String(type + 1)))
            name += QLatin1String(type);
    }

    const QString oldFileName = FileName;
    const QString oldDocumentName = DocumentName;
    const QString oldProjectFolder = ProjectFolder;

    FileName = name;
    if (name.contains(QLatin1Char('/'))) {
        DocumentName = getFileNameFromFullFileName(name);
        ProjectFolder = selectPath(name);
    } else {
        DocumentName = name;
        ProjectFolder = getCurrentDir();
        FileName = combinePathAndFileName(ProjectFolder, name);
    }

    // The new file is written before any linked file changes its name, so a
    // failed write leaves everything as it was.
    const bool written = save();
    if (!written || saveCopy) {
        FileName = oldFileName;
        DocumentName = oldDocumentName;
        ProjectFolder = oldProjectFolder;
    }
    if (!written)
        return false;
    if (!saveCopy && ext == QLatin1String(".vmr") && FileName != oldFileName &&
        getFileNameFromFullFileName(oldFileName).toLower() == QLatin1String("untitled.vmr"))
        renameVMRPositionFile(oldFileName, FileName);

    if (g_DocumentHooks.updateViewTitle && View)
        g_DocumentHooks.updateViewTitle(View.data());
    ModifiedFlag = false;
    return true;
}
