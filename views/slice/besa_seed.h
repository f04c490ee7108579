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

#include "emeg/besa_seed_files.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

struct ClusterTables;

// The mean voxel of every gathered cluster (allRegions) or of the current one;
// false, seed unchanged, when they hold no voxel.
bool clusterSeedCentre(const ClusterTables& tables, bool allRegions, SeedPoint& seed);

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
