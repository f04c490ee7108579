// Dropping the maps a document holds.
#include "document/cerebrix_zn_doc.h"

void CerebrixZnDoc::freeVMPMemory()
{
    VMPs.clear();
    vmpNrOfMaps = 0;
    vmpNrOfShownMaps = 0;
    vmpShownMaps.clear();
}

void CerebrixZnDoc::freeCMPsMemory()
{
    CMPs.clear();
    cmpNrOfMaps = 0;
    cmpNrOfShownMaps = 0;
    cmpShownMaps.clear();
}
