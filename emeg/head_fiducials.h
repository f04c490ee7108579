#pragma once
// The three landmarks of a 3D view's head mesh (nasion, left and right
// preauricular point) in the current mesh's coordinates, a sphere marker
// each, and their FDP file. Clearing a point clears only its flag: its
// coordinates and marker stay.
//
//   HeadFiducials f;
//   f.pick(point);                     // the first point not yet defined
//   if (!writeFdpFile(name, f, meshFile, why)) showWarningMessageBox(why);

#include "emeg/dipole_record.h"

#include <QByteArray>
#include <QString>

#include <array>

enum class Fiducial { Nasion = 0, LeftPreauricular = 1, RightPreauricular = 2 };

class HeadFiducials
{
public:
    HeadFiducials();

    const C3dVector& point(Fiducial f) const { return m_points[index(f)]; }
    bool isDefined(Fiducial f) const { return m_defined[index(f)]; }
    bool allDefined() const { return m_defined[0] && m_defined[1] && m_defined[2]; }
    // Markers in the order nasion, left, right; positions in plain mesh coordinates.
    const std::array<DipoleRecord, 3>& markers() const { return m_markers; }
    int showMarkers = 1;

    // Defines the point: coordinates, flag and marker position.
    void set(Fiducial f, const C3dVector& p);
    void clear(Fiducial f) { m_defined[index(f)] = false; }
    // Clears the three flags.
    void reset();
    // Gives p to the first point not defined (nasion, left, right) and says
    // which; false when all three are defined, nothing then changes.
    bool pick(const C3dVector& p, Fiducial* which = nullptr);

private:
    static size_t index(Fiducial f) { return size_t(f); }
    std::array<C3dVector, 3> m_points{C3dVector(0.f, 0.f, 0.f), C3dVector(0.f, 0.f, 0.f), C3dVector(0.f, 0.f, 0.f)};
    std::array<bool, 3> m_defined{false, false, false};
    std::array<DipoleRecord, 3> m_markers;
};

// The FDP text: all three points whether defined or not, and the mesh file the view shows.
QByteArray fdpText(const HeadFiducials& fiducials, const QString& meshFileName);

// Reads the three points of an FDP text and defines them all; the mesh file
// named goes to `meshFileName` (slashes made forward). A text without nine
// numbers is refused with a reason and `fiducials` stays as it was.
[[nodiscard]] bool parseFdp(const QByteArray& text, HeadFiducials& fiducials, QString& meshFileName, QString& why);
// The same for a file; "ERROR - Can not open file !" when it cannot be read.
[[nodiscard]] bool readFdpFile(const QString& fileName, HeadFiducials& fiducials, QString& meshFileName, QString& why);
// Replaces the file only when the whole text was written; false with the reason otherwise.
[[nodiscard]] bool writeFdpFile(const QString& fileName, const HeadFiducials& fiducials, const QString& meshFileName,
                                QString& why);

// A chosen save name with ".fdp" appended unless its last extension already is that one (any case).
QString fdpSaveName(const QString& chosen);
