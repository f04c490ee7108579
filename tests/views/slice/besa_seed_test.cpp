// Dipole seed export: the two seed files against an independent Python
// formatting of their layouts, the voxel-weighted centre of gathered
// clusters, the seed dialog's texts and where the files go.

#include "views/slice/besa_seed.h"

#include "maps/cluster_tables.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The layouts written by Python's own %-formatting.
QByteArray pythonText(const QString& body, const QStringList& args)
{
    QString out;
    // The body finds the arguments as floats in v and writes its text to standard output, which
    // comes back in out. EXPECT is used because ASSERT would need a function returning void.
    EXPECT_TRUE(runPython(QStringLiteral("import sys\nv = [float(a) for a in sys.argv[1:]]\n") + body, out, args))
        << out.toStdString();
    return out.toLatin1();
}

// The marker keeps a missing file apart from an empty one and shows up readably when a comparison
// fails.
QByteArray bytesOrMissing(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SeedFiles, MatchTheirLayoutsByteForByte)
{
    struct Case {
        SeedPoint seed;
        int dims[3];
    } cases[] = {
        {{128, 128, 128, 0}, {256, 256, 256}},   // centre: dipole at 0 0 0
        {{3.25f, 200.5f, 17.0f, 12}, {181, 217, 181}},
        {{0, 0, 0, 0}, {11, 5, 3}},
    };
    for (const Case& c : cases) {
        // Nine significant digits are enough to restore any float exactly, so Python starts from
        // the same coordinates as the C++ code. The voxel count is not passed, and so the match
        // also shows that it has no place in either file.
        const QStringList args{QString::number(c.seed.x, 'g', 9), QString::number(c.seed.y, 'g', 9),
                               QString::number(c.seed.z, 'g', 9), QString::number(c.dims[0]),
                               QString::number(c.dims[1]), QString::number(c.dims[2])};
        // The dipole is stored relative to the middle of the volume, with halves kept. For the
        // second case the origin is 90.5 108.5 90.5, and the seed 3.25 200.5 17 becomes -87.25 92
        // -73.5. Whole-number division would shift it by half a voxel.
        const QByteArray dpl = pythonText(
            QStringLiteral("o = [d / 2 for d in v[3:]]\n"
                           "sys.stdout.write('FileVersion: 1\\nCoordsType:  CXI\\n'\n"
                           "  + 'Origin:      %9.4f %9.4f %9.4f\\n' % tuple(o) + 'NrOfDipoles: 1\\n\\n'\n"
                           "  + '\"Seeded dipole\"  %9.4f  %9.4f  %9.4f   0.0000   0.0000   0.0000   255 0   0    0  "
                           "4.00   -1\\n' % tuple(v[i] - o[i] for i in range(3)))\n"),
            args);
        EXPECT_EQ(seedDipoleFileText(c.seed, c.dims[0], c.dims[1], c.dims[2]), dpl) << c.seed.x;
        // Here the coordinates go in as they are, with no origin subtracted. The header must be 99
        // characters long to match the row of '=' below it, which the script asserts before
        // writing.
        const QByteArray fsa = pythonText(
            QStringLiteral("head = 'type'.ljust(13) + 'x-loc      y-loc      z-loc       x-ori      y-ori      z-ori"
                           "        color  stat  size'\n"
                           "assert len(head) == 99\n"
                           "sys.stdout.write('FSA_1.10\\n' + head + '\\n' + '=' * 99 + '\\n' + 'SngDip   %9.4f  %9.4f  "
                           "%9.4f    0.000000   0.000000   0.000000          255     0  4.00\\n' % tuple(v[:3]))\n"),
            args);
        EXPECT_EQ(besaSourceFileText(c.seed.x, c.seed.y, c.seed.z), fsa) << c.seed.x;
    }
    // The example of a 256-voxel cube.
    EXPECT_TRUE(seedDipoleFileText({128, 128, 128, 0}, 256, 256, 256)
                    .contains("Origin:       128.0000  128.0000  128.0000\nNrOfDipoles: 1\n\n\"Seeded dipole\"     "
                              "0.0000     0.0000     0.0000   "));
}

// Three clusters of different sizes, so that weighting by voxels gives another result than
// averaging the clusters. The index counts from 0, so 2 makes the last one current.
ClusterTables gathered()
{
    ClusterTables t;
    t.clusterVoxels = {{{1, 2, 3, 0}, {3, 2, 3, 0}},
                       {{10, 10, 10, 0}},
                       {{0, 0, 0, 0}, {0, 0, 6, 0}, {0, 9, 0, 0}}};
    t.clusterSizes = {2, 1, 3};
    t.clusterCount = 3;
    t.clusterIndex = 2;
    return t;
}

TEST(SeedCentre, IsTheVoxelWeightedMeanOfTheGatheredOrTheCurrentCluster)
{
    // Starts away from the expected result, so a centre that was never written would show.
    SeedPoint all{5, 5, 5, 0};
    // The flag true takes all gathered clusters. Averaging the cluster means instead would give x
    // = (2 + 10 + 0) / 3 = 4, not 14 / 6.
    ASSERT_TRUE(clusterSeedCentre(gathered(), true, all));
    // (1 + 3 + 10 + 0 + 0 + 0) / 6, (2 + 2 + 10 + 0 + 0 + 9) / 6, (3 + 3 + 10 + 0 + 6 + 0) / 6
    EXPECT_FLOAT_EQ(all.x, 14.0f / 6);
    EXPECT_FLOAT_EQ(all.y, 23.0f / 6);
    EXPECT_FLOAT_EQ(all.z, 22.0f / 6);
    EXPECT_EQ(all.voxelCount, 6);

    SeedPoint current{5, 5, 5, 0};
    // With false only the current cluster counts: its three voxels sum to 0, 9 and 6, giving the
    // centre 0, 3, 2.
    ASSERT_TRUE(clusterSeedCentre(gathered(), false, current));
    EXPECT_EQ(std::make_tuple(current.x, current.y, current.z, current.voxelCount), std::make_tuple(0.0f, 3.0f, 2.0f, 3));

    // A replaced cluster whose size is 0 counts nothing; no voxels at all keeps the seed.
    ClusterTables t = gathered();
    // The voxel lists stay filled, so this shows that the sizes decide what counts.
    t.clusterSizes = {0, 0, 0};
    SeedPoint kept{5, 6, 7, 0};
    EXPECT_FALSE(clusterSeedCentre(t, true, kept));
    // With -1 no cluster is current, and the call must return false without using the index on the
    // lists.
    t.clusterIndex = -1;
    EXPECT_FALSE(clusterSeedCentre(t, false, kept));
    EXPECT_EQ(std::make_tuple(kept.x, kept.y, kept.z, kept.voxelCount), std::make_tuple(5.0f, 6.0f, 7.0f, 0));
}

TEST(SeedDialog, TextHasTheFourForms)
{
    // The voxel count picks the wording: 0 reads as a single selected voxel, anything above as a
    // cluster with its number and centre.
    const SeedPoint voxel{12, 34.5f, 6, 0}, cluster{12, 34.5f, 6, 40};
    EXPECT_EQ(seedDialogText(false, voxel, 0, 0, 0),
              QStringLiteral("<br><b>Selected voxel:</b>   x =   12.0   y =   34.5   z =    6.0"));
    EXPECT_EQ(seedDialogText(false, cluster, 0, 0, 0),
              QStringLiteral("<br><b>Number of voxels:</b> 40<br><b>Cluster centre:</b>   x =   12.0   y =   34.5   z "
                             "=    6.0"));
    // The first argument adds the second line of coordinates, taken from the last three arguments.
    // Numbers are rounded to one decimal and padded to six characters, so -1.24 appears as "
    // -1.2".
    EXPECT_EQ(seedDialogText(true, voxel, -1.24f, 2, 300),
              QStringLiteral("<br><b>Selected voxel:</b>   x =   12.0   y =   34.5   z =    6.0<br><b>BESA "
                             "coordinates:</b> x =   -1.2   y =    2.0   z =  300.0"));
    // Start and end are enough here, since the earlier checks cover the wording of both parts in
    // full.
    EXPECT_TRUE(seedDialogText(true, cluster, 1, 2, 3).startsWith(QStringLiteral("<br><b>Number of voxels:</b> 40")));
    EXPECT_TRUE(seedDialogText(true, cluster, 1, 2, 3).endsWith(QStringLiteral("z =    3.0")));
}

TEST(SeedFiles, GoToTheirFoldersAndReportFailures)
{
    QTemporaryDir dir;
    // The second folder is deliberately not created below, while the other two are.
    const QString besa = dir.filePath("besa"), copy = dir.filePath("data/copy"), dipole = dir.filePath("work");
    QDir().mkpath(besa);
    QDir().mkpath(dipole);
    const SeedPoint seed{10, 20, 30, 0};
    QString why;
    // The three numbers after the seed go to the FSA files and the last three are the volume's
    // dimensions. The dipole is therefore stored at 10 - 20, 20 - 25 and 30 - 30, that is -10 -5
    // 0.
    ASSERT_TRUE(writeSeedFiles({besa, copy, dipole}, true, seed, 1, 2, 3, 40, 50, 60, why)) << why.toStdString();
    EXPECT_EQ(bytesOrMissing(besa + "/SEED_SA.FSA"), besaSourceFileText(1, 2, 3));
    EXPECT_EQ(bytesOrMissing(copy + "/SEED_SA.FSA"), besaSourceFileText(1, 2, 3));   // the data folder is made
    EXPECT_EQ(bytesOrMissing(dipole + "/seed_point.dpl"), seedDipoleFileText(seed, 40, 50, 60));

    // Without the outside program only the dipole file is written, replacing the old one.
    QTemporaryDir other;
    // Differs from the first seed in x, so an old dipole file left in place would fail the
    // comparison.
    const SeedPoint moved{11, 20, 30, 0};
    // The first folder exists this time, so the absent FSA file is due to the flag and not to a
    // failed write.
    ASSERT_TRUE(writeSeedFiles({other.path(), other.filePath("copy"), dipole}, false, moved, 0, 0, 0, 40, 50, 60, why));
    EXPECT_FALSE(QFile::exists(other.filePath("SEED_SA.FSA")));
    EXPECT_FALSE(QFile::exists(other.filePath("copy/SEED_SA.FSA")));
    EXPECT_EQ(bytesOrMissing(dipole + "/seed_point.dpl"), seedDipoleFileText(moved, 40, 50, 60));

    // An exchange folder that does not exist: refused with the file named, no dipole file.
    const QString fresh = dir.filePath("fresh");
    QDir().mkpath(fresh);
    // An empty folder is used for the dipole because the earlier one already holds a file. It
    // exists and could be written to, so the absent file shows that the failed exchange file stops
    // the call first.
    EXPECT_FALSE(writeSeedFiles({dir.filePath("missing"), copy, fresh}, true, seed, 1, 2, 3, 40, 50, 60, why));
    EXPECT_TRUE(why.contains(QLatin1String("missing/SEED_SA.FSA"))) << why.toStdString();
    EXPECT_FALSE(QFile::exists(fresh + "/seed_point.dpl"));
}

}  // namespace
