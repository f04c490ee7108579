// The group data simulator run through the real host on a 256-voxel VMR: the
// files of every subject, read back with the program's readers, and the
// time courses checked by an independent reader in numpy.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_loader.h"
#include "protocols/prt_file.h"
#include "spatial/vtc_file.h"
#include "tests/plugins/gds_sample.h"
#include "tests/support/one_document_plugin_host.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Host = OneDocumentPluginHost;

// Runs the data simulator plug-in on generated control files and checks what it writes or refuses.
// talairachVMR supplies a volume of zeros; Simulator gives it to a one-document host, saves the
// control text in a temporary folder, queues that path as the answer to the file question and
// launches the plug-in. The tests then read the results back from the same folder, so simulate has
// to run before any file is opened. One test follows a full two-group study, the other covers a
// low signal level and refused input.
std::unique_ptr<CerebrixZnDoc> talairachVMR(int dim = 256)
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".vmr");
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = dim;
    doc->VMRData.assign(size_t(dim) * size_t(dim) * size_t(dim), 0);
    return doc;
}

struct Simulator {
    RecordingFeedback feedback;
    QTemporaryDir dir;
    Host host;
    std::unique_ptr<CerebrixZnDoc> doc = talairachVMR();
    // Taken when the object is built, so simulate can return to this folder after the plug-in has
    // run.
    QString previous = QDir::currentPath();

    // Runs the plug-in on `text` as the chosen control file; true when it ran to its end.
    bool simulate(const std::string& text)
    {
        const QString gds = dir.filePath(QStringLiteral("study.gds"));
        QFile f(gds);
        // A short write counts as a failure, so a refusal by the plug-in cannot stem from a
        // half-written control file.
        if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return false;
        f.close();
        // Set at each run and not at construction, so a test may exchange doc first, as the
        // 128-voxel case does. The host gets a plain pointer; the document stays owned by this
        // struct.
        host.doc = doc.get();
        feedback.fileAnswers.push_back(gds);
        // The state of std::rand belongs to the whole process. Seeding it before each launch gives
        // draws from it the same start, whatever ran before.
        std::srand(4711);
        QString reason;
        const bool launched = launchPlugin(QStringLiteral(CXZN_DATA_SIMULATOR_PLUGIN), reason);
        // Done whether or not the launch succeeded. Otherwise a changed working folder would
        // become the next Simulator's starting folder, and it could be a temporary one that is
        // deleted with this object.
        QDir::setCurrent(previous);
        // Both conditions are needed: the launch result speaks for the host, the log line shows
        // that the plug-in reached its end.
        return launched && feedback.logLines.contains(QStringLiteral("// Plugin>  Group Data Simulator Plugin completed!"));
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST(DataSimulator, WritesProtocolDesignAndTimeCoursePerSubject)
{
    Simulator run;
    const GdsSample sample;
    ASSERT_TRUE(run.simulate(sample.text())) << run.feedback.lastMessageText().toStdString();
    EXPECT_TRUE(run.feedback.logLines.contains(QStringLiteral("// Plugin>  Dims of created VTCs, X: 10  Y: 10  Z: 10")));

    // Six subjects, numbered on across the two groups.
    const QStringList bases = {"S1_G1_", "S2_G1_", "S3_G1_", "S4_G2_", "S5_G2_", "S6_G2_"};
    for (const QString& base : bases)
        for (const char* ext : {".prt", ".rtc", ".vtc"})
            EXPECT_TRUE(QFile::exists(run.file(base + "Faces Houses" + ext))) << (base + ext).toStdString();
    EXPECT_FALSE(QFile::exists(run.file(QStringLiteral("S4_G1_Faces Houses.prt"))));

    PrtProtocol prt;
    QString why;
    ASSERT_TRUE(readPrtFile(run.file(QStringLiteral("S5_G2_Faces Houses.prt")), prt, why)) << why.toStdString();
    // The baseline and the 2 x 3 = 6 combinations of the two within factors.
    ASSERT_EQ(prt.conditions.size(), 7u);
    EXPECT_EQ(prt.conditions[0].name, QStringLiteral("Baseline"));
    EXPECT_EQ(prt.conditions[0].red, 100);
    // Cells in cell order: the first factor's level changes fastest; colours add up to at most 255.
    EXPECT_EQ(prt.conditions[1].name, QStringLiteral("Faces x Passive"));
    EXPECT_EQ(prt.conditions[1].red, 255);
    EXPECT_EQ(prt.conditions[2].name, QStringLiteral("Houses x Passive"));
    EXPECT_EQ(prt.conditions[2].red, 200);
    EXPECT_EQ(prt.conditions[2].green, 200);
    // Index 6 is 1 for the baseline, plus 1 for Houses as the second level, plus 2 x 2 for
    // Attention as the third level of the slower factor.
    EXPECT_EQ(prt.conditions[6].name, QStringLiteral("Houses x Attention"));
    EXPECT_EQ(prt.conditions[6].blue, 200);
    // Rest, trial, rest, ...: 5 volumes before, trials of 10, rests of 8, 126 volumes.
    const ProtocolCondition& rest = prt.conditions[0];
    // Six trials have a rest before each and one after the last, which makes seven.
    ASSERT_EQ(rest.from.size(), 7u);
    // Volumes count from 1: five volumes before put the first rest at 6, and its eight volumes end
    // at 13.
    EXPECT_EQ(rest.from[0], 6);
    EXPECT_EQ(rest.to[0], 13);
    // Which condition comes first is not fixed, so the trials are gathered from all six and sorted
    // by start before their spacing is checked.
    std::vector<std::pair<int, int>> trials;
    for (size_t c = 1; c < 7; ++c) {
        ASSERT_EQ(prt.conditions[c].from.size(), 1u);
        trials.emplace_back(prt.conditions[c].from[0], prt.conditions[c].to[0]);
    }
    std::sort(trials.begin(), trials.end());
    for (size_t k = 0; k < trials.size(); ++k) {
        // A trial and its rest take 10 + 8 = 18 volumes. For k = 1 the trial runs from 32 to 41
        // and the next rest begins at 42.
        EXPECT_EQ(trials[k].first, 14 + int(k) * 18);
        EXPECT_EQ(trials[k].second, 23 + int(k) * 18);
        EXPECT_EQ(rest.from[k + 1], 24 + int(k) * 18);
    }
    // The last rest begins at 24 + 5 x 18 = 114 and lasts eight volumes; the five volumes after it
    // complete the 126.
    EXPECT_EQ(rest.to[6], 121);

    RtcRecord rtc;
    ASSERT_TRUE(readRtcFile(run.file(QStringLiteral("S5_G2_Faces Houses.rtc")), rtc, why)) << why.toStdString();
    EXPECT_EQ(rtc.nrOfDataPoints, 126);
    // The design has a column for each trial condition but none for the baseline, so names[1] here
    // matches conditions[2] in the protocol.
    ASSERT_EQ(rtc.names.size(), 6);
    EXPECT_EQ(rtc.names[1], QStringLiteral("Houses x Passive"));

    VtcFileRecord vtc;
    ASSERT_TRUE(readVtcFile(run.file(QStringLiteral("S5_G2_Faces Houses.vtc")), false, true, vtc, why))
        << why.toStdString();
    EXPECT_EQ(vtc.NrOfVolumes, 126);
    EXPECT_EQ(vtc.Resolution, 3);
    EXPECT_EQ(vtc.TR, 2000.0f);
    // 10 x 10 x 10 voxels, as in the log line above; at resolution 3 each axis spans 30 voxels of
    // the VMR.
    EXPECT_EQ(vtc.dimX() * vtc.dimY() * vtc.dimZ(), 1000);

    // An independent reader: the region's voxels follow design x effects, the rest is noise.
    SKIP_WITHOUT_PYTHON("numpy");
    // The script reads the VTC bytes itself, so an error shared by the program's writer and reader
    // would still show. It fits the design plus a constant to the 27 voxels around the region's
    // centre and scales the centre's weights to percent of the constant. Its three lines give the
    // fit inside and outside the region, the distance of each weight from its effect, and the
    // background statistics. Effects 7 to 12 apply because subject 5 belongs to the second group.
    const std::vector<std::vector<double>> lines = referenceLines(QStringLiteral(R"(
import numpy as np, struct, sys
raw = open(sys.argv[1], 'rb').read()
at = 2
for _ in range(2):
    at = raw.index(b'\0', at) + 1
nv, res, ys, ye, zs, ze, xs, xe = struct.unpack_from('<8h', raw, at)
at += 16 + 2 + 12 + 4
n = ((ye - ys) // res, (ze - zs) // res, (xe - xs) // res)
data = np.frombuffer(raw, '<u2', offset=at).astype(float).reshape(n[2], n[1], n[0], nv)   # [z][y][x][t]
rtc = [l.split() for l in open(sys.argv[2]).read().splitlines()]
rows = [[float(v) for v in l] for l in rtc if len(l) == 6 and all(c.replace('.', '').replace('-', '').replace('e', '').isdigit() for c in l)]
X = np.column_stack([np.array(rows[-nv:]), np.ones(nv)])
effects = np.array([7, 8, 9, 10, 11, 12], float)          # region 1, group 2
inside, outside, betas = [], [], []
for z in range(4, 7):
    for y in range(4, 7):
        for x in range(4, 7):
            tc = data[z, y, x]
            b, res_, *_ = np.linalg.lstsq(X, tc, rcond=None)
            r2 = 1 - np.sum((tc - X @ b) ** 2) / np.sum((tc - tc.mean()) ** 2)
            d = abs(z - 5) + abs(y - 5) + abs(x - 5)
            (inside if d <= 1 else outside).append(r2)
            if d == 0:
                betas = b[:6] / (b[6] / 100.0)
background = data[0:3, 0:3, 0:3].reshape(-1, nv)
print(min(inside), max(outside), len(inside))
print(*np.abs(betas - effects))
print(background.mean(), background.std(axis=1).mean(), data.min(), data.max())
)"), QStringList{run.file(QStringLiteral("S5_G2_Faces Houses.vtc")), run.file(QStringLiteral("S5_G2_Faces Houses.rtc"))});
    ASSERT_EQ(lines.size(), 3u);
    // Radius 1: the centre and its six face neighbours carry the effect, the cube's edges and corners do not.
    EXPECT_GT(lines[0][0], 0.7);
    EXPECT_LT(lines[0][1], 0.3);
    // Of the 27 voxels fitted, 7 lie at most one step from the centre and the other 20 go into the
    // outside group.
    EXPECT_EQ(lines[0][2], 7);
    for (double off : lines[1])
        EXPECT_LT(off, 3.0); // subject effects scatter with a deviation of 0.5
    // Background: the subject's level near 200 and a temporal deviation near level / 100 x 1.5.
    EXPECT_NEAR(lines[2][0], 200.0, 40.0);
    EXPECT_NEAR(lines[2][1], 3.0, 0.6);
    EXPECT_GT(lines[2][2], 100.0); // nothing wrapped below zero
}

TEST(DataSimulator, LowLevelsStopAt150AndRefusalsWriteNothing)
{
    {
        Simulator run;
        GdsSample s;
        // One within factor and no between factor leave two cells and a single group. With no
        // regions there are no effects to read, so that piece of the text is empty.
        s.within = "1", s.between = "0";
        s.factors = "W: \"A\" N: 2 L: 200 0 0 \"a1\" L: 100 0 0 \"a2\"\n";
        s.subjects = "1";
        s.mean = "20";
        s.regions = "NrOfRegions: 0\n";
        s.rest = "RestPeriods: No\n";
        s.effects = "";
        ASSERT_TRUE(run.simulate(s.text())) << run.feedback.lastMessageText().toStdString();
        VtcFileRecord vtc;
        QString why;
        ASSERT_TRUE(readVtcFile(run.file(QStringLiteral("S1_G1_Faces Houses.vtc")), false, true, vtc, why));
        // Two trials of 10 and the 5 + 5 volumes around them give 30; no rests are added.
        EXPECT_EQ(vtc.NrOfVolumes, 2 * 10 + 10);
        double sum = 0;
        for (auto v : vtc.Data)
            sum += v;
        EXPECT_NEAR(sum / double(vtc.Data.size()), 150.0, 1.0); // level 150 whatever the draw below it
        PrtProtocol prt;
        ASSERT_TRUE(readPrtFile(run.file(QStringLiteral("S1_G1_Faces Houses.prt")), prt, why));
        // Just the two cells: without rest periods the protocol has no baseline condition.
        ASSERT_EQ(prt.conditions.size(), 2u);
        // Without rest periods the first trial starts right after the volumes before.
        EXPECT_EQ(std::min(prt.conditions[0].from[0], prt.conditions[1].from[0]), 6);
    }
    struct Case {
        const char* what;
        std::function<void(GdsSample&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"version", [](GdsSample& s) { s.version = "2"; }, "INFO - New GDS File Format, use updated plugin."},
        {"no within factor", [](GdsSample& s) { s.within = "0"; s.factors = "B: \"G\" N: 1 L: 0 0 0 \"g\"\n"; s.between = "1"; s.effects = "E: 1\n"; },
         "Unsupported design. Only designs with 1, 2 or 3 within factors supported."},
        {"short", [](GdsSample& s) { s.effects = "Effects: 1 2\n"; }, "the effects of region 1"},
    };
    for (const Case& c : cases) {
        // A new Simulator for each case brings an empty folder and no messages, so nothing left by
        // an earlier case can decide the checks.
        Simulator run;
        GdsSample s;
        c.change(s);
        EXPECT_FALSE(run.simulate(s.text())) << c.what;
        EXPECT_TRUE(run.feedback.hasMessageContaining(QString::fromLatin1(c.message))) << c.what;
        EXPECT_FALSE(QFile::exists(run.file(QStringLiteral("S1_G1_Faces Houses.vtc")))) << c.what;
    }
    // Not a 256-voxel volume.
    Simulator small;
    // Replaces the default volume before simulate passes it to the host. The control text is the
    // unchanged sample, so the refusal comes from the size alone.
    small.doc = talairachVMR(128);
    EXPECT_FALSE(small.simulate(GdsSample().text()));
    EXPECT_TRUE(small.feedback.hasMessageContaining(QStringLiteral("This plugin requires a Talairach-VMR with \"256\" dimensions.")));
}
