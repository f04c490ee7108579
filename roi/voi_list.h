#pragma once
// The one VOI list of the main window: named, coloured voxel lists of the
// anatomical space, VOI after VOI in one flat vector of triples, with the
// VTC files attached to them and the colour table of the overlay.
//
//   VoiList& l = mainWindow->voiList;
//   int i = l.getVOIIndexFromVOIName("FFA_S01");
//   for (const VoiVoxel& v : voiInternalVoxels(l, i, doc.acPoint, radiological)) ...
//
// Coordinates: internal (column, row, slice; the slice axis is left-right) or
// Talairach (X left-right, Y anterior-posterior, Z inferior-superior, mm from
// the AC), one system for the whole list (voiCoordsTAL).

#include "views/slice/slice_region_fields.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

struct VoiVoxel {
    int x = 0, y = 0, z = 0;
};

class VoisReplace;
struct VoiLoadResult;
class QByteArray;

struct VoiList {
    QString voiFileName;
    QStringList voiNames;
    QStringList voiVTCFiles;
    bool voiCoordsTAL = false;
    bool voiSignificantOnly = false;
    bool voiModified = false;
    int nrOfVOIs = 0;
    int nrOfVOIVTCs = 0;
    std::vector<std::int32_t> voiNrOfVoxels;
    std::vector<std::int32_t> voiFirstVoxel;   // in voxels, not integers
    std::vector<std::int32_t> voiVoxels;       // three integers per voxel
    std::vector<std::int32_t> voiCombinationIndices;
    QStringList voiSubjects;
    QStringList voiPureNames;
    int nrOfVOISubjects = 0;
    int nrOfPureVOIs = 0;
    bool voiNamingVOISubj = true;              // "<VOI>_<SUBJ>"; false: "<SUBJ>_<VOI>"
    bool subjectSpecificVOIs = false;
    std::array<std::uint8_t, 256> overlayColorsR{};
    std::array<std::uint8_t, 256> overlayColorsG{};
    std::array<std::uint8_t, 256> overlayColorsB{};

    VoiList() { resetColours(); }
    VoiList(const VoiList&) = default;
    VoiList(VoiList&&) noexcept = default;
    // The main window's start colours: 0..5 fixed, the rest white, 255 black.
    void resetColours();

    // First VOI of exactly this name (case-sensitive), or -1.
    int getVOIIndexFromVOIName(const QString& name) const;
    // Compatibility name used by the slice view.
    int indexOf(const QString& name) const { return getVOIIndexFromVOIName(name); }
    // Whether VOI i exists and its voxels lie inside the flat list.
    bool validVoi(int i) const;
    // Colour-table entry of VOI i (VOIs past the table share its last VOI entry).
    static int colourEntry(int i) { return i < 0 ? 0 : (i < 256 ? i : 254); }
    // True when the counts, starts and voxel vector agree.
    bool consistent() const;

private:
    // The whole list is cleared or replaced only through a VoisReplace
    // (roi/voi_file.h), which asks first, and by the file parser the asking
    // load alone calls; adding or editing a VOI is an edit, not a replace.
    friend class VoisReplace;
    friend VoiLoadResult parseVoiText(const QByteArray& text, const QString& folder, bool append, VoiList& list);
    VoiList& operator=(const VoiList&) = default;
    VoiList& operator=(VoiList&&) noexcept = default;
    // Empties the VOIs, VTCs and subject lists; keeps options and colours.
    void clearVois();
};

// ---- Coordinates ----

// Document-based conversions with the AC point and the left-right convention.
VoiVoxel internalToTalairach(const VoiVoxel& v, const AcPoint& ac, bool radiological);
VoiVoxel talairachToInternal(const VoiVoxel& t, const AcPoint& ac, bool radiological);
// Fixed 256 work grid (centre 128, radiological): Talairach <-> grid.
VoiVoxel talairachToGrid(const VoiVoxel& t);
VoiVoxel gridToTalairach(const VoiVoxel& g);
// Inside grid indices 1..255 on every axis.
inline bool onWorkGrid(const VoiVoxel& g)
{
    return g.x >= 1 && g.x <= 255 && g.y >= 1 && g.y <= 255 && g.z >= 1 && g.z <= 255;
}

// The stored triples of VOI i as they are; empty for an invalid index.
std::vector<VoiVoxel> voiStoredVoxels(const VoiList& list, int i);
// Internal coordinates of VOI i (Talairach lists converted by the document rule).
std::vector<VoiVoxel> voiInternalVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological);
// Talairach coordinates of VOI i (internal lists converted by the document rule).
std::vector<VoiVoxel> voiTalairachVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological);
// Work-grid cell of a stored triple (identity for internal lists).
VoiVoxel voiGridCell(const VoiList& list, const int* triple);

// ---- Names and subjects ----

// Splits a VOI name by the list's convention; false when it holds no "_".
bool splitVoiName(const QString& name, bool voiThenSubject, QString& subject, QString& pureName);
QString joinVoiName(const QString& subject, const QString& pureName, bool voiThenSubject);
// Rebuilds voiSubjects / voiPureNames and their counts; false for fewer than
// two VOIs or a name without "_".
bool createVOIsSubjectsRepresentation(VoiList& list);
// File name without folder cut before its first "_"; empty without one.
QString getSubjectIDFromVTCFileName(const QString& vtcFile);
// VOI of pure name number pureIndex for the subject of vtcFile; -1 when none.
int getVOIIndexFromPureVOIIndexAndVTCFileName(const VoiList& list, int pureIndex, const QString& vtcFile);
