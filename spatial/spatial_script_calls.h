#pragma once

// Script calls of the spatial transformations on an anatomical document,
// published by the script binder with the document's other calls.
//
//   SpatialScriptCalls calls(&doc);
//   calls.AutoTransformToIsoVoxel(1, "/data/anat_ISO.vmr");

#include <QObject>
#include <QPointer>
#include <QString>

class CerebrixZnDoc;

class SpatialScriptCalls : public QObject
{
    Q_OBJECT

public:
    explicit SpatialScriptCalls(CerebrixZnDoc* doc, QObject* parent = nullptr);

public slots:
    // Cubic 1 mm voxels of a VMR whose voxel size is verified: 0 or 1
    // trilinear, 2 cubic spline, 3 and above sinc (R 3). False for another
    // document type or an unverified voxel size.
    bool AutoTransformToIsoVoxel(int Interpolation, QString IsoVMRFileName);

private:
    QPointer<CerebrixZnDoc> m_doc;
};
