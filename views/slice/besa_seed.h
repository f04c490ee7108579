#pragma once
// A seed point for a dipole model, handed to an outside source-analysis
// program through files: "SEED_SA.FSA" (its source-file format, in its head
// coordinates) and "seed_point.dpl" (our dipole format, in voxels relative
// to the volume centre). The seed is a clicked voxel or the voxel-weighted
// centre of the gathered map clusters.
//
//   SeedPoint seed{float(x), float(y), float(z), 0};
//   clusterSeedCentre(doc, true, seed);
//   QString why;
//   if (!saveBytesSafely(dplPath, seedDipoleFileText(seed, dimX, dimY, dimZ), why)) ...

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

struct ClusterTables;

struct SeedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int voxelCount = 0;   // 0: the clicked voxel itself
};

// The mean voxel of every gathered cluster (allRegions) or of the current one;
// false, seed unchanged, when they hold no voxel.
bool clusterSeedCentre(const ClusterTables& tables, bool allRegions, SeedPoint& seed);

// File texts, byte for byte.
QByteArray besaSourceFileText(float besaX, float besaY, float besaZ);
QByteArray seedDipoleFileText(const SeedPoint& seed, int dimX, int dimY, int dimZ);

// The seed description of the seed dialog.
QString seedDialogText(bool userHasBESA, const SeedPoint& seed, float besaX, float besaY, float besaZ);

// What the linked 3D window tells the export; the surface view installs the
// query (unset: no window).
struct BesaSurfaceLink {
    bool windowAvailable = false;
    bool hasMesh = false;
    bool transformationDefined = false;
    // Voxel coordinates to the head coordinates of the source analysis.
    std::function<void(float& x, float& y, float& z)> toHeadCoordinates;
};
inline std::function<BesaSurfaceLink(QObject* document)> g_besaSurfaceLink;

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
