// The create-project dialog offscreen, by object name: its form, the naming
// and project-kind logic, the overwrite question, the analysis of a
// pydicom-written first file, and File > New creating an FMR.
#include "import/dialogs/create_project_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A DICOM series of 64x64 images from pydicom's MR_small.dcm: run1-0001-0000k.dcm.
bool writeSeries(const QString& folder, int images)
{
    const QString script = QStringLiteral(R"(
import os, sys, warnings
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
warnings.simplefilter("ignore")
base = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
for k in range(int(sys.argv[2])):
    ds = base.copy()
    ds.PixelData = ((base.pixel_array.astype(np.int32) + 7 * k) % 30000).astype("<i2").tobytes()
    ds.InstanceNumber = k + 1
    ds.ImagePositionPatient = [0, 0, 5.0 * (k % 2)]
    ds.save_as(os.path.join(sys.argv[1], "run1-0001-%05d.dcm" % (k + 1)), write_like_original=False)
print("ok")
)");
    QString out;
    return runPython(script, out, {folder, QString::number(images)}) && out.contains("ok");
}

class CreateProjectDlgTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override { resetImportGlobals(); }
    void TearDown() override { resetImportGlobals(); }
};

}  // namespace

TEST_F(CreateProjectDlgTest, FormNamingAndProjectKinds)
{
    CreateProjectDlg dlg;
    EXPECT_EQ(dlg.objectName(), "CreateProjectDlg");
    EXPECT_EQ(dlg.windowTitle(), " Create Project");
    EXPECT_EQ(dlg.m_ProjectType->count(), 7);
    EXPECT_EQ(dlg.m_ProjectType->itemText(6), "--USER--");
    EXPECT_EQ(dlg.AdvancedBtn->text(), "Advanced >>");
    EXPECT_FALSE(dlg.m_AdvancedShown);
    EXPECT_EQ(dlg.m_STCPrefix->text(), "untitled-");
    EXPECT_EQ(dlg.m_MosaicXResolution->maximum(), 10000);
    dlg.AdvancedBtn->click();
    EXPECT_EQ(dlg.AdvancedBtn->text(), "Advanced <<");

    // the four naming boxes are one exclusive choice; a second click keeps it
    dlg.m_FuncNames_VolFixed_SlicesContinous->click();
    EXPECT_TRUE(dlg.m_FuncNames_VolFixed_SlicesContinous->isChecked());
    EXPECT_FALSE(dlg.m_AlphaSortNamingScheme->isChecked());
    dlg.m_FuncNames_VolFixed_SlicesContinous->click();
    EXPECT_TRUE(dlg.m_FuncNames_VolFixed_SlicesContinous->isChecked());
    EXPECT_EQ(namingSchemeOf(dlg.values()), 3);

    // VMR: volume fields off, first volume "1", naming back to sorting
    dlg.m_NrOfFirstVol->setText("7");
    dlg.m_ProjectVMR->click();
    EXPECT_FALSE(dlg.m_NrOfVols->isEnabled());
    EXPECT_FALSE(dlg.m_SkipNVolumes->isEnabled());
    EXPECT_EQ(dlg.m_NrOfFirstVol->text(), "1");
    EXPECT_FALSE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());
    EXPECT_TRUE(dlg.m_AlphaSortNamingScheme->isChecked());
    EXPECT_FALSE(dlg.m_MosaicSequence->isEnabled());
    // AMR after VMR keeps the pseudo-AMR box disabled
    dlg.m_ProjectAMR->click();
    EXPECT_FALSE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());
    dlg.m_ProjectFMR->click();
    EXPECT_TRUE(dlg.m_NrOfVols->isEnabled());
    EXPECT_TRUE(dlg.m_PseudoAMRFromFirstVolume->isEnabled());

    // mosaic Y from the image's aspect: 256 x 192 with tiles 64 wide
    dlg.m_XResolution->setValue(256);
    dlg.m_YResolution->setValue(192);
    dlg.m_MosaicSequence->click();
    EXPECT_EQ(dlg.m_MosaicYResolution->value(), 48);
    EXPECT_EQ(dlg.windowTitle(), " Create Project - Mosaic Sequence");
    dlg.m_ProjectVMR->click();
    EXPECT_EQ(dlg.windowTitle(), " Create Project");

    // ANALYZE axes only for ANALYZE; an unknown preset keeps the entry
    dlg.selectProjectTypeEntryFor("ANALYZE");
    EXPECT_TRUE(dlg.m_InvertAnalyze->isEnabled());
    dlg.selectProjectTypeEntryFor("NONE");
    EXPECT_EQ(dlg.m_ProjectType->currentText(), "ANALYZE");
}

TEST_F(CreateProjectDlgTest, PresetsFromTheKeptValues)
{
    g_DefaultCreateType = "GE_MR";
    g_CreateNamingScheme = 2;
    g_CreateProjectSkipNVolumes = 3;
    RawDataEndianType = 1;
    CreateProjectDlg dlg;
    presetCreateProjectDlg(dlg, "/data/");
    EXPECT_EQ(dlg.m_ProjectType->currentText(), "GE_MR");
    EXPECT_TRUE(dlg.m_FuncNames_VolChange_Slices_1_N->isChecked());
    EXPECT_FALSE(dlg.m_AlphaSortNamingScheme->isChecked());
    EXPECT_FALSE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_EQ(dlg.m_SkipNVolumes->value(), 3);
    EXPECT_EQ(dlg.m_NrOfVols->value(), 4);
    EXPECT_EQ(dlg.m_TargetFolder->text(), "/data/");
}

TEST_F(CreateProjectDlgTest, GoAsksOnceBeforeReplacingTheSliceDataCreationWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    dlg.m_TargetFolder->setText(dir.path());
    dlg.StartBtn->click();   // nothing there: no question
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(rec.messages.empty());

    // storage format 2 writes "untitled.stc" (the "-" dropped), not "untitled-1.stc"
    QFile f(dir.filePath("untitled.stc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile g(dir.filePath("untitled_FMR.pos"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    CreateProjectDlg second;
    second.m_TargetFolder->setText(dir.path() + "/");
    rec.answers.push_back(false);
    second.StartBtn->click();
    EXPECT_NE(second.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.lastMessageText().contains("> untitled- <"));
    rec.answers.push_back(true);
    second.StartBtn->click();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages.size(), 2u);
    // a VMR writes no slice data: no question
    CreateProjectDlg vmr;
    vmr.m_TargetFolder->setText(dir.path());
    vmr.m_ProjectVMR->click();
    vmr.StartBtn->click();
    EXPECT_EQ(vmr.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages.size(), 2u);
}

TEST_F(CreateProjectDlgTest, FirstDicomFileFillsTheFormFromNameAndHeader)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path(), 2));
    RecordingFeedback rec;
    CreateProjectDlg dlg;
    dlg.m_XResolution->setValue(32);
    rec.fileAnswers.push_back({});   // cancel: nothing changes
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_Prefix->text(), "");
    EXPECT_TRUE(dlg.m_Prefix->isEnabled());
    const QString first = dir.filePath("run1-0001-00001.dcm");
    rec.fileAnswers.push_back(first);
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_Prefix->text(), "run1");
    EXPECT_EQ(dlg.m_NrOfFirstFile->text(), "00001");
    EXPECT_EQ(dlg.m_NrOfFirstVol->text(), "0001");
    EXPECT_EQ(dlg.m_FileExtension->text(), "dcm");
    EXPECT_EQ(dlg.m_FileNumberDigits, 5);
    EXPECT_EQ(dlg.m_VolumeNumberDigits, 4);
    EXPECT_EQ(dlg.m_XResolution->value(), 64);   // MR_small.dcm is 64 x 64, 16 bits
    EXPECT_EQ(dlg.m_YResolution->value(), 64);
    EXPECT_EQ(dlg.m_BytesPerPixel, 2);
    EXPECT_FALSE(dlg.m_MosaicSequence->isChecked());
    EXPECT_FALSE(dlg.m_Prefix->isEnabled());
    EXPECT_TRUE(dlg.m_NrOfVols->isEnabled());
    EXPECT_EQ(dlg.m_TargetFolder->text() + "/", dir.path() + "/");

    const CreateProjectDlgValues v = dlg.values();
    ProjectCreationSettings s;
    int storage = 1;
    ASSERT_TRUE(applyCreateProjectDlgValues(v, s, storage));
    EXPECT_EQ(s.createFirstSourceFile, first);
    EXPECT_EQ(s.createFileNamePrefix, "run1");
    EXPECT_EQ(s.createFirstFileNumber, 1);
    EXPECT_EQ(s.createFileNumberDigits, 5);
    EXPECT_EQ(s.createImageColumns, 64);
    EXPECT_EQ(s.createSourceFormat, "DICOM");
}

TEST_F(CreateProjectDlgTest, PhilipsRecTakesItsValuesFromThePar)
{
    const QString par = QStringLiteral("/usr/lib/python3/dist-packages/nibabel/tests/data/phantom_EPI_asc_CLEAR_2_1.PAR");
    if (!QFile::exists(par))
        GTEST_SKIP() << "nibabel's test data missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(par, dir.filePath("run.PAR")));
    QFile rec(dir.filePath("run.REC"));
    ASSERT_TRUE(rec.open(QIODevice::WriteOnly));
    rec.close();
    RecordingFeedback rec2;
    rec2.fileAnswers.push_back(dir.filePath("run.REC"));
    CreateProjectDlg dlg;
    dlg.selectProjectTypeEntryFor("PHILIPS_REC");
    dlg.m_BigEndianByteOrder->setChecked(true);
    dlg.SelectFirstSourceFileBtn->click();
    EXPECT_EQ(dlg.m_Prefix->text(), "run");
    EXPECT_EQ(dlg.m_NrOfSlices->value(), 9);
    EXPECT_EQ(dlg.m_NrOfVols->value(), 3);
    EXPECT_EQ(dlg.m_XResolution->value(), 64);
    EXPECT_EQ(dlg.m_YResolution->value(), 64);
    EXPECT_FALSE(dlg.m_BigEndianByteOrder->isChecked());
    EXPECT_EQ(dlg.m_BytesPerPixel, 2);
}

TEST_F(CreateProjectDlgTest, FileNewCreatesAnFmrFromAPydicomSeries)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path(), 6));   // 2 slices x 3 volumes
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    RecordingFeedback rec;
    rec.fileAnswers.push_back(dir.filePath("run1-0001-00001.dcm"));
    auto window = std::make_unique<CerebrixZn>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    auto* action = window->findChild<QAction*>("fileNewAction");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool driven = false;
    whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CreateProjectDlg*>(w);
        if (!dlg)
            return;
        driven = true;
        dlg->SelectFirstSourceFileBtn->click();
        dlg->m_NrOfSlices->setValue(2);
        dlg->m_NrOfVols->setValue(3);
        dlg->m_SkipNVolumes->setValue(0);
        dlg->StartBtn->click();
    });
    action->trigger();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled.fmr"))) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled.stc")));
    // the first volume as its own project and as the linked slice-image project
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled_firstvol.fmr")));
    EXPECT_TRUE(QFile::exists(dir.filePath("untitled_firstvol_as_anat.amr")));
    EXPECT_EQ(g_DefaultCreateType, "DICOM");
    window.reset();
    pCXZNMainWnd = nullptr;
    QDir::setCurrent(cwd);
}
