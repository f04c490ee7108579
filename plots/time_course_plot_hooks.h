#pragma once
// What a time-course plot window asks of subsystems that may not be there:
// event-related averaging, VOI and POI definition, the region GLM, map
// lookups of the region report, the surface view and mesh time courses, the
// region extraction from other runs, and the slice view. Each subsystem
// installs its hooks at start-up; an unset hook disables the control that
// needs it (or does nothing where no control belongs to it).
//
//   g_TimeCoursePlotHooks.defineVOI = [](CerebrixZnDoc* d, TimeCoursePlotDlg* w) { ... };

#include "maps/map_type.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class CerebrixZnDoc;
class QKeyEvent;
class QObject;
class SurfaceMesh;
class TimeCoursePlotDlg;

// Map facts the region report needs.
struct RoiReportMapInfo {
    bool hasMap = false;
    int mapType = kMapTypeT;  // 1 t, 2 r, 3 cross-correlation, 4 F
    int df1 = 0;
    int df2 = 0;
    bool isRFX = false;
    int rfxNrOfSubjects = 0;
    int nrOfVolumeMaps = 0;
};

struct TimeCoursePlotHooks {
    // Event-related averaging: reads an AVG file into the window's averaging
    // fields; computes the averages (definitions of version 2 and above) into
    // the window's average plot.
    std::function<bool(CerebrixZnDoc* doc, const QString& avgFile, TimeCoursePlotDlg* plot)>
        readEventRelatedAveragingFile;
    std::function<bool(CerebrixZnDoc* doc, TimeCoursePlotDlg* plot, int& status)> averageEvents;

    // Mean time course of the window's region in another run (kind 1 FMR,
    // kind 2 VTC, kind 3 MTC with its mapping file and run index).
    std::function<bool(CerebrixZnDoc* doc, const QString& runFile, TimeCoursePlotDlg* plot, std::vector<float>& out)>
        regionTimeCourseOfRun;
    std::function<bool(CerebrixZnDoc* doc, const QString& mtcFile, const QString& ssmFile, TimeCoursePlotDlg* plot,
                       int run, std::vector<float>& out)>
        regionTimeCourseOfMTCRun;

    // Regions from the plot.
    std::function<void(CerebrixZnDoc* doc, TimeCoursePlotDlg* plot)> defineVOI;
    std::function<void(TimeCoursePlotDlg* plot)> definePOI;
    // Runs the region GLM dialog modally over the window's curves.
    std::function<void(TimeCoursePlotDlg* plot)> runROIGLMDlg;

    // Map lookups of the region report (return 0 when the location is rejected).
    std::function<RoiReportMapInfo(CerebrixZnDoc* doc)> mapInfo;
    std::function<int(CerebrixZnDoc* doc, int x, int y, int slice, float& stat, float& p)> getStatAndPValueFMR;
    std::function<int(CerebrixZnDoc* doc, int x, int y, int z, int map, float& stat, float& p)> getStatAndPValueVMP;

    // Mesh windows: reads column `column` of the vertex mapping table from an SSM file.
    std::function<bool(const QString& ssmFile, int column, std::vector<std::vector<int>>& table)> readSSMColumn;

    // Surface view and mesh time courses (kind 3).
    std::function<QObject*(CerebrixZnDoc* doc)> surfaceViewOf;   // null when not linked
    std::function<void(QObject* view, int patch)> deleteFuncPatch;
    std::function<void(QObject* view)> refreshSurfaceView;
    std::function<void(QObject* view, TimeCoursePlotDlg* plot)> forgetMeshWindow;
    std::function<QList<TimeCoursePlotDlg*>(QObject* view)> meshWindows;
    // Re-extracts every curve of the window from its mesh's MTC.
    std::function<bool(TimeCoursePlotDlg* plot)> timeCourseFromMTC;
    // Links another MTC (and mapping file) to the window's mesh.
    std::function<bool(TimeCoursePlotDlg* plot, const QString& mtcFile, const QString& ssmFile)> switchToMTC;
    // Copies the mesh's protocol into the window.
    std::function<void(TimeCoursePlotDlg* plot, SurfaceMesh* mesh)> protocolFromMesh;
    // Whether the mesh holds a vertex map read from this mapping file.
    std::function<bool(SurfaceMesh* mesh, const QString& ssmFile)> meshHasMapping;

    // Slice view of the window's document.
    std::function<void(CerebrixZnDoc* doc, QKeyEvent* event)> forwardKeyToView;
    std::function<void(CerebrixZnDoc* doc, bool rerenderVolume)> repaintView;
};

inline TimeCoursePlotHooks g_TimeCoursePlotHooks;

inline void resetTimeCoursePlotHooks() { g_TimeCoursePlotHooks = TimeCoursePlotHooks{}; }
