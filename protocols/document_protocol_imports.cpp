#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"

#include "protocols/protocol_imports.h"

bool CerebrixZnDoc::importPRTFromTDATFile(const QString& fileName)
{
    return ::importPRTFromTDATFile(fileName, *this, TR);
}

bool CerebrixZnDoc::importPRTFromRTPFile(const QString& fileName)
{
    RtpRunInfo run;
    if (isDocumentKind(TypeExtension, DocumentKind::FMR)) {
        run.nrOfVolumes = NrOfVolumes;
        run.nrOfSkippedVolumes = NrOfSkippedVolumes;
    } else {
        run.nrOfVolumes = VTCNrOfVolumes;
    }
    run.TR = TR;
    return ::importPRTFromRTPFile(fileName, *this, run);
}

bool CerebrixZnDoc::importVantrelSessionFile(const QString& fileName)
{
    return ::importVantrelSessionFile(fileName, *this);
}

bool CerebrixZnDoc::importREFFile(const QString& fileName)
{
    return ::importREFFile(fileName, *this);
}
