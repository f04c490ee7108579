/*
 * Keeps three head landmarks with their markers and turns them into FDP text and back. Setting a
 * point updates its coordinates, flag and marker together, while clearing touches the flag alone.
 * Reading goes from the file through the parser, which defines the landmarks only once all three
 * points have been read. Writing builds the whole text first and hands it over in one piece, and
 * failures come back as a reason for the caller to show.
 */
#include "emeg/head_fiducials.h"

#include "emeg/text_tokens.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

namespace {

// Three keyword lines and a file name: anything far larger is no FDP file.
constexpr qint64 kMaxFdpFileSize = qint64(1) << 20;

// Pads to 19 columns so the values line up. The longest keyword, "RightPreauricular:", has 18
// characters and so keeps one space; one of 19 or more would run into its value.
QByteArray keyword(const char* word)
{
    return QByteArray(word).leftJustified(19, ' ');
}

}  // namespace

// The markers share size and colour from the start; their positions come later, from set.
HeadFiducials::HeadFiducials()
{
    for (DipoleRecord& m : m_markers) {
        m.size = 2.0f;
        m.red = 200;
        m.green = 200;
        m.blue = 255;
    }
}

// The only place that moves a marker, so marker and point cannot drift apart.
void HeadFiducials::set(Fiducial f, const C3dVector& p)
{
    m_points[index(f)] = p;
    m_defined[index(f)] = true;
    m_markers[index(f)].position = p;
}

void HeadFiducials::reset()
{
    m_defined = {false, false, false};
}

// A gap is filled first: with nasion and right defined but left cleared, p becomes the left point.
// When nothing is free, `which` is not written.
bool HeadFiducials::pick(const C3dVector& p, Fiducial* which)
{
    for (const Fiducial f : {Fiducial::Nasion, Fiducial::LeftPreauricular, Fiducial::RightPreauricular}) {
        if (!isDefined(f)) {
            set(f, p);
            if (which)
                *which = f;
            return true;
        }
    }
    return false;
}

// The flags are not consulted: a point never set is written as zeros, a cleared one with its last
// coordinates.
QByteArray fdpText(const HeadFiducials& fiducials, const QString& meshFileName)
{
    return keyword("FileVersion:") + "1\n" + keyword("UsedMeshFile:") + '"' + meshFileName.toUtf8() + "\"\n\n"
           + keyword("Nasion:") + pointFileTriple(fiducials.point(Fiducial::Nasion)) + '\n'
           + keyword("LeftPreauricular:") + pointFileTriple(fiducials.point(Fiducial::LeftPreauricular)) + '\n'
           + keyword("RightPreauricular:") + pointFileTriple(fiducials.point(Fiducial::RightPreauricular)) + '\n';
}

bool parseFdp(const QByteArray& text, HeadFiducials& fiducials, QString& meshFileName, QString& why)
{
    TextTokens tokens(text);
    QByteArray word;
    QByteArray mesh;
    // Skips "FileVersion:", its value and "UsedMeshFile:" by position without comparing them. The
    // points' keywords are skipped the same way, so the order of the lines decides which landmark
    // gets which numbers.
    if (!tokens.word(word) || !tokens.word(word) || !tokens.word(word) || !tokens.quoted(mesh)) {
        why = QStringLiteral("ERROR - Can not read fiducials: the header is incomplete.");
        return false;
    }
    // Collected apart from `fiducials`, so an error at the third point does not leave the first
    // two changed.
    std::array<C3dVector, 3> points{C3dVector(0.f, 0.f, 0.f), C3dVector(0.f, 0.f, 0.f), C3dVector(0.f, 0.f, 0.f)};
    for (size_t i = 0; i < points.size(); ++i) {
        if (!tokens.word(word) || !tokens.vector(points[i])) {
            why = QStringLiteral("ERROR - Can not read fiducials: point %1 of 3 is missing or holds a value that is "
                                 "no number.")
                      .arg(i + 1);
            return false;
        }
    }
    fiducials.set(Fiducial::Nasion, points[0]);
    fiducials.set(Fiducial::LeftPreauricular, points[1]);
    fiducials.set(Fiducial::RightPreauricular, points[2]);
    meshFileName = QString::fromUtf8(mesh);
    convertWinDirSlashes2UnixSlashes(meshFileName);
    return true;
}

bool readFdpFile(const QString& fileName, HeadFiducials& fiducials, QString& meshFileName, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file, kMaxFdpFileSize)) {
        why = QStringLiteral("ERROR - Can not open file !");
        return false;
    }
    return parseFdp(file.readAll(), fiducials, meshFileName, why);
}

bool writeFdpFile(const QString& fileName, const HeadFiducials& fiducials, const QString& meshFileName, QString& why)
{
    if (saveBytesSafely(fileName, fdpText(fiducials, meshFileName), why))
        return true;
    // The right side is built before the assignment, so the old reason can be part of the new one.
    // Passing both values in one arg call keeps a "%2" inside the file name from being replaced.
    why = QStringLiteral("ERROR - Can not write fiducials file \"%1\": %2").arg(fileName, why);
    return false;
}

QString fdpSaveName(const QString& chosen)
{
    return getExtension(chosen) == QLatin1String("fdp") ? chosen : chosen + QStringLiteral(".fdp");
}
