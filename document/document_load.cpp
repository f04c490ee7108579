#include "document/cerebrix_zn_doc.h"

#include "document/document_hooks.h"
#include "foundation/feedback.h"

#include <exception>

namespace {

// Project types that are known but whose readers are not part of the
// program yet: refused with a clear message, the document untouched.
QString notYetReadableMessage(const QString& ext)
{
    return QStringLiteral("ERROR: Reading of %1 projects is not available yet.")
        .arg(ext.mid(1).toUpper());
}

}   // namespace

bool CerebrixZnDoc::load(const QString& fileName)
{
    const QString ext = TypeExtension.toLower();
    bool read = false;
    try {
        if (ext == QLatin1String(".fmr") || ext == QLatin1String(".amr") || ext == QLatin1String(".dmr")) {
            showWarningMessageBox(notYetReadableMessage(ext));
            return false;
        }
        if (ext != QLatin1String(".vmr"))
            return false;   // unknown type: nothing read or announced
        read = readVMR(fileName, false, false);
    } catch (const std::exception& e) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Loading of \"%1\" failed: %2").arg(fileName, e.what()));
        return false;
    }
    if (!read)
        return false;

    if (g_DocumentHooks.updateViewTitle && View)
        g_DocumentHooks.updateViewTitle(View.data());
    ModifiedFlag = false;
    emit documentChanged();
    if (g_DocumentHooks.updateDlgsAfterLoad)
        g_DocumentHooks.updateDlgsAfterLoad();
    return true;
}
