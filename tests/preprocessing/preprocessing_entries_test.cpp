// The frame of the single-step script entries on a tiny functional project in
// a temporary folder (the step itself stands in), and the option values each
// entry sets from its arguments.
#include "preprocessing/preprocessing_entries.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/stc_files.h"
#include "scripting/script_state.h"
#include "tests/support/functional_project.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

struct TinyFmr {
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    TinyFmr()
    {
        describeProject(doc, dir.path(), "run1", ".fmr", {3, 4, 2, 5}, 1);
    }
};

}  // namespace

TEST(PreprocessingEntries, SavesANewProjectAndKeepsItsOwnPrefix)
{
    TinyFmr p;
    RecordingFeedback rec;
    ASSERT_TRUE(isFunctionalProject(p.doc));
    PreprocessedNames names;
    OutputClaim claim;
    ASSERT_TRUE(prepareEntryNames(p.doc, "", "given-", singleStepNames("run1-", "run1.fmr", linearTrendPart()), names,
                                  claim));
    EXPECT_EQ(names.prefix, "run1_LTR-");   // one name alone is not taken
    EXPECT_EQ(p.doc.newFMRFileName, "run1_LTR.fmr");
    QString prefixDuringStep;
    const bool ok = runEntryStep(p.doc, names, [&] {
        prefixDuringStep = p.doc.Prefix;
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(prefixDuringStep, "run1-");   // the step reads the document's own data
    EXPECT_EQ(p.doc.Prefix, "run1-");
    EXPECT_EQ(p.doc.FileName, p.doc.ProjectFolder + "run1.fmr");
    const QString saved = readAll(p.dir.filePath("run1_LTR.fmr"));
    EXPECT_TRUE(saved.contains(QRegularExpression("Prefix:\\s+\"run1_LTR-\""))) << saved.toStdString();
    EXPECT_FALSE(QFile::exists(p.doc.FileName));   // the source project is not rewritten

    // Both names given: taken as they are.
    ASSERT_TRUE(prepareEntryNames(p.doc, "mine.fmr", "mine-", names, names, claim));
    EXPECT_EQ(names.fmrFileName, "mine.fmr");
}

TEST(PreprocessingEntries, FailuresAndRefusalsChangeNothing)
{
    TinyFmr p;
    RecordingFeedback rec;
    PreprocessedNames names{"run1_LTR-", "run1_LTR.fmr"};
    OutputClaim claim;

    // A failed step: no project, own prefix.
    EXPECT_FALSE(runEntryStep(p.doc, names, [&] {
        p.doc.Prefix = "changed";
        return false;
    }));
    EXPECT_EQ(p.doc.Prefix, "run1-");
    EXPECT_FALSE(QFile::exists(p.dir.filePath("run1_LTR.fmr")));

    // A project that cannot be saved is a failure, not a success.
    p.doc.ProjectFolder = p.dir.filePath("missing") + "/";
    EXPECT_FALSE(runEntryStep(p.doc, names, [] { return true; }));
    EXPECT_EQ(p.doc.Prefix, "run1-");

    // Names that leave the project folder are refused before anything is set.
    p.doc.newSTCPrefix = "before-";
    for (const auto& bad : {std::pair<QString, QString>{"../x.fmr", "x-"}, {"x.fmr", "a/b-"}, {"x.fmr", ".."}}) {
        rec.clear();
        EXPECT_FALSE(prepareEntryNames(p.doc, bad.first, bad.second, names, names, claim));
        EXPECT_TRUE(rec.hasMessageContaining("ERROR")) << bad.first.toStdString();
        EXPECT_EQ(p.doc.newSTCPrefix, "before-");
    }
    // A foreign prefix with a folder in it cannot name an output either.
    p.doc.Prefix = "../run1-";
    EXPECT_FALSE(prepareEntryNames(p.doc, "", "", singleStepNames(p.doc.Prefix, "run1.fmr", linearTrendPart()), names,
                                   claim));

    CerebrixZnDoc anatomical;
    anatomical.TypeExtension = ".vmr";
    EXPECT_FALSE(isFunctionalProject(anatomical));
}

// An output another run has claimed is refused as existing until that run
// ends; the claim of a run that died is free.
TEST(PreprocessingEntries, AClaimedOutputIsRefusedUntilItsRunEnds)
{
    TinyFmr p;
    RecordingFeedback rec;
    const ScriptRunScope script;
    const PreprocessedNames computed = singleStepNames("run1-", "run1.fmr", linearTrendPart());
    const QString fmr = p.dir.filePath("run1_LTR.fmr");
    PreprocessedNames names;
    {
        OutputClaim other;
        ASSERT_TRUE(prepareEntryNames(p.doc, "", "", computed, names, other));
        EXPECT_TRUE(QFile::exists(OutputClaim::claimFileName(fmr)));
        OutputClaim mine;
        EXPECT_FALSE(prepareEntryNames(p.doc, "", "", computed, names, mine));
        ASSERT_EQ(rec.logLines.size(), 1u);
        EXPECT_TRUE(rec.logLines[0].contains("exists already")) << rec.logLines[0].toStdString();
        EXPECT_TRUE(rec.logLines[0].contains(fmr)) << rec.logLines[0].toStdString();
    }
    // Ended: the claim file goes with it, and the names are free again.
    EXPECT_FALSE(QFile::exists(OutputClaim::claimFileName(fmr)));
    {
        OutputClaim again;
        EXPECT_TRUE(prepareEntryNames(p.doc, "", "", computed, names, again));
    }

    // A run killed while it held the claim leaves its file and its
    // intermediate files; it blocks nobody, and the run that takes the claim
    // over removes what the dead run left of that output (only that), also
    // the data it had put in place before its project: its record names
    // them (bare names in its folder; another path is not followed).
    const QString data = p.dir.filePath("run1_LTR-.stc");
    const StcLocation at{p.dir.path(), "run1_LTR-", "stc", 1};
    const auto leftBy = [&](const QString& tag) {
        return QStringList{data + tag + "_",                                      // one data file
                           stcSliceFileName(at, 1) + tag + "_",                   // a slice
                           stcSliceFileName({at.folder, at.prefix + tag + "_", "stc", 1}, 0),   // a working prefix
                           fmr + tag + "_Xy12Ab"};                                // a staged file
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile held(OutputClaim::claimFileName(fmr));
        QLockFile heldData(OutputClaim::claimFileName(data));
        bool ok = held.tryLock(0) && heldData.tryLock(0);
        for (const QString& file : leftBy(processTemporaryTagOf(QSysInfo::machineHostName(), getpid()))) {
            QFile f(file);
            ok = ok && f.open(QIODevice::WriteOnly) && f.write("half") == 4;
        }
        {
            // Killed between its data and its project: the data are in place, the record stays.
            const QString tag = processTemporaryTagOf(QSysInfo::machineHostName(), getpid());
            QFile record(fmr + tag + "_placing");
            ok = ok && record.open(QIODevice::WriteOnly) && record.write("run1_LTR-1.stc\nrun1_LTR.fmr\nsub/kept\n") > 0;
            QFile placed(stcSliceFileName(at, 0));
            ok = ok && placed.open(QIODevice::WriteOnly) && placed.write("placed") == 6;
        }
        _exit(ok ? 0 : 1);   // no clean-up: as if killed
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(OutputClaim::claimFileName(fmr)));
    const QStringList dead = leftBy(processTemporaryTagOf(QSysInfo::machineHostName(), child));
    ASSERT_TRUE(QDir(p.dir.path()).mkpath("sub"));
    {
        QFile kept(p.dir.filePath("sub/kept"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    }
    const QStringList living = leftBy(processTemporaryTag());   // of a run that goes on
    for (const QString& file : living) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    rec.clear();
    {
        OutputClaim after;
        EXPECT_TRUE(prepareEntryNames(p.doc, "", "", computed, names, after));
        EXPECT_TRUE(rec.logLines.isEmpty()) << rec.logLines.join("\n").toStdString();
    }
    for (const QString& file : dead)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFile::exists(stcSliceFileName(at, 0)));
    EXPECT_FALSE(QFile::exists(fmr + processTemporaryTagOf(QSysInfo::machineHostName(), child) + "_placing"));
    EXPECT_TRUE(QFile::exists(p.dir.filePath("sub/kept")));
    for (const QString& file : living) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        QFile::remove(file);
    }

    // A claim left by a run on another machine sharing the folder: it holds
    // while it is renewed, and is free once it has grown old.
    const QString claimFile = OutputClaim::claimFileName(fmr);
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "old" : "fresh");
        {
            QFile left(claimFile);
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write("4711\nCerebrixZn\nanother-node\n");
        }
        if (old) {
            const std::time_t then = std::time(nullptr) - (kClaimStaleMinutes + 1) * 60;
            const utimbuf times{then, then};
            ASSERT_EQ(utime(QFile::encodeName(claimFile).constData(), &times), 0);
        }
        OutputClaim mine;
        EXPECT_EQ(prepareEntryNames(p.doc, "", "", computed, names, mine), old);
    }
}

TEST(PreprocessingEntries, OptionsOfTheArguments)
{
    // Motion correction: interpolation codes, reduced data, iterations at least 2.
    struct Mc {
        int interpolation, reduced, iterations;
        bool trilinear, trilinearSinc, sinc;
        int stepX, stepZ, maxIter;
    } mcs[] = {{0, 1, 100, true, false, false, 4, 1, 100},
               {1, 0, 1, false, true, false, 1, 1, 2},
               {2, 1, 50, false, false, true, 4, 1, 50},
               {7, 1, 50, true, false, false, 4, 1, 50}};
    for (const Mc& m : mcs) {
        const auto o = motionCorrectionEntryOptions(m.interpolation, m.reduced, m.iterations, 1, 0, 64, 64, 30);
        EXPECT_EQ(o.trilinear, m.trilinear) << m.interpolation;
        EXPECT_EQ(o.trilinearSinc, m.trilinearSinc) << m.interpolation;
        EXPECT_EQ(o.sinc, m.sinc) << m.interpolation;
        EXPECT_EQ(o.samplingStepX, m.stepX);
        EXPECT_EQ(o.samplingStepZ, m.stepZ);
        EXPECT_EQ(o.maxNrOfIterations, m.maxIter);
        EXPECT_TRUE(o.createMovies);
        EXPECT_FALSE(o.createExtendedLogFile);
        EXPECT_EQ(o.intensityThreshold, 100);
    }

    // Spatial: 6 mm over 3 mm pixels and 4 + 1 mm slices; frequency domain cut-off.
    SpatialEntryOptions s;
    QString why;
    ASSERT_TRUE(spatialEntryOptions(6, "mm", 1, 1, 3, 3, 5, 64, s, why));
    EXPECT_FLOAT_EQ(s.fwhmX, 2);
    EXPECT_FLOAT_EQ(s.fwhmY, 2);
    EXPECT_FLOAT_EQ(s.fwhmZ, 1.2f);
    ASSERT_TRUE(spatialEntryOptions(2, "px", 0, 1, 3, 3, 5, 64, s, why));
    EXPECT_FLOAT_EQ(s.fftCutoff, 26);
    EXPECT_FLOAT_EQ(s.fftOrigin, 1);
    EXPECT_FALSE(spatialEntryOptions(6, "MM", 1, 1, 0, 3, 5, 64, s, why));

    // High-pass: cut-off in cycles by unit; at half the volumes or more only the trend goes.
    const HighPassEntryPlan hz = highPassEntryPlan(0.01f, "Hz", 200, 2000);
    EXPECT_FLOAT_EQ(hz.cutoffCycles, 4);
    EXPECT_FLOAT_EQ(hz.upperLimitCycles, 200);
    EXPECT_TRUE(hz.fftRuns);
    EXPECT_EQ(hz.part, "_LTR_THP0.01Hz");
    const HighPassEntryPlan tooHigh = highPassEntryPlan(60, "cycles", 100, 2000);
    EXPECT_FALSE(tooHigh.fftRuns);
    EXPECT_EQ(tooHigh.part, "_LTR");
    EXPECT_TRUE(tooHigh.warning.startsWith("WARNING"));

    // Slice timing: 30 x 100 ms does not fit in 2000 ms.
    EXPECT_FALSE(checkSliceTimingEntry(2000, 100, 30, why));
    EXPECT_EQ(why, "ERROR: NrOfSlices * InterSliceTime > TR !");
    EXPECT_TRUE(checkSliceTimingEntry(2000, 66, 30, why));
    EXPECT_FALSE(checkSliceTimingEntry(0, 0, 30, why));

    // Temporal smoothing: 4 s at TR 2000 is 2 points; the frequency domain is refused.
    float points = 0;
    ASSERT_TRUE(temporalEntryFWHM(4, "secs", 1, 2000, points, why));
    EXPECT_FLOAT_EQ(points, 2);
    ASSERT_TRUE(temporalEntryFWHM(4, "dp", 1, 2000, points, why));
    EXPECT_FLOAT_EQ(points, 4);
    EXPECT_FALSE(temporalEntryFWHM(4, "s", 0, 2000, points, why));
    EXPECT_TRUE(why.startsWith("ERROR"));
}
