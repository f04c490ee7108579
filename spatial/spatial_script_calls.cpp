#include "spatial/spatial_script_calls.h"

#include "document/cerebrix_zn_doc.h"

SpatialScriptCalls::SpatialScriptCalls(CerebrixZnDoc* doc, QObject* parent) : QObject(parent), m_doc(doc) {}

bool SpatialScriptCalls::AutoTransformToIsoVoxel(int Interpolation, QString IsoVMRFileName)
{
    return m_doc && m_doc->transformToIsoVoxel(Interpolation, IsoVMRFileName);
}
