/*
 * Formats one seed position as two small text files and saves them. The source-analysis file, when
 * wanted, goes first to its exchange folder and then to the copy folder; the dipole file comes
 * last. The first failure ends the sequence, leaving files already saved in place and later ones
 * untouched.
 */
#include "emeg/besa_seed_files.h"

#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QDir>
#include <QFileInfo>

QByteArray besaSourceFileText(float x, float y, float z)
{
    QByteArray out = "FSA_1.10\n";
    out += "type         x-loc      y-loc      z-loc       x-ori      y-ori      z-ori        color  stat  size\n";
    out += QByteArray(99, '=') + '\n';
    // Ten tokens below three header lines, as parseBesaDipoleText expects: the colour 255 reads
    // back as pure red, with state 0 and size 4.
    out += QString::asprintf(
        "SngDip   %9.4f  %9.4f  %9.4f    0.000000   0.000000   0.000000          255     0  4.00\n", double(x),
        double(y), double(z)).toLatin1();
    return out;
}

QByteArray seedDipoleFileText(const SeedPoint& seed, int dimX, int dimY, int dimZ)
{
    // Halving as float keeps the half of an odd size: 181 gives 90.5. With a size of 256, a seed
    // at 100 is written as -28.0000.
    const float ox = float(dimX) / 2.0f, oy = float(dimY) / 2.0f, oz = float(dimZ) / 2.0f;
    QByteArray out = "FileVersion: 1\n";
    out += "CoordsType:  CXI\n";
    out += QString::asprintf("Origin:      %9.4f %9.4f %9.4f\n", double(ox), double(oy), double(oz)).toLatin1();
    out += "NrOfDipoles: 1\n\n";
    // The fields follow the record order of dipoleTableText: name, position, orientation, three
    // colour parts, flags, size and nearest vertex, here -1 for none.
    out += QString::asprintf(
        "\"Seeded dipole\"  %9.4f  %9.4f  %9.4f   0.0000   0.0000   0.0000   255 0   0    0  4.00   -1\n",
        double(seed.x - ox), double(seed.y - oy), double(seed.z - oz)).toLatin1();
    return out;
}

bool writeSeedFiles(const SeedFileFolders& f, bool withBESA, const SeedPoint& seed, float bx, float by, float bz,
                    int dimX, int dimY, int dimZ, QString& why)
{
    if (withBESA) {
        const QByteArray fsa = besaSourceFileText(bx, by, bz);
        const QString path = combinePathAndFileName(f.besaFolder, QStringLiteral("SEED_SA.FSA"));
        if (!saveBytesSafely(path, fsa, why)) {
            why = QStringLiteral("%1: %2").arg(path, why);
            return false;
        }
        if (!f.copyFolder.isEmpty()) {
            QDir().mkpath(f.copyFolder);
            const QString copy = combinePathAndFileName(f.copyFolder, QStringLiteral("SEED_SA.FSA"));
            // When both folders lead to the same absolute path, the file has just been written and
            // the second save is skipped.
            if (QFileInfo(copy).absoluteFilePath() != QFileInfo(path).absoluteFilePath() &&
                !saveBytesSafely(copy, fsa, why)) {
                why = QStringLiteral("%1: %2").arg(copy, why);
                return false;
            }
        }
    }
    const QString dpl = combinePathAndFileName(f.dipoleFolder, QStringLiteral("seed_point.dpl"));
    if (!saveBytesSafely(dpl, seedDipoleFileText(seed, dimX, dimY, dimZ), why)) {
        why = QStringLiteral("%1: %2").arg(dpl, why);
        return false;
    }
    return true;
}
