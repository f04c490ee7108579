// The document's two map stores: creating, growing, shrinking and releasing
// their maps (maps/map_store_ops.h).
#include "document/cerebrix_zn_doc.h"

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

void CerebrixZnDoc::allocateVMPMemory1(int n)
{
    orTerminate([&] { ::allocateVMPMemory1(*this, n); });
}

void CerebrixZnDoc::allocateVMPMemory2(int n)
{
    orTerminate([&] { ::allocateVMPMemory2(*this, n); });
}

void CerebrixZnDoc::reallocateVMPMemory(int k)
{
    orTerminate([&] { ::reallocateVMPMemory(*this, k); });
}

void CerebrixZnDoc::freeVMPMemory()
{
    ::freeVMPMemory(*this);
    clearFdrPValues(*this);
}

void CerebrixZnDoc::allocateCMPsMemory1(int n, int nrOfTimePoints, int nrOfParams)
{
    orTerminate([&] { ::allocateCMPsMemory1(*this, n, nrOfTimePoints, nrOfParams); });
}

void CerebrixZnDoc::allocateCMPsMemory2()
{
    orTerminate([&] { ::allocateCMPsMemory2(*this); });
}

void CerebrixZnDoc::reallocateCMPMemory(int k)
{
    orTerminate([&] { ::reallocateCMPMemory(*this, k); });
}

void CerebrixZnDoc::freeCMPsMemory()
{
    ::freeCMPsMemory(*this);
}

void CerebrixZnDoc::deleteCMP(int m)
{
    ::deleteCMP(*this, m);
}

void CerebrixZnDoc::emitVolumeMapsChangedSignal()
{
    emit volumeMapsChanged();
}
