// The multi-study GLM dialog and its options offscreen, driven by object name:
// studies added through the file choosers, the name rebuilt, removal by key,
// MDM files saved and read back (a refused one keeps the list), the design
// matrix shown, the options read back, and the main window's command running
// a small fixed-effects GLM over the Python-written studies.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/dialogs/glm_multi_study_dlg.h"
#include "glm/dialogs/glm_multi_study_options_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class MultiStudyDlgTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(fileText(testDataPath(QStringLiteral("multi_study_writer.py"))), out, {dir.path()}))
            << out.toStdString();
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
        doc.glmIntensityThreshold = 100;
    }
    void TearDown() override
    {
        dlg.reset();
        if (!oldCurrent.isEmpty())
            QDir::setCurrent(oldCurrent);
        MainWindowSuite::TearDown();
    }
    void openDlg(int dataType = 2)
    {
        dlg = std::make_unique<GLMMultiStudyDlg>(window);
        dlg->dataType = dataType;
        dlg->doc = &doc;
        dlg->findChild<QLineEdit*>("m_GLMFileName")->setText(dir.filePath("model.glm"));
        dlg->init();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void add(const QString& vtc, const QString& sdm)
    {
        feedback.fileAnswers = {path(vtc), path(sdm)};
        click("AddBtn");
    }
    void click(const char* name) { dlg->findChild<QAbstractButton*>(name)->click(); }
    QTreeWidget* list() { return dlg->findChild<QTreeWidget*>("StudyAndDesignTrWdg"); }
    static QAbstractButton* box(QWidget& w, const char* name) { return w.findChild<QAbstractButton*>(name); }
    QString glmName() { return QFileInfo(dlg->findChild<QLineEdit*>("m_GLMFileName")->text()).fileName(); }

    QTemporaryDir dir;
    QString oldCurrent;
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    std::unique_ptr<GLMMultiStudyDlg> dlg;
};

TEST_F(MultiStudyDlgTest, AddRemoveAndTheName)
{
    openDlg();
    EXPECT_EQ(dlg->windowTitle(), " General Linear Model: Multi Study, Multi Subject");
    EXPECT_EQ(list()->headerItem()->text(0), "VTC files");
    EXPECT_EQ(glmName(), "Model_VTC_N-0_FFX_ZT_ITHR-100.glm");
    EXPECT_EQ(QFileInfo(dlg->findChild<QLineEdit*>("m_GLMFileName")->text()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());

    add("S1_a.vtc", "S1_a.sdm");
    add("S2_a.vtc", "S2_a.sdm");
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(1)->text(0), "S2_a.vtc");
    EXPECT_EQ(list()->topLevelItem(1)->text(1), "S2_a.sdm");
    EXPECT_FALSE(list()->topLevelItem(1)->text(2).isEmpty());
    EXPECT_EQ(doc.nrOfListedStudies, 2);
    EXPECT_EQ(glmName(), "a_VTC_N-2_FFX_ZT_ITHR-100.glm");

    // A cancelled chooser or a wrong extension adds nothing.
    feedback.fileAnswers = {path("S1_a.sdm")};
    click("AddBtn");
    feedback.fileAnswers = {};
    click("AddBtn");
    EXPECT_EQ(list()->topLevelItemCount(), 2);

    // Delete without a current row is eaten and removes nothing.
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    list()->setFocus();
    ASSERT_TRUE(list()->hasFocus());
    list()->setCurrentItem(nullptr);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(dlg->eventFilter(list(), &del));
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    // Backspace on the second row: the list, the document and the name follow.
    dlg->setIndexAsCurrentItem(1);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_TRUE(dlg->eventFilter(list(), &back));
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(doc.StudyNames, QStringList{path("S1_a.vtc")});
    EXPECT_EQ(glmName(), "a_VTC_N-1_FFX_ZT_ITHR-100.glm");

    // RFX ticks z and subjects, unticks percent, serial and study predictors.
    box(*dlg, "PSCTransformationOption")->setChecked(true);
    box(*dlg, "m_CorrectSerialCorrelations")->setChecked(true);
    click("RFXGLMOption");
    EXPECT_TRUE(box(*dlg, "ZTransformationOption")->isChecked());
    EXPECT_TRUE(box(*dlg, "m_SeparateSubjectPredictors")->isChecked());
    EXPECT_FALSE(box(*dlg, "PSCTransformationOption")->isChecked());
    EXPECT_FALSE(box(*dlg, "m_CorrectSerialCorrelations")->isChecked());
    EXPECT_EQ(glmName(), "a_VTC_N-1_RFX_ZT_ITHR-100.glm");

    click("ClearBtn");
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(doc.nrOfListedStudies, 0);
    EXPECT_EQ(glmName(), "Model_VTC_N-0_RFX_ZT_ITHR-100.glm");
}

TEST_F(MultiStudyDlgTest, FmrRefusesSubjectPredictors)
{
    doc.TypeExtension = QStringLiteral(".fmr");
    openDlg(1);
    EXPECT_EQ(list()->headerItem()->text(0), "FMR projects");
    click("m_SeparateSubjectPredictors");
    EXPECT_FALSE(box(*dlg, "m_SeparateSubjectPredictors")->isChecked());
    EXPECT_TRUE(feedback.hasMessageContaining("Multi-subject GLM analysis is not possible for FMR-STC projects"));
}

TEST_F(MultiStudyDlgTest, MdmRoundTripRefusedFileAndDesignMatrix)
{
    openDlg();
    add("S1_a.vtc", "S1_a.sdm");
    add("S1_b.vtc", "S1_b.sdm");
    box(*dlg, "PSCTransformationOption")->click();   // unticks z
    feedback.fileAnswers = {path("list")};
    click("SaveMDMBtn");
    ASSERT_TRUE(QFile::exists(path("list.mdm")));
    const QString saved = fileText(path("list.mdm"));

    // A refused file keeps the list the user had.
    QFile bad(path("bad.mdm"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("FileVersion: 3\nTypeOfFunctionalData: FMR\n");
    bad.close();
    feedback.fileAnswers = {path("bad.mdm")};
    click("LoadMDMBtn");
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(doc.nrOfListedStudies, 2);
    EXPECT_EQ(doc.StudyNames.size(), 2);

    // An MDM naming a missing file keeps it too.
    QFile missing(path("missing.mdm"));
    ASSERT_TRUE(missing.open(QIODevice::WriteOnly));
    missing.write(QString(saved).replace("S1_b.vtc", "S9_b.vtc").toUtf8());
    missing.close();
    feedback.fileAnswers = {path("missing.mdm")};
    click("LoadMDMBtn");
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(doc.StudyNames.size(), 2);
    EXPECT_EQ(doc.StudyNames[1], path("S1_b.vtc"));

    // The saved file reads back the same list and boxes, and writes the same text.
    click("ClearBtn");
    box(*dlg, "ZTransformationOption")->setChecked(true);
    box(*dlg, "PSCTransformationOption")->setChecked(false);
    feedback.fileAnswers = {path("list.mdm")};
    click("LoadMDMBtn");
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(1)->text(0), "S1_b.vtc");
    EXPECT_TRUE(box(*dlg, "PSCTransformationOption")->isChecked());
    EXPECT_FALSE(box(*dlg, "ZTransformationOption")->isChecked());
    feedback.fileAnswers = {path("again.mdm")};
    click("SaveMDMBtn");
    EXPECT_EQ(fileText(path("again.mdm")), saved);

    // The design matrix: two studies of 100 and 120 rows, shown and discarded again.
    const ModalCheck shown = whenModalShows([](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>("DesignMatrixTblWdg");
        EXPECT_EQ(w->objectName(), "DesignMatrixDlg");
        if (table) {
            EXPECT_EQ(table->rowCount(), 220);
            EXPECT_EQ(table->columnCount(), 4);
            EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Study 2: Constant");
        }
        qobject_cast<QDialog*>(w)->accept();
    });
    click("DesignMatrixBtn");
    EXPECT_TRUE(shown.ran());
    EXPECT_EQ(doc.NrOfPredictors, 0);
    EXPECT_EQ(list()->topLevelItemCount(), 2);

    // A study that does not fit: the document names it, the list stays.
    add("S2_a.vtc", "S1_b.sdm");
    feedback.clear();
    click("DesignMatrixBtn");
    EXPECT_FALSE(feedback.messages.empty());
    EXPECT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(doc.StudyNames.size(), 3);

    click("ClearBtn");
    feedback.clear();
    click("DesignMatrixBtn");
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR: No design matrix defined!"));
}

TEST_F(MultiStudyDlgTest, OptionsAreReadBackOnlyWhenAccepted)
{
    openDlg();
    {
        const ModalCheck rejected = whenModalShows([](QWidget* w) {
            w->findChild<QSpinBox*>("m_ExcludeIntensityThresh")->setValue(500);
            qobject_cast<QDialog*>(w)->reject();
        });
        click("OptionsBtn");
        EXPECT_TRUE(rejected.ran());
        EXPECT_EQ(doc.glmIntensityThreshold, 100);
    }
    const ModalCheck accepted = whenModalShows([this](QWidget* w) {
        ASSERT_TRUE(qobject_cast<GLMMultiStudyOptionsDlg*>(w));
        ASSERT_EQ(w->objectName(), "GLMMultiStudyOptionsDlg");
        EXPECT_TRUE(box(*w, "m_UseFullTimeCourse")->isChecked());
        EXPECT_FALSE(box(*w, "m_CreateAR1MapAfter")->isEnabled());     // AR(1) removal is off
        box(*w, "m_CreateAR1MapAfter")->setChecked(true);               // still read back
        w->findChild<QSpinBox*>("m_ExcludeIntensityThresh")->setValue(250);
        w->findChild<QDoubleSpinBox*>("BaselineZTransformationThresholdDSpBx")->setValue(0.2);
        box(*w, "m_UseBaselineOnly")->click();
        EXPECT_FALSE(box(*w, "m_UseFullTimeCourse")->isChecked());
        // A cancelled mask chooser leaves the mask off and empty.
        feedback.fileAnswers = {};
        box(*w, "m_EnableCbMask")->click();
        EXPECT_FALSE(box(*w, "m_EnableCbMask")->isChecked());
        EXPECT_TRUE(w->findChild<QLineEdit*>("m_CortexMaskFile")->text().isEmpty());
        feedback.fileAnswers = {path("cortex.msk")};
        box(*w, "BrowseMaskFileBtn")->click();
        EXPECT_TRUE(box(*w, "m_EnableCbMask")->isChecked());
        EXPECT_EQ(w->findChild<QLineEdit*>("m_CortexMaskFile")->text(), path("cortex.msk"));
        box(*w, "OkBtn")->click();
    });
    click("OptionsBtn");
    EXPECT_TRUE(accepted.ran());
    EXPECT_EQ(doc.glmIntensityThreshold, 250);
    EXPECT_FLOAT_EQ(doc.BaselineZThreshold, 0.2f);
    EXPECT_TRUE(dlg->zTransformBaselineOnly);
    EXPECT_TRUE(dlg->createAR1MapAfter);
    EXPECT_EQ(box(*dlg, "ZTransformationOption")->text(), "z-transform (baseline)");
    EXPECT_TRUE(doc.glmMaskUsed);
    EXPECT_EQ(glmName(), "Model_VTC_N-0_FFX_ZTB-0.2_MSK-cortex_ITHR-250.glm");
}

TEST_F(MultiStudyDlgTest, CommandComputesAFixedEffectsGLM)
{
    MDIWindow* vmrWindow = window->newMDIWindow(true);
    ASSERT_TRUE(vmrWindow && vmrWindow->doc);
    CerebrixZnDoc* vmr = vmrWindow->doc;
    vmr->TypeExtension = QStringLiteral(".vmr");
    vmr->ResolutionX = vmr->ResolutionY = vmr->DimZ = 256;
    vmr->glmIntensityThreshold = 100;

    // Cancel, and GO with an empty list, compute nothing.
    for (const bool go : {false, true}) {
        const ModalCheck closed = whenModalShows([go](QWidget* w) {
            EXPECT_EQ(w->objectName(), "GLMMultiStudyDlg");
            w->findChild<QPushButton*>(go ? "GoBtn" : "CancelBtn")->click();
        });
        window->slotMultiStudyGLM();
        EXPECT_TRUE(closed.ran());
        EXPECT_TRUE(vmr->glmBetaMaps.empty());
    }

    const ModalCheck run = whenModalShows([this](QWidget* w) {
        auto* d = qobject_cast<GLMMultiStudyDlg*>(w);
        ASSERT_TRUE(d);
        for (const char* s : {"S1_a", "S1_b"}) {
            feedback.fileAnswers = {path(QString(s) + ".vtc"), path(QString(s) + ".sdm")};
            d->findChild<QPushButton*>("AddBtn")->click();
        }
        d->findChild<QCheckBox*>("m_CorrectSerialCorrelations")->setChecked(false);
        d->findChild<QCheckBox*>("ZTransformationOption")->setChecked(false);
        d->updateResultingGLMName();
        d->findChild<QPushButton*>("GoBtn")->click();
    });
    window->slotMultiStudyGLM();
    ASSERT_TRUE(run.ran());
    EXPECT_EQ(vmr->MultiStudyOutputName, path("a_VTC_N-2_FFX_ITHR-100.glm"));
    EXPECT_EQ(vmr->mdmZTransformation, 0);
    EXPECT_FALSE(vmr->glmRFX);
    EXPECT_EQ(vmr->NrOfStudies, 2);
    EXPECT_FALSE(vmr->glmBetaMaps.empty());
    EXPECT_TRUE(QFile::exists(path("a_VTC_N-2_FFX_ITHR-100.glm")));
}

} // namespace
