// The side bar's diffusion entries: each forwards to the active document.

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"

// The document kind is checked before anything is forwarded; when checkDocIsDMR yields null, the
// entry does nothing more.
void CerebrixZn::slotLoadGradientDirectionTable()
{
    if (CerebrixZnDoc* doc = checkDocIsDMR())
        doc->slotLoadGradientDirectionTable();
}

void CerebrixZn::slotEstimateTensorsDMR()
{
    if (CerebrixZnDoc* doc = checkDocIsDMR())
        doc->slotEstimateTensorsDMR();
}

void CerebrixZn::slotLoadTensorsDMR()
{
    // Calls the same document method as slotLoadTensors; the two entries differ only in the kind
    // of document they require.
    if (CerebrixZnDoc* doc = checkDocIsDMR())
        doc->slotLoadTensors();
}

void CerebrixZn::slotLoadTensors()
{
    if (CerebrixZnDoc* doc = checkDocIsVMR())
        doc->slotLoadTensors();
}

void CerebrixZn::slotComputeFractionalAnisotropyMap()
{
    // A DMR gets the map directly. An FMR or AMR passes the first check but fails the kind test,
    // so control goes on to the VMR check, as it does for null.
    if (CerebrixZnDoc* doc = checkDocIsFMRorDMRorAMR(); doc && isDocumentKind(doc->TypeExtension, DocumentKind::DMR))
        doc->slotComputeFractionalAnisotropyMap();
    else if (CerebrixZnDoc* vmr = checkDocIsVMR())
        vmr->slotComputeFractionalAnisotropyMap();
}
