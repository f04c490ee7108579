#include "document/cerebrix_zn_doc.h"

bool CerebrixZnDoc::saveProjectHeaderOfSliceData(QString& why)
{
    if (FileName.isEmpty())
        return true;
    why = QStringLiteral("ERROR: The project file \"%1\" can not be written.").arg(FileName);
    return false;
}
