// The native-resolution maps window offscreen on a VMR with a view: opened
// by Ctrl+M (one per view, gone after close), rebuilt on volumeMapsChanged,
// marks by click and by number, the settings panel (type table, p
// threshold against scipy, lags, clusters, FDR preselection, include flag,
// smoothing), the probability map against numpy, sorting with rename and
// delete, the shown list after a delete, the time course and the threshold
// keys.
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/dialogs/native_resolution_volume_maps_dlg.h"
#include "maps/map_store_ops.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class NativeMapsWindow : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        w = window->newMDIWindow(true);
        doc = w->doc;
        doc->TypeExtension = QStringLiteral(".vmr");
        doc->DocumentName = QStringLiteral("doc.vmr");
        doc->ResolutionX = 24, doc->ResolutionY = 24, doc->DimZ = 24;
        doc->VMRData.assign(24 * 24 * 24, 100);
        // Four t maps (df 40) on a 4 x 3 x 2 grid at resolution 3.
        doc->cmpResolution = 3;
        doc->cmpXStart = 0, doc->cmpXEnd = 12, doc->cmpYStart = 0, doc->cmpYEnd = 9, doc->cmpZStart = 0,
        doc->cmpZEnd = 6;
        EXPECT_TRUE(doc->allocateCMPsMemory1(4, 5, 1));
        doc->allocateCMPsMemory2();
        doc->cmpComponentParamNames = QStringList{"Var"};
        const float params[] = {0.5f, 3.0f, -1.0f, 2.0f};
        for (int m = 0; m < 4; ++m) {
            VolumeMapNR& map = doc->CMPs[size_t(m)];
            map.cmpDF1 = 40;
            map.cmpComponentParams = {params[m]};
            for (size_t k = 0; k < map.cmpData.size(); ++k)
                map.cmpData[k] = float((k + size_t(m)) % 6);
            for (int t = 0; t < 5; ++t)
                map.cmpTimeCourses[size_t(t)] = float(10 * m + t);
        }
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        view = qobject_cast<CerebrixZnView*>(doc->View.data());
        ASSERT_NE(view, nullptr);
    }

    NativeResolutionVolumeMapsDlg* open()
    {
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        window->slotOverlayCMPs();
        return view->nativeMapsDlg.data();
    }

    // A click on a row at x pixels right of the list's left edge.
    void clickRow(NativeResolutionVolumeMapsDlg* d, int row, int x)
    {
        QTreeWidget* list = d->ComponentListTrWdg;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        const int offset = list->viewport()->mapTo(list, QPoint(0, 0)).x();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x - offset, r.center().y()));
    }

    static int mark(NativeResolutionVolumeMapsDlg* d, int row)
    {
        return d->ComponentListTrWdg->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    }

    std::vector<int> shown() const
    {
        return {doc->cmpShownMaps.begin(), doc->cmpShownMaps.begin() + doc->cmpNrOfShownMaps};
    }

    RecordingFeedback rec;
    MDIWindow* w = nullptr;
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = nullptr;
};

}  // namespace

TEST_F(NativeMapsWindow, OneWindowPerViewRebuiltOnMapChanges)
{
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), "NativeResolutionVolumeMapsDlg");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->parentWidget(), view);
    EXPECT_EQ(d->LoadDataBtn->text(), " Load .VMP...");
    EXPECT_EQ(d->SaveDataBtn->text(), " Save .VMP...");
    EXPECT_EQ(d->windowTitle(), " Volume Maps - [untitled.vmp]");
    EXPECT_EQ(d->ComponentListTrWdg->topLevelItemCount(), 4);
    EXPECT_EQ(d->ComponentListTrWdg->columnCount(), 4);   // three fixed and "Var"
    EXPECT_TRUE(d->ANCOVABtn->isEnabled());               // the ANCOVA dialog is built
    EXPECT_EQ(open(), d);                                 // the same window again

    // The store changes elsewhere: the list follows with the shown maps marked.
    doc->cmpShownMaps = {1, 3, 0, 0};
    doc->cmpNrOfShownMaps = 2;
    doc->emitVolumeMapsChangedSignal();
    EXPECT_EQ(mark(d, 0), 0);
    EXPECT_EQ(mark(d, 1), 1);
    EXPECT_EQ(mark(d, 3), 1);
    EXPECT_EQ(d->getIndexOfHighlightedItem(true), 3);

    d->CloseBtn->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->nativeMapsDlg.isNull());
    NativeResolutionVolumeMapsDlg* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ComponentListTrWdg->topLevelItemCount(), 4);

    // A component loader's kind.
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->callGenericComponentOverlayDlg(QStringLiteral("Fast ICA (ica)"));
    ASSERT_FALSE(view->nativeMapsDlg.isNull());
    EXPECT_EQ(view->nativeMapsDlg->fileKind, "ica");
    EXPECT_EQ(view->nativeMapsDlg->AddDataBtn->text(), " Add .ICA...");
    EXPECT_EQ(view->nativeMapsDlg->windowTitle(), "Fast ICA");
}

TEST_F(NativeMapsWindow, MarksByClickAndByNumber)
{
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    // Single selection: a click moves the only mark; a click on it clears it.
    clickRow(d, 2, 60);
    EXPECT_EQ(mark(d, 2), 1);
    EXPECT_EQ(shown(), std::vector<int>{2});
    EXPECT_EQ(d->BrowseComponentSpBx->value(), 3);
    clickRow(d, 1, 60);
    EXPECT_EQ(mark(d, 2), 0);
    EXPECT_EQ(shown(), std::vector<int>{1});
    clickRow(d, 1, 60);
    EXPECT_EQ(mark(d, 1), 0);
    EXPECT_TRUE(shown().empty());

    // Multiple selections: 19 px toggles, 20 px only shows the settings.
    d->MultipleMapSelectionModeOp->click();
    EXPECT_FALSE(d->BrowseComponentSpBx->isEnabled());
    clickRow(d, 0, 19);
    clickRow(d, 3, 19);
    EXPECT_EQ(shown(), (std::vector<int>{0, 3}));
    clickRow(d, 2, 20);
    EXPECT_EQ(mark(d, 2), 0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 3}));

    // By number: 0 unmarks row 0; too large steps the box back and changes nothing.
    d->SingleMapSelectionModeOp->click();
    d->BrowseComponentSpBx->setValue(4);
    EXPECT_EQ(shown(), std::vector<int>{3});
    EXPECT_EQ(d->getIndexOfHighlightedItem(true), 3);
    d->BrowseComponentSpBx->setValue(9);
    EXPECT_EQ(d->BrowseComponentSpBx->value(), 8);
    EXPECT_EQ(shown(), std::vector<int>{3});
    d->BrowseComponentSpBx->setValue(1);
    d->BrowseComponentSpBx->setValue(0);
    EXPECT_EQ(mark(d, 0), 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(NativeMapsWindow, SettingsPanel)
{
    SKIP_WITHOUT_PYTHON("scipy");
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    d->setIndexAsCurrentCMPItem(0);
    VolumeMapNR& m = doc->CMPs[0];

    // Type table.
    struct Type {
        int type;
        const char* text;
        double maximum;
        double step;
        int entry;
    };
    d->ChangeMapTypeCmBx->setCurrentIndex(0);
    for (const Type t : {Type{5, " z", 10000, 0.1, 4}, Type{16, " PM [%]", 100, 10, 4}, Type{11, " %", 10000, 0.1, 4},
                         Type{2, " r", 1, 0.01, 1}}) {
        m.cmpMapType = t.type;
        d->showCMPValues(0);
        EXPECT_EQ(d->MapTypeEd->text(), t.text);
        EXPECT_EQ(d->MinStatValueDSpBx->maximum(), t.maximum);
        EXPECT_EQ(d->ThreshDSpBx->singleStep(), t.step);
        EXPECT_EQ(d->ChangeMapTypeCmBx->currentIndex(), t.entry) << t.type;   // 16 and 11 keep the entry
        EXPECT_EQ(m.cmpMapType, t.type);                                      // filling changes no type
    }
    m.cmpMapType = 5;
    d->showCMPValues(0);
    EXPECT_EQ(d->DoF1Ed->text(), " -");

    // p 0.001 on a t map: scipy's threshold; 0, "x" and 1 change nothing.
    m.cmpMapType = 1;
    m.cmpThreshMin = 2.0f;
    const double t = referenceNumbers("from scipy import stats; print(stats.t.isf(0.001 / 2, 40))").at(0);
    for (const char* p : {"0", "x", "1"}) {
        d->PValueForThreshEd->setText(p);
        d->ApplyPThreshBtn->click();
        EXPECT_EQ(m.cmpThreshMin, 2.0f) << p;
    }
    d->PValueForThreshEd->setText("0.001");
    d->ApplyPThreshBtn->click();
    EXPECT_NEAR(m.cmpThreshMin, t, 1e-4);
    EXPECT_NEAR(d->MinStatValueDSpBx->value(), t, 1e-3);
    m.cmpDF1 = 0;
    m.cmpThreshMin = 2.0f;
    d->ApplyPThreshBtn->click();
    EXPECT_EQ(m.cmpThreshMin, 2.0f);
    m.cmpDF1 = 40;

    // Lags of a cross-correlation map with 30 lags; cluster size 0 is stored as 1.
    m.cmpMapType = 3;
    m.cmpNrOfLags = 30;
    d->showCMPValues(0);
    EXPECT_TRUE(d->MaxLagSpBx->isEnabled());
    EXPECT_EQ(d->MaxLagSpBx->value(), 29);
    d->MaxLagSpBx->setValue(50);
    d->MinLagSpBx->setValue(0);
    d->CMPClusterSizeSpBx->setValue(0);
    emit d->MaxLagSpBx->editingFinished();
    EXPECT_EQ(m.cmpLagMin, 0);
    EXPECT_EQ(m.cmpLagMax, 29);
    EXPECT_EQ(m.cmpClusterSize, 1);
    d->MinLagSpBx->setValue(10);
    d->MaxLagSpBx->setValue(5);
    emit d->MinLagSpBx->editingFinished();
    EXPECT_EQ(m.cmpLagMin, 10);
    EXPECT_EQ(m.cmpLagMax, 10);

    // "Include vals > max" is stored.
    m.cmpMapType = 1;
    d->showCMPValues(0);
    const bool include = d->IncludeValuesGreaterMaxOp->isChecked();
    d->IncludeValuesGreaterMaxOp->click();
    EXPECT_EQ(m.cmpIncludeValuesGreaterMax, include ? 0 : 1);

    // An FDR table without a chosen row: row 0 preselected, nothing stored, no FDR flag.
    m.cmpFDRTable = {0.05f, 3.0f, 3.5f};
    m.cmpFDRNrOfLevels = 1;
    m.cmpFDRLevelIndex = -1;
    m.cmpUseFDR = false;
    d->showCMPValues(0);
    EXPECT_EQ(d->qValuesCmBx->count(), 1);
    EXPECT_EQ(d->qValuesCmBx->currentIndex(), 0);
    EXPECT_EQ(m.cmpFDRLevelIndex, -1);
    EXPECT_TRUE(d->ThresholdWithStatisticValueOp->isChecked());
    d->BrowseComponentSpBx->setValue(2);
    doc->fdrEnabled = true;
    d->BrowseComponentSpBx->setValue(1);   // shows map 0 alone
    EXPECT_FALSE(doc->fdrEnabled);

    // Smoothing empties the FDR table.
    d->setIndexAsCurrentCMPItem(0);
    d->SmoothBtn->click();
    EXPECT_TRUE(m.cmpFDRTable.empty());
    EXPECT_EQ(m.cmpFDRLevelIndex, -1);
    EXPECT_EQ(d->qValuesCmBx->count(), 0);

    // Showing another map's values neither stores nor moves the current row.
    doc->CMPs[2].cmpThreshMin = 3.25f;
    d->setIndexAsCurrentCMPItem(1);
    const auto before = doc->CMPs[1].cmpThreshMin;
    d->showCMPValues(2);
    EXPECT_EQ(d->getIndexOfHighlightedItem(true), 1);
    EXPECT_EQ(d->MinStatValueDSpBx->value(), 3.25);
    EXPECT_EQ(doc->CMPs[1].cmpThreshMin, before);
    EXPECT_EQ(doc->CMPs[2].cmpFDRLevelIndex, -1);
}

TEST_F(NativeMapsWindow, ProbabilityMapShowsZeroToHundred)
{
    SKIP_WITHOUT_PYTHON("numpy");
    doc->deleteCMP(3);   // three source maps
    for (VolumeMapNR& m : doc->CMPs)
        m.cmpThreshMin = 2.5f;
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    QString values;
    for (const VolumeMapNR& m : doc->CMPs)
        for (const float v : m.cmpData)
            values += QString::number(double(v)) + QLatin1Char(' ');
    const std::vector<double> expected = referenceNumbers(
        "import sys, numpy as np\nx = np.array(sys.argv[1].split(), dtype=np.float32).reshape(3, -1)\n"
        "print(' '.join(repr(float(v)) for v in ((x > 2.5).sum(0) * 100 / 3).astype(np.float32)))",
        {values});
    d->CreateProbabilityMapBtn->click();
    ASSERT_EQ(doc->cmpNrOfMaps, 4);
    const VolumeMapNR& pm = doc->CMPs[3];
    ASSERT_EQ(pm.cmpData.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(pm.cmpData[k], expected[k], 1e-4);
    EXPECT_EQ(shown(), std::vector<int>{3});
    EXPECT_EQ(mark(d, 3), 1);
    EXPECT_EQ(d->MapTypeEd->text(), " PM [%]");

    d->RemoveSourceMapsOp->setChecked(true);
    rec.saveChoices.push_back(SaveChoice::Discard);   // the sources no file holds: asked before they go
    d->CreateProbabilityMapBtn->click();
    EXPECT_TRUE(rec.saveChoices.empty());
    EXPECT_EQ(doc->cmpNrOfMaps, 1);
    EXPECT_EQ(d->ComponentListTrWdg->topLevelItemCount(), 1);
    EXPECT_EQ(d->ComponentListTrWdg->columnCount(), 3);
    EXPECT_EQ(d->ComponentListTrWdg->topLevelItem(0)->text(2), "Probability Map");
}

TEST_F(NativeMapsWindow, SortedRowsRenameAndDeleteTheirMaps)
{
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    // Params 0.5, 3, -1, 2: largest first gives maps 1, 3, 0, 2.
    d->SortByColumnCmBx->setCurrentIndex(1);
    d->selectedColumnForSorting(1);
    const int order[] = {1, 3, 0, 2};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(d->ComponentListTrWdg->topLevelItem(r)->text(0), QStringLiteral(" %1").arg(order[r] + 1));
    d->ComponentListTrWdg->topLevelItem(1)->setText(2, QString(150, QLatin1Char('n')));
    EXPECT_EQ(doc->CMPs[3].cmpMapName, QString(100, QLatin1Char('n')));

    // Map 0 (row 2) and map 3 shown; deleting map 0 keeps map 3 shown as map 2.
    d->MultipleMapSelectionModeOp->click();
    clickRow(d, 1, 10);
    clickRow(d, 2, 10);
    EXPECT_EQ(shown(), (std::vector<int>{3, 0}));
    d->setIndexAsCurrentCMPItem(2);
    d->ComponentListTrWdg->setFocus();
    QTest::keyClick(d->ComponentListTrWdg, Qt::Key_Delete);
    ASSERT_EQ(doc->cmpNrOfMaps, 3);
    EXPECT_EQ(doc->CMPs[2].cmpMapName, QString(100, QLatin1Char('n')));
    EXPECT_EQ(shown(), std::vector<int>{2});
    EXPECT_EQ(d->SortByColumnCmBx->currentIndex(), 0);
    EXPECT_EQ(mark(d, 2), 1);

    // The threshold keys step the first shown map; the panel follows.
    d->setIndexAsCurrentCMPItem(0);
    const float before = doc->CMPs[2].cmpThreshMin;
    window->slotIncreaseThreshold();
    EXPECT_FLOAT_EQ(doc->CMPs[2].cmpThreshMin, before + 0.5f);
    ASSERT_FALSE(view->nativeMapsDlg.isNull());
    EXPECT_NEAR(view->nativeMapsDlg->MinStatValueDSpBx->value(), before + 0.5, 1e-4);
    EXPECT_EQ(view->nativeMapsDlg->getIndexOfHighlightedItem(true), 0);   // the current row stays
}

TEST_F(NativeMapsWindow, TimeCourseOfOneMarkedMap)
{
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    clickRow(d, 2, 60);
    d->ShowComponentTCsOp->click();
    ASSERT_FALSE(d->timeCoursePlot.isNull());
    SimpleTimeCoursePlotDlg* plot = d->timeCoursePlot.data();
    EXPECT_EQ(plot->parentWidget(), view);
    EXPECT_EQ(plot->objectName(), "SimpleTimeCoursePlotDlg");
    EXPECT_EQ(plot->getTCValue(0, 4), 24.0f);
    EXPECT_EQ(plot->windowTitle(), "Time Course Plot [IC: 3]");
    // Two marks: the curve stays.
    d->MultipleMapSelectionModeOp->click();
    clickRow(d, 1, 10);
    d->showComponentTimeCourse();
    EXPECT_EQ(plot->getTCValue(0, 4), 24.0f);
    // Another length: the curve stays.
    clickRow(d, 2, 10);
    plot->setNrOfTimePoints(1, 7);
    d->showComponentTimeCourse();
    EXPECT_EQ(plot->getTCValue(0, 4), 0.0f);
    d->ShowComponentTCsOp->click();
    EXPECT_TRUE(d->timeCoursePlot.isNull());
    EXPECT_FALSE(d->ShowComponentTCsOp->isChecked());
}

TEST_F(NativeMapsWindow, FilesSaveLoadAndHandOverAnatomicalMaps)
{
    NativeResolutionVolumeMapsDlg* d = open();
    ASSERT_NE(d, nullptr);
    for (const char* name : {"maps", "upper.VMP"}) {
        rec.fileAnswers.push_back(dir.filePath(name));
        d->SaveDataBtn->click();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("maps.vmp")));
    EXPECT_TRUE(QFile::exists(dir.filePath("upper.VMP")));
    EXPECT_EQ(d->windowTitle(), " Volume Maps - [upper.VMP]");

    // Loading replaces the store, marks and shows row 0, back in map order.
    d->selectedColumnForSorting(1);
    doc->deleteCMP(0);
    rec.fileAnswers.push_back(dir.filePath("maps.vmp"));
    rec.saveChoices.push_back(SaveChoice::Discard);   // the edited maps no file holds: asked first
    d->LoadDataBtn->click();
    EXPECT_TRUE(rec.saveChoices.empty());
    ASSERT_EQ(doc->cmpNrOfMaps, 4);
    EXPECT_EQ(d->sortChoice, 0);
    EXPECT_EQ(shown(), std::vector<int>{0});
    EXPECT_EQ(d->ComponentListTrWdg->topLevelItem(0)->text(0), " 1");

    // A file of anatomical-resolution maps closes the window and opens the other dialog.
    CerebrixZnDoc ar;
    ar.TypeExtension = QStringLiteral(".vmr");
    ar.ResolutionX = ar.ResolutionY = ar.DimZ = 24;   // as the window's VMR
    ar.vmpXStart = ar.vmpYStart = ar.vmpZStart = 0;
    ar.vmpXEnd = ar.vmpYEnd = ar.vmpZEnd = 3;
    ar.vmpResolution = 1;
    ar.vmpNrOfMaps = 1;
    EXPECT_TRUE(ar.allocateVMPMemory1(1));
    ar.allocateVMPMemory2(1);
    ar.saveVMPs(dir.filePath("anatomical.vmp"));
    ASSERT_TRUE(QFile::exists(dir.filePath("anatomical.vmp")));
    rec.fileAnswers.push_back(dir.filePath("anatomical.vmp"));
    // The VMR's volume maps are only the view of the shown native map: they go unasked.
    const auto questions = [this] {
        return std::count_if(rec.messages.begin(), rec.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    const auto asked = questions();
    const ModalCheck other = whenModalShows([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "VolumeMapsDlg");
        if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->reject();
    });
    d->LoadDataBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(questions(), asked);
    EXPECT_TRUE(view->nativeMapsDlg.isNull());
    EXPECT_TRUE(other.ran());
}
