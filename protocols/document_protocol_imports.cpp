// The document's protocol imports: each asks what the close asks about a
// changed protocol first, and a kept protocol ends the import quietly.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/unsaved_document_results.h"

#include "protocols/protocol_imports.h"

namespace {

// The document as the protocol an import fills.
ProtocolState& protocolOf(CerebrixZnDoc& doc)
{
    return static_cast<ProtocolState&>(doc);
}

}  // namespace

bool CerebrixZnDoc::importPRTFromTDATFile(const QString& fileName)
{
    return mayReplaceDocumentProtocol(this) && ::importPRTFromTDATFile(fileName, protocolOf(*this), TR);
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
    return mayReplaceDocumentProtocol(this) && ::importPRTFromRTPFile(fileName, protocolOf(*this), run);
}

bool CerebrixZnDoc::importVantrelSessionFile(const QString& fileName)
{
    return mayReplaceDocumentProtocol(this) && ::importVantrelSessionFile(fileName, protocolOf(*this));
}

bool CerebrixZnDoc::importREFFile(const QString& fileName)
{
    return mayReplaceDocumentProtocol(this) && ::importREFFile(fileName, protocolOf(*this));
}
