/*
 * Forwards the script call for iso-voxel resampling to the attached document.
 */
#include "spatial/spatial_script_calls.h"

#include "document/cerebrix_zn_doc.h"

SpatialScriptCalls::SpatialScriptCalls(CerebrixZnDoc* doc, QObject* parent) : DocumentScriptCalls(parent)
{
    setDocument(doc);
}

bool SpatialScriptCalls::AutoTransformToIsoVoxel(int Interpolation, QString IsoVMRFileName)
{
    CerebrixZnDoc* doc = document();
    // Without a document the call does nothing and returns false.
    return doc && doc->transformToIsoVoxel(Interpolation, IsoVMRFileName);
}
