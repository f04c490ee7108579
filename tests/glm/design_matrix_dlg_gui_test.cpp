// The design matrix window offscreen over a small design record: grey and
// numerical cells, generated and supplied headers, the zoom limits and the
// headers at small heights, the stretch, and the matrix plot it opens.

#include "document/cerebrix_zn_doc.h"
#include "glm/design_matrix_view.h"
#include "glm/dialogs/design_matrix_dlg.h"
#include "plots/matrix_plotter.h"
#include "tests/support/main_window_suite.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

class DesignMatrixDlgTest : public MainWindowSuite
{
protected:
    // rows x 3: a box car, a ramp and the constant; NaN and a huge value in row 0.
    void fillDesign(int rows)
    {
        doc.glmNrOfTimePoints = rows;
        doc.NrOfPredictors = 3;
        doc.GLMDesignMatrix.clear();
        for (int r = 0; r < rows; ++r) {
            doc.GLMDesignMatrix.push_back(r % 4 < 2 ? 1.0f : 0.0f);
            doc.GLMDesignMatrix.push_back(r == 0 ? std::numeric_limits<float>::quiet_NaN() : -0.25f * float(r));
            doc.GLMDesignMatrix.push_back(r == 0 ? 1e30f : 1.0f);
        }
    }
    std::unique_ptr<DesignMatrixDlg> open(QStringList names = {})
    {
        auto dlg = std::make_unique<DesignMatrixDlg>(window);
        dlg->setObjectName("DesignMatrixDlg");
        dlg->doc = &doc;
        dlg->nrOfPredictorNames = int(names.size());
        dlg->predictorNames = names;
        dlg->initDlg();
        return dlg;
    }
    static QTableWidget* table(QDialog& d) { return d.findChild<QTableWidget*>("DesignMatrixTblWdg"); }
    static void click(QDialog& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }
    CerebrixZnDoc doc;
};

TEST_F(DesignMatrixDlgTest, GreyAndNumericalCellsWithHeaders)
{
    fillDesign(8);
    auto dlg = open();
    QTableWidget* t = table(*dlg);
    ASSERT_TRUE(t);
    EXPECT_EQ(dlg->windowTitle(), "General Linear Model - Design Matrix");
    EXPECT_EQ(dlg->size(), QSize(1024, 768));
    EXPECT_TRUE(dlg->findChild<QPushButton*>("AddPredictorBtn")->isHidden());
    ASSERT_EQ(t->rowCount(), 8);
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Predictor 1");
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Predictor 3");
    EXPECT_TRUE(dlg->findChild<QRadioButton*>("GraphicalDrawingOp")->isChecked());
    EXPECT_FALSE(t->showGrid());
    EXPECT_EQ(dlg->findChild<QSpinBox*>("HorzVsVertHeaderScaleSpBx")->value(), 5);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            const float x = doc.GLMDesignMatrix[std::size_t(r * 3 + c)];
            const int g = designGreyLevel(x);
            EXPECT_EQ(t->item(r, c)->background().color(), QColor(g, g, g)) << r << "," << c;
            EXPECT_TRUE(t->item(r, c)->text().isEmpty());
        }
    EXPECT_EQ(t->item(0, 1)->background().color(), QColor(127, 127, 127));    // NaN
    EXPECT_EQ(t->item(0, 2)->background().color(), QColor(255, 255, 255));    // 1e30

    // Numbers need room: at the default height they show with four decimals.
    for (int i = 0; i < 10; ++i)
        click(*dlg, "ZoomInBtn");
    click(*dlg, "NumericalDrawingOp");
    EXPECT_TRUE(t->showGrid());
    EXPECT_EQ(t->item(0, 0)->text(), "1.0000");
    EXPECT_EQ(t->item(3, 1)->text(), "-0.7500");
    EXPECT_EQ(t->item(5, 2)->text(), "1.0000");
    EXPECT_EQ(t->item(0, 1)->text(), "nan");
    EXPECT_EQ(t->item(1, 0)->background().style(), Qt::NoBrush);

    auto named = open({"Faces", "Houses", "Constant"});
    EXPECT_EQ(table(*named)->horizontalHeaderItem(1)->text(), "Houses");
}

TEST_F(DesignMatrixDlgTest, ZoomLimitsHeadersAndStretch)
{
    fillDesign(6);
    auto dlg = open();
    QTableWidget* t = table(*dlg);
    const int def = dlg->defaultRowHeight;
    ASSERT_GT(def, 1);
    EXPECT_EQ(t->rowHeight(1), openingRowHeight(def));
    EXPECT_EQ(dlg->headersShown, rowHeightShowsHeaders(openingRowHeight(def)));

    // In: up to the default height and no further.
    for (int i = 0; i < def + 3; ++i)
        click(*dlg, "ZoomInBtn");
    EXPECT_EQ(t->rowHeight(1), def);
    EXPECT_EQ(t->rowHeight(5), def);
    EXPECT_EQ(t->columnWidth(2), def * 5);
    ASSERT_GE(def, kLabelledRowHeight);
    {
        EXPECT_TRUE(dlg->headersShown);
        EXPECT_FALSE(t->horizontalHeader()->isHidden());
        click(*dlg, "NumericalDrawingOp");
        // Out to 11: headers go and numbers give way to grey levels.
        while (t->rowHeight(1) > kLabelledRowHeight - 1)
            click(*dlg, "ZoomOutBtn");
        EXPECT_FALSE(dlg->headersShown);
        EXPECT_TRUE(t->horizontalHeader()->isHidden());
        EXPECT_TRUE(t->verticalHeader()->isHidden());
        EXPECT_TRUE(dlg->findChild<QRadioButton*>("GraphicalDrawingOp")->isChecked());
        EXPECT_TRUE(t->item(2, 0)->text().isEmpty());
        // Back to 12: row numbers and labels return, the mode stays graphical.
        click(*dlg, "ZoomInBtn");
        EXPECT_TRUE(dlg->headersShown);
        EXPECT_FALSE(t->verticalHeader()->isHidden());
        EXPECT_EQ(t->verticalHeaderItem(2)->text(), "3");
        EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Predictor 1");
        EXPECT_TRUE(dlg->findChild<QRadioButton*>("GraphicalDrawingOp")->isChecked());
    }
    // Out: stops at 1.
    for (int i = 0; i < def + 3; ++i)
        click(*dlg, "ZoomOutBtn");
    EXPECT_EQ(t->rowHeight(1), 1);

    // Stretch 1 gives square cells at the current height.
    for (int i = 0; i < 6; ++i)
        click(*dlg, "ZoomInBtn");
    dlg->findChild<QSpinBox*>("HorzVsVertHeaderScaleSpBx")->setValue(1);
    EXPECT_EQ(t->rowHeight(1), 7);
    EXPECT_EQ(t->columnWidth(0), 7);
}

TEST_F(DesignMatrixDlgTest, OneAndZeroRowsAndThePlot)
{
    fillDesign(1);
    auto one = open();
    EXPECT_EQ(table(*one)->rowCount(), 1);
    EXPECT_GT(one->defaultRowHeight, 0);
    click(*one, "ZoomOutBtn");
    click(*one, "ZoomInBtn");
    EXPECT_EQ(table(*one)->rowHeight(0), openingRowHeight(one->defaultRowHeight));

    fillDesign(0);
    auto none = open();
    EXPECT_EQ(table(*none)->rowCount(), 0);
    EXPECT_EQ(table(*none)->columnCount(), 3);
    click(*none, "ZoomOutBtn");
    click(*none, "ZoomInBtn");
    click(*none, "GraphicalDrawingOp");

    // The plot window opens on the main window, a copy of the matrix, and
    // outlives the design matrix window.
    fillDesign(4);
    auto dlg = open();
    click(*dlg, "DrawMatrixBtn");
    dlg.reset();
    QDialog* plotWindow = nullptr;
    for (QDialog* d : window->findChildren<QDialog*>())
        if (d->windowTitle() == "Design Matrix")
            plotWindow = d;
    ASSERT_TRUE(plotWindow);
    EXPECT_EQ(plotWindow->pos(), QPoint(50, 20));
    auto* plot = plotWindow->findChild<MatrixPlotter*>();
    ASSERT_TRUE(plot);
    ASSERT_EQ(plot->values().nrows(), 4);
    ASSERT_EQ(plot->values().ncols(), 3);
    EXPECT_DOUBLE_EQ(plot->values()[3][1], -0.75);
    plotWindow->close();
}

} // namespace
