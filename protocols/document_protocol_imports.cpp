// The document's protocol imports: each asks what the close asks about a
// changed protocol first, and a kept protocol ends the import quietly.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/unsaved_document_results.h"

#include "protocols/protocol_imports.h"

bool CerebrixZnDoc::importPRTFromTDATFile(const QString& fileName)
{
    // The protocol is dereferenced only after the && has found that it may be replaced. The
    // leading :: picks the free function, as the member of the same name would hide it.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);
    return replace && ::importPRTFromTDATFile(fileName, *replace.protocol(), TR);
}

bool CerebrixZnDoc::importPRTFromRTPFile(const QString& fileName)
{
    RtpRunInfo run;
    // Only slice projects set the skipped volumes; for the others that field keeps the default of
    // RtpRunInfo.
    if (isDocumentKind(TypeExtension, DocumentKind::FMR)) {
        run.nrOfVolumes = NrOfVolumes;
        run.nrOfSkippedVolumes = NrOfSkippedVolumes;
    } else {
        run.nrOfVolumes = VTCNrOfVolumes;
    }
    run.TR = TR;
    // The run's numbers are gathered before the question, and nothing in the document has been
    // changed by this method up to here.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);
    return replace && ::importPRTFromRTPFile(fileName, *replace.protocol(), run);
}

bool CerebrixZnDoc::importVantrelSessionFile(const QString& fileName)
{
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);
    return replace && ::importVantrelSessionFile(fileName, *replace.protocol());
}

bool CerebrixZnDoc::importREFFile(const QString& fileName)
{
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);
    return replace && ::importREFFile(fileName, *replace.protocol());
}
