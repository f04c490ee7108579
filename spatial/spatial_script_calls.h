#pragma once

// Script calls of the spatial transformations on an anatomical document,
// published by the script binder with the document's other calls
// (registered in spatial_script_registration.cpp).
//
//   SpatialScriptCalls calls(&doc);
//   calls.AutoTransformToIsoVoxel(1, "/data/anat_ISO.vmr");

#include "scripting/script_calls.h"

#include <QString>

class CerebrixZnDoc;

class SpatialScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

public:
    explicit SpatialScriptCalls(CerebrixZnDoc* doc = nullptr, QObject* parent = nullptr);

public slots:
    // Cubic 1 mm voxels of a VMR whose voxel size is verified: 0 or 1
    // trilinear, 2 cubic spline, 3 and above sinc (R 3). False for another
    // document type or an unverified voxel size.
    bool AutoTransformToIsoVoxel(int Interpolation, QString IsoVMRFileName);
};
