#pragma once
// The seed files of a dipole model: "SEED_SA.FSA" (the source-analysis
// program's model format, in its head coordinates) and "seed_point.dpl" (our
// dipole format, in voxels relative to the volume centre). The slice view and
// the 3D view both write them.
//
//   QString why;
//   if (!writeSeedFiles({PathToBESA, copyFolder, getCurrentDir()}, userHasBESA, seed, bx, by, bz, dx, dy, dz, why))
//       showWarningMessageBox("ERROR - " + why);

#include <QByteArray>
#include <QString>

struct SeedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int voxelCount = 0;   // 0: the clicked voxel itself
};

// File texts, byte for byte.
QByteArray besaSourceFileText(float besaX, float besaY, float besaZ);
QByteArray seedDipoleFileText(const SeedPoint& seed, int dimX, int dimY, int dimZ);

// Folders of the seed files: the exchange folder of the source-analysis
// program (empty: the bare file name), the data folder that keeps a copy,
// and the folder of the dipole file.
struct SeedFileFolders {
    QString besaFolder;
    QString copyFolder;
    QString dipoleFolder;
};

// Writes "SEED_SA.FSA" (only withBESA) to the exchange folder and its copy,
// then "seed_point.dpl"; each replaces an earlier file only when written
// whole. False with the reason at the first failure.
[[nodiscard]] bool writeSeedFiles(const SeedFileFolders& folders, bool withBESA, const SeedPoint& seed,
                                  float besaX, float besaY, float besaZ, int dimX, int dimY, int dimZ, QString& why);
