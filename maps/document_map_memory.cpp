// The document's two map stores: creating, growing, shrinking and releasing
// their maps (maps/map_store_ops.h).
#include "document/cerebrix_zn_doc.h"

#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/fdr_state.h"
#include "maps/map_store_ops.h"

#include <new>

namespace {

// A store that can not get its memory ends the program, as a map store
// half-filled could not be drawn or saved.
template <typename F>
void orTerminate(F&& f)
{
    try {
        f();
    } catch (const std::bad_alloc&) {
        showQtMessageBox(QStringLiteral("Insufficient memory!"));
        terminateCerebrix();
    }
}

}  // namespace

bool CerebrixZnDoc::allocateVMPMemory1(int n)
{
    if (!VMPs.empty()) {   // asked about as the maps held; the count set for the new ones stays
        const int count = vmpNrOfMaps;
        vmpNrOfMaps = int(VMPs.size());
        if (!freeVMPMemory())
            return false;
        vmpNrOfMaps = count;
    }
    orTerminate([&] { ::allocateVMPMemory1(static_cast<MapStoreAR&>(*this), n); });
    return true;
}

void CerebrixZnDoc::allocateVMPMemory2(int n)
{
    orTerminate([&] { ::allocateVMPMemory2(*this, n); });
}

void CerebrixZnDoc::reallocateVMPMemory(int k)
{
    orTerminate([&] { ::reallocateVMPMemory(*this, k); });
}

bool CerebrixZnDoc::freeVMPMemory()
{
    if (!mayReplaceDocumentMaps(this, DocumentMaps::Volume))
        return false;
    ::freeVMPMemory(static_cast<MapStoreAR&>(*this));
    clearFdrPValues(*this);
    return true;
}

bool CerebrixZnDoc::allocateCMPsMemory1(int n, int nrOfTimePoints, int nrOfParams)
{
    if (!CMPs.empty()) {   // asked about as the maps held
        cmpNrOfMaps = int(CMPs.size());
        if (!freeCMPsMemory())
            return false;
    }
    orTerminate([&] { ::allocateCMPsMemory1(static_cast<MapStoreNR&>(*this), n, nrOfTimePoints, nrOfParams); });
    return true;
}

void CerebrixZnDoc::allocateCMPsMemory2()
{
    orTerminate([&] { ::allocateCMPsMemory2(*this); });
}

void CerebrixZnDoc::reallocateCMPMemory(int k)
{
    orTerminate([&] { ::reallocateCMPMemory(*this, k); });
}

bool CerebrixZnDoc::freeCMPsMemory()
{
    if (!mayReplaceDocumentMaps(this, DocumentMaps::NativeResolution))
        return false;
    ::freeCMPsMemory(static_cast<MapStoreNR&>(*this));
    return true;
}

void CerebrixZnDoc::deleteCMP(int m)
{
    ::deleteCMP(*this, m);
}

void CerebrixZnDoc::emitVolumeMapsChangedSignal()
{
    emit volumeMapsChanged();
}
