// The CreateProject... script calls through a script engine against a
// recording project build: the settings each call writes, the log line that
// repeats it, refusals, failures and the overwrite question; the dialog's
// hand-over and the checks that follow a new anatomical volume.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/project_creation_hooks.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "scripting/script_calls.h"
#include "scripting/script_state.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QCheckBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the CreateProject calls as JavaScript, and some creations through the window's own methods,
// with lambdas standing in for the hooks that build a project. The build hook stores a Recorded,
// made of the settings it was given and the storage format, then fills the document just enough
// for the window code to go on; no image is read. Tests compare these records, the window count,
// the files and the log. The flags failBuild and failFirstVolume make a hook report failure and
// must be set before the call.
struct Recorded {
    ProjectCreationSettings settings;
    int storageFormat = 0;
};

class ProjectCreationScriptTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        g_ProjectCreationHooks.createProject = [this](CerebrixZnDoc& d) {
            // Recorded before anything else, so refused builds count as well, and the storage
            // format is the requested one rather than the 2 assigned further down.
            builds.push_back({static_cast<const ProjectCreationSettings&>(d), d.DataStorageFormat});
            if (failBuild)
                return false;
            // With none of the first three flags set the project counts as FMR; a document with
            // createDMR set becomes untitled.dmr.
            const QString ext = d.createVMR ? QStringLiteral(".vmr")
                                : d.createAMR ? QStringLiteral(".amr")
                                : d.createDMR ? QStringLiteral(".dmr")
                                              : QStringLiteral(".fmr");
            d.TypeExtension = ext;
            d.DocumentName = QStringLiteral("untitled") + ext;
            // The target folder may come without a trailing slash, so one is ensured before the
            // name is appended: "out" gives "out/untitled.fmr", not "outuntitled.fmr".
            d.ProjectFolder = addPathSlash(d.createTargetFolder);
            d.FileName = d.ProjectFolder + d.DocumentName;
            d.NrOfSlices = d.createNrOfSlices;
            d.NrOfVolumes = d.createNrOfVolumes;
            d.ResolutionX = d.ResolutionY = 4;
            d.Prefix = d.createDataPrefix;
            d.DataFileExtension = d.createDataExtension;
            d.DataStorageFormat = 2;   // no slice data written: nothing to convert afterwards
            if (d.createVMR) {
                // Together with the 4 x 4 resolution this makes 64 voxels, the size given to
                // VMRData in the next statement; the three must stay in step.
                d.DimZ = 4;
                d.VMRData.assign(64, 100);
            }
            return true;
        };
        // Notes the source file as it stands at this moment, which lets a test tell the full path
        // used here from the bare name the main build receives.
        g_ProjectCreationHooks.createFirstVolumeProject = [this](CerebrixZnDoc& main) {
            firstVolumeSources << main.createFirstSourceFile;
            return !failFirstVolume;
        };
        g_RegisterDocumentForScripts = [this](CerebrixZnDoc*) {
            ++registrations;
            return nullptr;
        };
        // The registry holds factories, so candidates are created one by one and picked by
        // signature. indexOfMethod wants Qt's normalized form, without spaces or parameter names;
        // candidates that do not match are deleted by the unique_ptr.
        for (const auto& make : scriptCallsRegistry().application) {
            std::unique_ptr<ApplicationScriptCalls> calls(make());
            if (calls->metaObject()->indexOfMethod("CreateProjectVMR(QString,QString,int,bool,int,int,int)") >= 0) {
                // release() keeps the unique_ptr from deleting the object that the script engine
                // has just wrapped.
                engine.globalObject().setProperty(QStringLiteral("CerebrixZn"), engine.newQObject(calls.release()));
                break;
            }
        }
        ASSERT_TRUE(engine.globalObject().property(QStringLiteral("CerebrixZn")).isQObject());
        // Calls with a bare file name fall back to the current folder, so it is moved into the
        // temporary one.
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // The two project hooks capture this fixture, so they are emptied before it is destroyed;
        // a later call would otherwise reach a dead object.
        g_ProjectCreationHooks = {};
        MainWindowSuite::TearDown();
    }

    // A script exception is recorded as a failure but does not stop the test; the value is handed
    // back for callers that check what the script call returned.
    QJSValue run(const QString& code)
    {
        const QJSValue result = engine.evaluate(code);
        EXPECT_FALSE(result.isError()) << result.toString().toStdString();
        return result;
    }
    int windowCount() const { return window->workspace()->subWindowList().size(); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    RecordingFeedback rec;
    QJSEngine engine;
    std::vector<Recorded> builds;
    QStringList firstVolumeSources;
    bool failBuild = false;
    bool failFirstVolume = false;
    // Counts calls of the registering hook, which separates a creation asked for by a script (0)
    // from a direct one (1).
    int registrations = 0;
};

TEST_F(ProjectCreationScriptTest, EachCallBuildsItsKindAndRepeatsItselfInTheLog)
{
    const QString first = path("run1/0001.dcm");
    const QString out = path("out");
    QDir().mkpath(out);
    const struct {
        const char* call;
        const char* args;   // after the file type and first file
        bool dmr, fmr, vmr, amr, mosaic, looping;
        // Compared for FMR and DMR calls alone; the 0 in the VMR and AMR rows is a filler.
        int storage;
        const char* echo;   // after "CerebrixZn."
    } cases[] = {
        {"CreateProjectVMR", "176, false, 256, 256, 2", false, false, true, false, false, false, 0,
         "CreateProjectVMR( \"SIEMENS\", \"%1\", 176, false, 256, 256, 2 );"},
        {"CreateProjectAMR", "3, true, 256, 256, 2", false, false, false, true, false, false, 0,
         "CreateProjectAMR( \"SIEMENS\", \"%1\", 3, true, 256, 256, 2 );"},
        {"CreateProjectFMR", "10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\"", false, true, false, false,
         false, false, 2, "CreateProjectFMR( \"SIEMENS\", \"%1\", 10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\" );"},
        {"CreateProjectDMR", "10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\"", true, false, false, false,
         false, false, 3, "CreateProjectDMR( \"SIEMENS\", \"%1\", 10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\" );"},
        {"CreateProjectMosaicFMR", "10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\", 5, 320, 320", false, true,
         false, false, true, false, 2,
         "CreateProjectMosaicFMR( \"SIEMENS\", \"%1\", 10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\", 5, 320, "
         "320 );"},
        {"CreateProjectMosaicDMR", "10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\", 5, 320, 320", true, false,
         false, false, true, false, 3,
         "CreateProjectMosaicDMR( \"SIEMENS\", \"%1\", 10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\", 5, 320, "
         "320 );"},
        {"CreateProjectFMRSlicesTimeLooping", "10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\"", false, true,
         false, false, false, true, 2,
         "CreateProjectFMRSlicesTimeLooping( \"SIEMENS\", \"%1\", 10, 2, false, 25, \"run-\", false, 64, 64, 2, \"@OUT@\" );"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        builds.clear();
        rec.clear();
        const int windowsBefore = windowCount();
        // The output folder is known at run time only, so the table carries @OUT@ and it is filled
        // in here and again in the expected log line.
        const QString args = QString::fromLatin1(c.args).replace(QStringLiteral("@OUT@"), out);
        // The file type goes in as "ima" and is expected back as "SIEMENS" in both the settings
        // and the log, so the call must translate it. The three-argument arg() fills the markers
        // in one pass and leaves a percent sign inside a path alone.
        run(QStringLiteral("CerebrixZn.%1(\"ima\", \"%2\", %3);").arg(QLatin1String(c.call), first, args));
        ASSERT_EQ(builds.size(), 1u);
        const ProjectCreationSettings& s = builds[0].settings;
        EXPECT_EQ(s.createDMR, c.dmr);
        EXPECT_EQ(s.createFMR, c.fmr);
        EXPECT_EQ(s.createVMR, c.vmr);
        EXPECT_EQ(s.createAMR, c.amr);
        EXPECT_EQ(s.createMosaic, c.mosaic);
        EXPECT_EQ(s.createSourceFormat, QStringLiteral("SIEMENS"));
        // The one path argument is split: the name goes here and the folder into
        // createSourceFolder, while the log line repeats the full path.
        EXPECT_EQ(s.createFirstSourceFile, QStringLiteral("0001.dcm"));
        EXPECT_EQ(s.createSourceFolder, path("run1"));
        if (c.fmr || c.dmr) {
            EXPECT_EQ(s.createSlicesTimeLooping, c.looping);
            // The script gives the total and the number to skip: 10 - 2 = 8 volumes remain to be
            // read. The log line still shows the 10.
            EXPECT_EQ(s.createNrOfVolumes, 8);
            EXPECT_EQ(s.createNrOfSkippedVolumes, 2);
            EXPECT_EQ(s.createDataPrefix, QStringLiteral("run"));   // the trailing "-" goes
            EXPECT_EQ(s.createTargetFolder, out);
            EXPECT_EQ(builds[0].storageFormat, c.storage);
            EXPECT_EQ(s.createVolumesPerImageSide, c.mosaic ? 5 : 0);
        } else {
            // These calls take no target folder, so the project goes next to its source files.
            EXPECT_EQ(s.createTargetFolder, path("run1"));
        }
        EXPECT_EQ(g_CreateNamingScheme, 4);
        EXPECT_EQ(windowCount(), windowsBefore + 1);
        const QString echo =
            QString::fromLatin1(c.echo).replace(QStringLiteral("@OUT@"), out).replace(QStringLiteral("%1"), first);
        EXPECT_TRUE(rec.logLines.contains(QStringLiteral("CerebrixZn.") + echo))
            << rec.logLines.join(u'\n').toStdString();
    }
    // Called by a script, the operation leaves registering to the script call.
    EXPECT_EQ(registrations, 0);
}

TEST_F(ProjectCreationScriptTest, NoVolumesLeftIsRefusedWithTheMessage)
{
    // Both cases skip 2 volumes: 2 - 2 leaves none and is refused, 3 - 2 leaves one and is the
    // smallest count that passes.
    const struct {
        int volumes;
        bool created;
    } cases[] = {{2, false}, {3, true}};
    for (const auto& c : cases) {
        builds.clear();
        rec.clear();
        const int windowsBefore = windowCount();
        run(QStringLiteral("CerebrixZn.CreateProjectFMR(\"DICOM\", \"a.dcm\", %1, 2, false, 5, \"p\", false, 64, 64, "
                           "2, \"\");")
                .arg(c.volumes));
        EXPECT_EQ(builds.size(), c.created ? 1u : 0u);
        EXPECT_EQ(windowCount(), windowsBefore + (c.created ? 1 : 0));
        // Checked in both directions, so the accepted case also fails if the message appears.
        EXPECT_EQ(rec.hasMessageContaining(QStringLiteral(
                      "ERROR in script function \"createProjectFromScriptFMR\": No volumes to process specified!")),
                  !c.created);
        if (c.created) {
            // A bare first file: the current folder is source and target.
            EXPECT_EQ(builds[0].settings.createNrOfVolumes, 1);
            EXPECT_EQ(builds[0].settings.createSourceFolder, addPathSlash(QDir::currentPath()));
            EXPECT_EQ(builds[0].settings.createTargetFolder, addPathSlash(QDir::currentPath()));
        }
    }
}

TEST_F(ProjectCreationScriptTest, AFailedBuildLeavesNoWindowAndNoLogLine)
{
    failBuild = true;
    const QJSValue r =
        run(QStringLiteral("CerebrixZn.CreateProjectVMR(\"DICOM\", \"%1\", 3, false, 4, 4, 2);").arg(path("a.dcm")));
    // The script sees null rather than an exception, so it can test the result of the call itself.
    EXPECT_TRUE(r.isNull());
    EXPECT_EQ(windowCount(), 0);
    EXPECT_TRUE(rec.logLines.filter(QStringLiteral("CreateProjectVMR")).isEmpty());
}

TEST_F(ProjectCreationScriptTest, ExistingProjectFilesAreReplacedOnlyWhenAllowed)
{
    // The call below has its first-volume flag set to true, which makes this the file it would
    // have to replace.
    QFile existing(path("untitled_firstvol_as_anat.amr"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    const QString call = QStringLiteral("CerebrixZn.CreateProjectFMR(\"DICOM\", \"%1\", 5, 0, true, 5, \"p\", false, "
                                        "4, 4, 2, \"\");")
                             .arg(path("a.dcm"));

    // The answer No has to stop the call before either hook runs, hence the empty lists below and
    // the untouched contents.
    rec.answers = {false};
    run(call);
    EXPECT_TRUE(builds.empty());
    EXPECT_TRUE(firstVolumeSources.isEmpty());
    EXPECT_EQ(windowCount(), 0);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
    existing.close();

    // Yes: the one-volume project reads the first file with its folder; the
    // main build keeps the bare name and the source folder.
    rec.answers = {true};
    run(call);
    // The refused call added nothing to this list or to builds, so one entry in each belongs to
    // this second run.
    EXPECT_EQ(firstVolumeSources, QStringList{path("a.dcm")});
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].settings.createFirstSourceFile, QStringLiteral("a.dcm"));
    EXPECT_EQ(windowCount(), 1);

    // A failed first-volume project abandons the whole creation.
    builds.clear();
    // The first-volume project comes before the main build: when it fails, builds stays empty and
    // the window count remains at the 1 left by the previous run.
    failFirstVolume = true;
    rec.answers = {true, true};
    run(call);
    EXPECT_TRUE(builds.empty());
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(ProjectCreationScriptTest, CalledOutsideScriptsTheOperationRegistersOnce)
{
    // The quotes in the file name test the log's escaping: say "hi".dcm must be written as say
    // \"hi\".dcm, or the logged line could not be run again as a script.
    CerebrixZnDoc* doc =
        window->createProjectFromScriptAMR(QStringLiteral("DICOM"), path("say \"hi\".dcm"), 3, false, 4, 4, 2);
    ASSERT_TRUE(doc);
    EXPECT_EQ(registrations, 1);
    const QString escaped = dir.path() + QStringLiteral("/say \\\"hi\\\".dcm");
    EXPECT_TRUE(rec.logLines.contains(
        QStringLiteral("CerebrixZn.CreateProjectAMR( \"DICOM\", \"%1\", 3, false, 4, 4, 2 );").arg(escaped)))
        << rec.logLines.join(u'\n').toStdString();
}

// The hand-over of the dialog and the wizard: the project saved under the
// wizard's name, its follow-up window, the gradient table of a diffusion
// project and the log line with the run's total volume count.
TEST_F(ProjectCreationScriptTest, DialogAndWizardHandOver)
{
    const struct {
        bool dmr;
        const char* projectFile;
        const char* echo;
    } cases[] = {
        {false, "p.fmr", "CerebrixZn.CreateProjectFMR( \"DICOM\", \"%1\", 10, 2, false, 25, \"run\", false, 64, 64, 2, \"%2\" );"},
        {true, "d.dmr", "CerebrixZn.CreateProjectDMR( \"DICOM\", \"%1\", 10, 2, false, 25, \"run\", false, 64, 64, 2, \"%2\" );"},
    };
    QFile grb(path("table.grb"));
    ASSERT_TRUE(grb.open(QIODevice::WriteOnly));
    // The table announces 8 entries, matching the 8 volumes set below. Row k reads "k 0 1 1000",
    // so the x value shows which row landed where.
    grb.write("FileVersion: 1\nIncludeBValues: yes\nNrOfEntries: 8\nX Y Z b\n");
    for (int k = 0; k < 8; ++k)
        grb.write(QByteArray::number(k) + " 0 1 1000\n");
    // Closing flushes the rows to disk; the project creation opens the table by its name.
    grb.close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectFile);
        rec.clear();
        // createProjectFromDlgOrWzd works on an existing window and its document, so both are made
        // here and filled with the settings a dialog would have written.
        MDIWindow* w = window->newMDIWindow(false);
        CerebrixZnDoc* doc = w->doc;
        doc->createFMR = !c.dmr;
        doc->createDMR = c.dmr;
        doc->createSourceFormat = QStringLiteral("DICOM");
        doc->createFirstSourceFile = path("a.dcm");
        doc->createTargetFolder = dir.path();
        doc->createNrOfSlices = 25;
        // Unlike the script calls, this path gets the count with the skipped volumes already taken
        // off; the log line must add them again, 8 + 2 = 10.
        doc->createNrOfVolumes = 8;
        doc->createNrOfSkippedVolumes = 2;
        doc->createImageColumns = doc->createImageRows = 64;
        doc->createBytesPerPixel = 2;
        doc->createDataPrefix = QStringLiteral("run");
        doc->createDataExtension = c.dmr ? QStringLiteral("dwi") : QStringLiteral("stc");
        doc->createProjectFile = path(c.projectFile);
        if (c.dmr)
            doc->createGradientFile = grb.fileName();
        window->createProjectFromDlgOrWzd(w, doc, false);
        // The build hook names the document untitled, so this name shows that the project was
        // renamed after the build. The hook writes no file either, so the one checked next comes
        // from the window's own saving.
        EXPECT_EQ(doc->FileName, path(c.projectFile)) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(QFile::exists(path(c.projectFile)));
        EXPECT_TRUE((c.dmr ? window->recentlyOpenedDMRFiles : window->recentlyOpenedFMRFiles)
                        .contains(path(c.projectFile)));
        EXPECT_NE(window->followedDialog(c.dmr ? FollowedDialog::DMRProperties : FollowedDialog::FMRProperties),
                  nullptr);
        if (c.dmr) {
            // Fatal, because the lines below index entries 7 and 3. Entry 7 must have x = 7, which
            // also proves that the order of the rows was kept.
            ASSERT_EQ(doc->gradientDirections.size(), 8u);
            EXPECT_FLOAT_EQ(doc->gradientDirections[7].x, 7.0f);
            EXPECT_FLOAT_EQ(doc->bValues[3], 1000.0f);
        }
        EXPECT_TRUE(rec.logLines.contains(QString::fromLatin1(c.echo).arg(path("a.dcm"), dir.path())))
            << rec.logLines.join(u'\n').toStdString();
    }
}

// A volume made through the dialog gets its checks once the window is up: the
// convention report, then the contrast window (both options on, the 16-bit
// title); OK maps the 16-bit volume, writes the V16 file when asked and goes
// on to the orientation check, which has no scanner positions to use.
TEST_F(ProjectCreationScriptTest, CreatedVolumeGetsItsChecks)
{
    // Both passes share the folder and the window, so the V16 file and the child window are
    // removed at the end of each; otherwise the Cancel and OK results could mix.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        rec.clear();
        MDIWindow* w = window->newMDIWindow(false);
        CerebrixZnDoc* doc = w->doc;
        doc->createVMR = true;
        doc->createSourceFormat = QStringLiteral("DICOM");
        doc->createFirstSourceFile = path("a.dcm");
        doc->createTargetFolder = dir.path();
        doc->createNrOfSlices = 4;
        doc->createImageColumns = doc->createImageRows = 4;
        doc->createBytesPerPixel = 2;
        ASSERT_TRUE(window->createProjectFromDlgOrWzd(w, doc, false));
        ASSERT_EQ(doc->TypeExtension, QStringLiteral(".vmr"));
        // The follow-up checks start from the event loop after the creation call has returned,
        // which leaves time to put in 16-bit data and arm the dialog callback.
        doc->V16Data.assign(64, 0);
        for (size_t i = 0; i < 64; ++i)
            doc->V16Data[i] = static_cast<unsigned short>(40 * i);
        // The voxels were assigned directly, so the statistics have to be computed by hand; the
        // ramp runs from 0 to 40 * 63 = 2520.
        doc->computeV16MinMaxMedian();
        // At this point all 64 voxels are 100, the hook's filler, so mapping the ramp after OK
        // must change them.
        const std::vector<unsigned char> before = doc->VMRData;
        bool shown = false;
        const ModalCheck contrast = whenModalShows([&](QWidget* m) {
            auto* d = qobject_cast<ContrastBrightnessV16VMRDlg*>(m);
            ASSERT_TRUE(d);
            shown = true;
            EXPECT_EQ(d->objectName(), QStringLiteral("ContrastBrightnessV16VMRDlg"));
            EXPECT_EQ(d->windowTitle(), QStringLiteral(" Contrast And Brightness [16 bit -> 8 bit]"));
            EXPECT_TRUE(d->ApplyImmediatelyChkBx->isChecked());
            EXPECT_TRUE(d->SaveChangesChkBx->isChecked());
            EXPECT_TRUE(d->SaveV16ChkBx->isChecked());
            d->SaveChangesChkBx->setChecked(false);
            // The option follows the pass: off with Cancel, on with OK. A file is therefore
            // expected in the OK pass alone.
            d->SaveV16ChkBx->setChecked(accept);
            (accept ? d->OkBtn : d->CancelBtn)->click();
        });
        // qWait runs the event loop, which is what brings the window up; the loop polls every 50
        // ms and gives up after 3 seconds, leaving the assertion below to fail.
        for (int waited = 0; waited < 3000 && !shown; waited += 50)
            QTest::qWait(50);
        ASSERT_TRUE(contrast.ran());
        // The document was filled by the hook and holds nothing to derive a convention from, so
        // the report names the fallback and RadiologicalConvention must be true.
        EXPECT_TRUE(rec.logLines.join(u'\n').contains(
            "// INFO: Convention of created VMR could not be determined - assuming radiological convention."))
            << rec.logLines.join(u'\n').toStdString();
        EXPECT_TRUE(doc->RadiologicalConvention);
        if (accept) {
            EXPECT_NE(doc->VMRData, before) << "the 16-bit volume was mapped";
        }
        // The file takes its base name from the untitled.vmr that the build hook assigned.
        EXPECT_EQ(QFile::exists(path("untitled.v16")), accept) << "\"Save 16 bit file (V16)\" after OK";
        QFile::remove(path("untitled.v16"));
        window->destroyChildWindow(w);
    }
}

}  // namespace
