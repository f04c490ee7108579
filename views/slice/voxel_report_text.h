#pragma once
// Texts of the voxel and pixel reports of the slice view: one line per shown
// anatomical map with its statistic and p value, the VOI under the voxel, the
// block put on the information page, and the slice map text of functional
// projects. Pure functions; the view gathers the values.
//
//   MapReportInput in; in.mapNumber = 1; in.value = 4.5f; in.vmpType = kMapTypeT; in.df1 = 20;
//   QString line = anatomicalMapText(in);   // "   VMP 1:  t(20) = 4.5  p < 0.000..."

#include "maps/map_type.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// "p < %8.6f" above 0.000001, else "p < %6.4e".
QString reportPValueText(double p);

// Degrees of freedom of random-effects maps: subjects - 1, or - 2 with two groups.
int rfxDegreesOfFreedom(int nrOfSubjects, bool twoGroups);

struct MapReportInput {
    int mapNumber = 1;          // from 1
    float value = 0.0f;
    int vmpType = kMapTypeT;    // the map's own type and degrees of freedom
    int df1 = 0;
    int df2 = 0;
    int currentMapType = kMapTypeT; // the document's
    bool rfxGLM = false;
    int nrOfSubjects = 0;
    bool rfxTwoGroups = false;
};

// Text of one shown map at a voxel (empty for a type no rule covers).
QString anatomicalMapText(const MapReportInput& in);

// "  VOI: name", "  VOI: -" for an entry 255 or past the list; empty when
// the overlay is not shown or absent.
QString voiReportText(bool showOverlay, const std::vector<std::uint8_t>& overlay, size_t voxelIndex,
                      const QStringList& voiNames);

// The block that goes on top of the information page.
QString voxelReportPage(const QString& voxelText, const QString& mapList, const QString& voiText);

struct SliceMapReportInput {
    float value = 0.0f;
    int mapType = kMapTypeT;    // currentMapType
    int df1 = 0;
    int df2 = 0;
    bool rfxGLM = false;
    int nrOfSubjects = 0;
    bool rfxTwoGroups = false;
};

// Text of the first slice map at a pixel of a functional project.
QString sliceMapText(const SliceMapReportInput& in);
