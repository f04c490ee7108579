#pragma once

// What the averaging needs of a 3D view: its document, the current mesh's
// time course and mapping, the MTC header probe, MTC region time courses and
// SSM columns. The surface subsystems install a lookup that gives this for a
// 3D window's view; while none is installed, 3D windows open no averaging
// window and MTC averaging returns false.
//
//   if (AveragingSurfaceView* v = averagingSurfaceViewOf(window->glView)) use(v->document());

#include <QString>

#include <functional>
#include <vector>

class CerebrixZnDoc;
class QObject;

class AveragingSurfaceView
{
public:
    virtual ~AveragingSurfaceView() = default;
    // The document the 3D view belongs to (may be null).
    virtual CerebrixZnDoc* document() = 0;
    // Current mesh: none when false; its vertex count, attached MTC (file,
    // time points; empty/0 when none) and SSM file (empty without a mapping).
    virtual bool hasCurrentMesh() = 0;
    virtual int currentMeshVertexCount() = 0;
    virtual QString currentMeshMTCFile() = 0;
    virtual int currentMeshMTCTimePoints() = 0;
    virtual QString currentMeshSSMFile() = 0;
    // MTC header: the linked protocol ("<none>" when none) and TR; false
    // (after its own message) when the file cannot be read.
    virtual bool getInfosFromMTC(const QString& mtcFile, QString& protocolFile, float& TR) = 0;
    // Mean time course of the region vertices of a plot over one MTC run,
    // vertices mapped through column runIndex of the table when ssmFile is set.
    virtual bool getROITimeCourseOfMTC(const QString& ssmFile, const QString& mtcFile,
                                       const std::vector<int>& regionVertices,
                                       const std::vector<std::vector<int>>& mappingTable, int runIndex,
                                       std::vector<float>& values, float& TR) = 0;
    // Fills column `column` of the table (one row per vertex of the current
    // mesh) from an SSM file; false after its own message.
    virtual bool readSphereToSphereMappingForMultiStudy(const QString& ssmFile, int column,
                                                        std::vector<std::vector<int>>& table) = 0;
};

using AveragingSurfaceViewLookup = std::function<AveragingSurfaceView*(QObject* glView)>;
void setAveragingSurfaceViewLookup(AveragingSurfaceViewLookup lookup);
bool averagingSurfaceViewLookupInstalled();
// Null when no lookup is installed or the view is not known to it.
AveragingSurfaceView* averagingSurfaceViewOf(QObject* glView);
