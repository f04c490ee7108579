// Both ICA plug-ins run through the real host on a 256-voxel VMR: the
// spatial ICA on VTCs written by python, then the group ICA on two of its
// component files; the outputs read back with the program's map reader.
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_loader.h"
#include "tests/support/one_document_plugin_host.h"
#include "tests/support/ica_test_vtc.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the requests for the options dialog instead of opening one, so a test can tell that a
// launch ended in the dialog and not in a computation.
class IcaHost : public OneDocumentPluginHost
{
public:
    int dialogs = 0;
    void launchICADialog() override { ++dialogs; }
};

// The anatomical document the plug-ins find open: a VMR of zeros whose data length equals the
// product of its three dimensions.
std::unique_ptr<CerebrixZnDoc> vmr256()
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".vmr");
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = 256;
    doc->VMRData.assign(size_t(256) * 256 * 256, 0);
    return doc;
}

// One temporary directory, document and scripted user for a whole test. Several runs share them,
// so files, maps, messages and the dialog count carry over from one run to the next unless a test
// resets them.
struct IcaRun {
    RecordingFeedback feedback;
    QTemporaryDir dir;
    IcaHost host;
    std::unique_ptr<CerebrixZnDoc> doc = vmr256();
    // Read by its initialiser before the constructor body changes the directory, so it still holds
    // the caller's.
    QString previous = QDir::currentPath();

    IcaRun()
    {
        // The host gets a bare pointer; this struct keeps ownership of the document.
        host.doc = doc.get();
        QDir::setCurrent(dir.path()); // the plug-ins write their lists beside the run
    }
    // The body runs before the members are destroyed, so the process has left the temporary
    // directory by the time QTemporaryDir removes it.
    ~IcaRun() { QDir::setCurrent(previous); }

    QString file(const QString& name) const { return dir.filePath(name); }

    // The spatial ICA of `vtc` into `ica` with `components` sought.
    void fillBlock(const QString& vtc, const QString& ica, int components, const QString& mask = {},
                   const QString& rtc = {})
    {
        PluginDialogParameters& b = host.block;
        // Without the clear, slots set for an earlier run would still be in the block, since the
        // fixture reuses one host.
        b.clear();
        b.strings[0] = vtc;
        b.strings[1] = mask;
        b.strings[2] = ica;
        b.strings[3] = rtc;
        // No test writes this file. Its name is still expected in the component set, while the log
        // reports that no VOI is available.
        b.strings[4] = dir.filePath(QStringLiteral("template.voi"));
        b.integers[0] = 1, b.integers[5] = 0, b.integers[3] = 0, b.integers[8] = 500, b.integers[9] = components;
        b.floats[0] = 1e-5f;
    }

    // True means only that the plug-in was launched. A refused run returns true as well, so
    // callers must look at the log, the messages or the files to learn how it ended.
    bool ica(const QString& vtc, const QString& ica, int components, const QString& mask = {})
    {
        fillBlock(vtc, ica, components, mask);
        // Assigning the lists, not appending to them, drops answers an earlier run may have left
        // unused, which would otherwise be given to the wrong question.
        feedback.answers = {false};                           // no eigen file yet
        feedback.inputAnswers = {QVariant(4), QVariant(2.0)}; // cluster size, z threshold
        return launch(QStringLiteral(CXZN_UNMIXER_PLUGIN));
    }

    bool launch(const QString& plugin)
    {
        // Only the log is emptied here, so logged() speaks of the latest launch. Messages pile up,
        // and a test that looks for one clears them first.
        feedback.logLines.clear();
        QString reason;
        const bool launched = launchPlugin(plugin, reason);
        EXPECT_TRUE(launched) << reason.toStdString();
        return launched;
    }

    // Compares whole lines, not parts of them: spacing and punctuation in the expected text must
    // match exactly.
    bool logged(const QString& line) const { return feedback.logLines.contains(line); }
};

} // namespace

TEST(UnmixerRun, ComponentsMeasuresAndFiles)
{
    SKIP_WITHOUT_PYTHON("numpy");
    IcaRun run;
    ASSERT_TRUE(writeIcaTestVtc(run.file("run1.vtc"), 40, 1));
    ASSERT_TRUE(run.ica(run.file("run1.vtc"), run.file("run1.ica"), 5));
    // Stops here with the full log if the run launched but did not finish, as the checks below
    // would then fail for no visible reason.
    ASSERT_TRUE(run.logged("// Plugin>  ICA Plugin completed!")) << run.feedback.logLines.join('\n').toStdString();
    // The whole grid is used when no mask is given: 60 to 90 in steps of 3 makes 10 cells an axis,
    // 10 * 10 * 10 = 1000.
    EXPECT_TRUE(run.logged("// Plugin>  Number of used VTC voxels: 1000"));
    EXPECT_TRUE(run.logged("// Plugin>  No VOI definition currently available (for spatial template)"));
    EXPECT_TRUE(run.logged("// Plugin>  Running FastICA computation (deflation approach)..."));

    const CerebrixZnDoc& doc = *run.doc;
    // Must be an ASSERT, because the loop below indexes CMPs up to 4.
    ASSERT_EQ(doc.cmpNrOfMaps, 5);
    EXPECT_EQ(doc.cmpNrOfTimePoints, 40);
    EXPECT_EQ(doc.cmpNrOfComponentParams, 16);
    EXPECT_EQ(doc.cmpComponentParamNames.value(0), QStringLiteral("DM pred max"));
    EXPECT_EQ(doc.cmpComponentParamNames.value(15), QStringLiteral("Power Spectrum Band 5"));
    EXPECT_EQ(doc.cmpFingerprintParamsTo, 16);
    EXPECT_EQ(doc.cmpVTCFileName, run.file("run1.vtc"));
    EXPECT_EQ(doc.cmpVOIFileName, run.file("template.voi"));
    for (int k = 0; k < 5; ++k) {
        const VolumeMapNR& m = doc.CMPs[size_t(k)];
        EXPECT_EQ(m.cmpMapName, QStringLiteral("IC %1").arg(k + 1));
        EXPECT_EQ(m.cmpMapType, 12);
        ASSERT_EQ(m.cmpTimeCourses.size(), 40u);
        // Each time course is scaled to run from exactly 0 to exactly 1, so its extremes are
        // compared without a tolerance.
        EXPECT_EQ(*std::min_element(m.cmpTimeCourses.begin(), m.cmpTimeCourses.end()), 0.0f);
        EXPECT_EQ(*std::max_element(m.cmpTimeCourses.begin(), m.cmpTimeCourses.end()), 1.0f);
        ASSERT_EQ(m.cmpComponentParams.size(), 16u);
        EXPECT_EQ(m.cmpComponentParams[1], 1.0f); // no reference file: index 1
        EXPECT_EQ(m.cmpComponentParams[4], 0.0f); // no VOI
    }
    for (const char* name : {"run1.ica", "run1.ica.rtc", "run1.vtc.eig", "ICA.vox", "ParamsMatrix.txt"})
        EXPECT_TRUE(QFile::exists(run.file(name))) << name;
    // 8-byte values: one for each of the 40 volumes and a 40 by 40 square, 8 * 1640 = 13120 bytes.
    EXPECT_EQ(QFile(run.file("run1.vtc.eig")).size(), 8 * (40 + 40 * 40));

    // the saved set reads back as components
    CerebrixZnDoc back;
    // Loaded into a fresh document, so nothing checked below can be left over from the run itself.
    ASSERT_EQ(back.loadCMPs(run.file("run1.ica"), true), 1);
    ASSERT_EQ(back.cmpNrOfMaps, 5);
    // Exact equality: the map values must survive the file without rounding.
    EXPECT_EQ(back.CMPs[0].cmpData, doc.CMPs[0].cmpData);
    EXPECT_EQ(back.cmpVTCFileName, run.file("run1.vtc"));
    EXPECT_EQ(back.cmpVOIFileName, run.file("template.voi"));

    // more components than volumes; a second run reads the eigen file of the first
    ASSERT_TRUE(writeIcaTestVtc(run.file("short.vtc"), 25, 2));
    // 25 volumes can give at most 25 components, so the 30 asked for are cut down. The map count
    // is checked as an upper bound only, which leaves room for fewer.
    ASSERT_TRUE(run.ica(run.file("short.vtc"), run.file("short.ica"), 30));
    EXPECT_TRUE(run.logged("// Plugin>  Reducing the number of components from 30 to 25"));
    EXPECT_TRUE(run.logged("// Plugin>  ICA Plugin completed!"));
    EXPECT_LE(run.doc->cmpNrOfMaps, 25);

    // ica() would answer no to the eigen file question, so this run scripts its own answers: yes,
    // then the file saved by the first run. That file fits because run1.vtc is again the input.
    run.feedback.answers = {true};
    run.feedback.fileAnswers = {run.file("run1.vtc.eig")};
    run.fillBlock(run.file("run1.vtc"), run.file("again.ica"), 3, {}, run.file("missing.rtc"));
    run.feedback.inputAnswers = {QVariant(4), QVariant(2.0)};
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_UNMIXER_PLUGIN)));
    // The absent line is the evidence that the stored decomposition was used and not computed
    // anew.
    EXPECT_FALSE(run.logged("// Plugin>  Computing covariance matrix of data..."));
    // A reference file that can not be found is reported but does not stop the run, unlike a mask
    // that can not be loaded.
    EXPECT_TRUE(run.logged("// Plugin>  The provided RTC file was not found!"));
    EXPECT_TRUE(run.logged("// Plugin>  ICA Plugin completed!"));
}

TEST(UnmixerRun, MaskDialogAndRefusals)
{
    SKIP_WITHOUT_PYTHON("numpy");
    IcaRun run;
    ASSERT_TRUE(writeIcaTestVtc(run.file("run1.vtc"), 40, 3));
    MskFileRecord mask;
    mask.resolution = 3;
    // The same box and resolution as the test VTC, so the mask has one cell for each of its 1000
    // voxels.
    mask.xStart = mask.yStart = mask.zStart = 60;
    mask.xEnd = mask.yEnd = mask.zEnd = 90;
    mask.cells.assign(1000, 0);
    // A slice is 100 cells: cell 699 gives 699 / 100 = 6 and is set, cell 700 gives 7 and is not.
    // That leaves the 700 voxels expected in the log.
    for (size_t i = 0; i < 1000; ++i)
        mask.cells[i] = (i / 100) < 7 ? 1 : 0; // the first 7 slices
    QString why;
    ASSERT_TRUE(writeMskFile(run.file("part.msk"), mask, why)) << why.toStdString();
    ASSERT_TRUE(run.ica(run.file("run1.vtc"), run.file("masked.ica"), 4, run.file("part.msk")));
    ASSERT_TRUE(run.logged("// Plugin>  Number of used VTC voxels: 700"))
        << run.feedback.logLines.join('\n').toStdString();
    ASSERT_GE(run.doc->cmpNrOfMaps, 1);
    const std::vector<float>& values = run.doc->CMPs[0].cmpData;
    // The map covers the full grid even though only 700 voxels took part; those outside the mask
    // hold exactly 0.
    ASSERT_EQ(values.size(), 1000u);
    for (size_t i = 0; i < 1000; ++i)
        if (!run.doc->vtcMask[i])
            ASSERT_EQ(values[i], 0.0f) << i;

    // a mask that does not load stops the run, said in a box
    const int before = run.doc->cmpNrOfMaps;
    run.feedback.messages.clear();
    ASSERT_TRUE(run.ica(run.file("run1.vtc"), run.file("none.ica"), 4, run.file("missing.msk")));
    EXPECT_TRUE(run.feedback.hasMessageContaining("could not be loaded"));
    // The refused runs share this output name, so a file written by one of them would also show up
    // in the last check of this test.
    EXPECT_FALSE(QFile::exists(run.file("none.ica")));
    EXPECT_EQ(run.doc->cmpNrOfMaps, before);

    // no component count
    run.feedback.messages.clear();
    ASSERT_TRUE(run.ica(run.file("run1.vtc"), run.file("none.ica"), 0));
    EXPECT_TRUE(run.feedback.hasMessageContaining("must be at least 1"));

    // a reset block opens the options dialog instead
    run.host.block.clear();
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_UNMIXER_PLUGIN)));
    EXPECT_EQ(run.host.dialogs, 1);
    // A VTC name alone is not enough: with the other slots still cleared the dialog opens again,
    // and the running count goes to 2.
    run.host.block.strings[0] = run.file("run1.vtc");
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_UNMIXER_PLUGIN)));
    EXPECT_EQ(run.host.dialogs, 2);

    // a VTC without variance (every voxel the same at every volume) is refused
    // before any variance is reported
    QString out;
    // Packs a little-endian VTC without padding: 20 volumes at resolution 3 on the 60 to 90 box,
    // then the value 1000 repeated for 1000 voxels times 20 volumes.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import struct, sys
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8h', 20, 3, 60, 90, 60, 90, 60, 90)
head += struct.pack('<hfffhh', 1, 2000.0, 2.5, 1.25, 10, 0)
open(sys.argv[1], 'wb').write(head + struct.pack('<h', 1000) * (1000 * 20))
)"),
                          out, {run.file("flat.vtc")}))
        << out.toStdString();
    run.feedback.messages.clear();
    ASSERT_TRUE(run.ica(run.file("flat.vtc"), run.file("flat.ica"), 3));
    EXPECT_TRUE(run.feedback.hasMessageContaining("no variance")) << run.feedback.logLines.join('\n').toStdString();
    // A share of a total variance of 0 would be 0 / 0, which prints as nan, so no log line may
    // contain that text in any case.
    for (const QString& line : run.feedback.logLines)
        EXPECT_FALSE(line.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(QFile::exists(run.file("flat.ica")));

    // an eigen file of another data set is refused
    run.feedback.messages.clear();
    run.feedback.answers = {true};
    // The mask written above exists and can be opened, but it holds no decomposition of the 40
    // volumes of run1.vtc.
    run.feedback.fileAnswers = {run.file("part.msk")};
    run.fillBlock(run.file("run1.vtc"), run.file("none.ica"), 3);
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_UNMIXER_PLUGIN)));
    EXPECT_TRUE(run.feedback.hasMessageContaining("can not be used"));
    EXPECT_FALSE(QFile::exists(run.file("none.ica")));
}

TEST(GroupUnmixerRun, TwoSubjectsGiveGroupAndIndividualMaps)
{
    SKIP_WITHOUT_PYTHON("numpy");
    IcaRun run;
    ASSERT_TRUE(writeIcaTestVtc(run.file("s1.vtc"), 40, 11));
    ASSERT_TRUE(writeIcaTestVtc(run.file("s2.vtc"), 40, 12));
    // The extra argument puts this VTC on a different grid from the other two, for the refusal at
    // the end.
    ASSERT_TRUE(writeIcaTestVtc(run.file("far.vtc"), 40, 13, 30));
    for (const char* s : {"s1", "s2", "far"}) {
        ASSERT_TRUE(run.ica(run.file(QString(s) + ".vtc"), run.file(QString(s) + ".ica"), 3));
        ASSERT_TRUE(run.logged("// Plugin>  ICA Plugin completed!")) << s;
        ASSERT_EQ(run.doc->cmpNrOfMaps, 3) << s;
    }
    // Rewrites the group options with another second subject. The component files are named
    // without a path and are found because the fixture made the temporary directory current. The
    // file object closes at the end of the lambda, so the text is on disk before the plug-in reads
    // it.
    auto options = [&](const QString& second) {
        QFile f(run.file("group.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("run.ica\n1\n2\n1\n3\ns1.ica\n%1\n").arg(second).toLatin1());
    };
    options(QStringLiteral("s2.ica"));
    run.feedback.fileAnswers.push_back(run.file("group.txt"));
    run.feedback.inputAnswers = {QVariant(0.0), QVariant(0.0), QVariant(3), QVariant(1)};
    run.feedback.answers.push_back(false); // no mask
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_GROUP_UNMIXER_PLUGIN)));
    // This plug-in's lines have one space after the prompt where the single-subject one has two,
    // which matters because logged() compares whole lines.
    ASSERT_TRUE(run.logged("// Plugin> Self-Organizing Group ICA Plugin completed!"))
        << run.feedback.logLines.join('\n').toStdString() << run.feedback.lastMessageText().toStdString();
    EXPECT_TRUE(run.logged("// Plugin> Number of voxels considered for the spatial similarity estimation : 1000"));
    EXPECT_TRUE(run.logged("// // Cluster n. 1 // //"));
    EXPECT_EQ(QFile(run.file("DistanceMatrix.txt")).size() > 0, true);
    QFile clusters(run.file("Clusters.txt"));
    ASSERT_TRUE(clusters.open(QIODevice::ReadOnly));
    EXPECT_TRUE(clusters.readLine().startsWith("// // Cluster n. 1 // //"));
    // The last single run left 3 maps in the document; after the group run it has none, so the
    // results are read back from the two files.
    EXPECT_EQ(run.doc->cmpNrOfMaps, 0);

    CerebrixZnDoc group;
    ASSERT_EQ(group.loadCMPs(run.file("GRP_run.ica"), true), 1);
    ASSERT_GE(group.cmpNrOfMaps, 1);
    EXPECT_EQ(group.CMPs[0].cmpMapName, QStringLiteral("Group-IC n. 1"));
    // Here the count follows the two component files, not the 40 volumes of each VTC.
    EXPECT_EQ(group.cmpNrOfTimePoints, 2);
    EXPECT_EQ(group.cmpComponentParamNames.value(1), QStringLiteral("Similarity Mean"));
    EXPECT_EQ(group.cmpResolution, 3);
    EXPECT_EQ(group.cmpXStart, 60);
    EXPECT_EQ(group.CMPs[0].cmpData.size(), 1000u);
    // the clusters pair components of the same blob: highly similar
    EXPECT_GT(group.CMPs[0].cmpComponentParams[0], 0.8f);
    CerebrixZnDoc individual;
    ASSERT_EQ(individual.loadCMPs(run.file("IND_run.ica"), true), 1);
    // One individual map per subject and cluster: with two subjects, 3 group maps would mean 6
    // individual ones.
    EXPECT_EQ(individual.cmpNrOfMaps, 2 * group.cmpNrOfMaps);
    EXPECT_EQ(individual.CMPs[0].cmpMapName, QStringLiteral("SUBJ1: CLUS1"));

    // a component file on another grid is refused, naming it
    options(QStringLiteral("far.ica"));
    run.feedback.messages.clear();
    run.feedback.fileAnswers.push_back(run.file("group.txt"));
    // Two numbers are queued where the full run above had four.
    run.feedback.inputAnswers = {QVariant(0.0), QVariant(0.0)};
    run.feedback.answers.push_back(false);
    // The successful run left this file behind. Unless it is removed, the last check could not
    // tell whether the refused run wrote it.
    QFile::remove(run.file("DistanceMatrix.txt"));
    ASSERT_TRUE(run.launch(QStringLiteral(CXZN_GROUP_UNMIXER_PLUGIN)));
    EXPECT_TRUE(run.feedback.hasMessageContaining("another grid")) << run.feedback.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(run.file("DistanceMatrix.txt")));
}
