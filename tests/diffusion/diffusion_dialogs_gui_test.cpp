// The VDW analysis, "DWI Data" and VDW properties dialogs offscreen by
// object name: enabling, mask browsing, estimation arguments through a
// recorder and the proposed DDT names; the gradient table (defaults, Set,
// letters, codes, the verified box, a GRB file from a Python writer); the b0
// choice writing the project's "_vol-3.amr" (read by python3-pil); the VDW
// header, transformations, protocol path, flip (against numpy) and Save As.
#include "diffusion/dialogs/dwi_volumes_specifications_dlg.h"
#include "diffusion/dialogs/gradient_table_widgets.h"
#include "diffusion/dialogs/vdw_analysis_dlg.h"
#include "diffusion/dialogs/vdw_properties_dlg.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/project_properties_common.h"
#include "preprocessing/stc_files.h"
#include "spatial/vtc_file.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "ui_dwi_volumes_specifications_dlg.h"
#include "ui_vdw_analysis_dlg.h"
#include "ui_vdw_properties_dlg.h"
#include "views/slice/time_course_movie_dlg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct EstimateCall
{
    bool useMask;
    int threshold;
    QString maskFile;
};

QString cell(const QTableWidget* t, int r, int c)
{
    return t->item(r, c) ? t->item(r, c)->text() : QString();
}

// A small DMR project on disk: 4 x 3 pixels, 2 slices, 6 volumes (volume v holds 100 v + pixel).
QString writeDmr(const QString& folder, const QString& name)
{
    const StcGeometry g{3, 4, 2, 6};
    return writeDiffusionProject(folder, name, g, sampledDataSet(g, [&](int v, int s, int r, int c) {
                                     return std::int16_t(100 * v + (qint64(s) * g.rows + r) * g.columns + c);
                                 }));
}

}  // namespace

TEST(VDWAnalysisDialog, EnablingMaskBrowsingEstimationAndProposedNames)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    VDWAnalysisDlg dlg;
    dlg.setDocument(&doc);
    dlg.prepareDlg();
    Ui::VDWAnalysisDlg& u = dlg.form();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" VDW Analysis"));
    EXPECT_FALSE(u.EstimateTensorsBtn->isEnabled());
    EXPECT_FALSE(u.SaveTensorsBtn->isEnabled());
    EXPECT_FALSE(u.ExportTVLBtn->isEnabled());
    EXPECT_FALSE(u.MapCalculationsGrpBx->isEnabled());
    EXPECT_TRUE(u.LoadTensorsBtn->isEnabled());
    EXPECT_TRUE(u.UseReferenceToVDWOp->isChecked());
    EXPECT_TRUE(u.ShowTwoLargestColorComponentsOp->isChecked());
    EXPECT_FALSE(u.ExcludeIntensityThreshSpBx->isEnabled());
    EXPECT_EQ(u.ExcludeIntensityThreshSpBx->value(), 100);
    u.IntensityBasedMaskingOp->setChecked(true);
    EXPECT_TRUE(u.ExcludeIntensityThreshSpBx->isEnabled());
    u.IntensityBasedMaskingOp->setChecked(false);

    // Data in memory, a linked VDW and tensors.
    doc.LinkedVDWFile = QStringLiteral("/d/dwi.vdw");
    doc.VTCData.assign(8, 1);
    doc.tensorVolume = std::make_shared<TensorVolume>(2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    dlg.checkAvailableActions();
    EXPECT_TRUE(u.LoadVDWInMemoryOp->isChecked());
    EXPECT_TRUE(u.EstimateTensorsBtn->isEnabled());
    EXPECT_TRUE(u.VisualizeDirectionOfPrimaryEigenvectorGrpBx->isEnabled());

    // The mask: chosen, then the chooser cancelled.
    rec.fileAnswers.push_back(QStringLiteral("/d/brain.msk"));
    u.BrowseMaskFileBtn->click();
    EXPECT_TRUE(u.UseMaskFileOp->isChecked());
    EXPECT_EQ(u.MaskFileNameEd->text(), QStringLiteral("/d/brain.msk"));

    // Estimation: the mask name and threshold reach the document's operation,
    // then the save dialog proposes the linked VDW file's name with ".ddt".
    std::vector<EstimateCall> calls;
    tensorEstimator() = [&](CerebrixZnDoc& d, bool mask, int threshold) {
        calls.push_back({mask, threshold, d.glmMaskFile});
        return true;
    };
    u.EstimateTensorsBtn->click();
    u.IntensityBasedMaskingOp->setChecked(true);
    u.ExcludeIntensityThreshSpBx->setValue(250);
    rec.fileAnswers.push_back(QString());   // the mask chooser cancelled
    u.BrowseMaskFileBtn->click();
    EXPECT_FALSE(u.UseMaskFileOp->isChecked());
    EXPECT_TRUE(u.MaskFileNameEd->text().isEmpty());
    u.EstimateTensorsBtn->click();
    tensorEstimator() = nullptr;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].useMask);
    EXPECT_EQ(calls[0].threshold, -1);
    EXPECT_EQ(calls[0].maskFile, QStringLiteral("/d/brain.msk"));
    EXPECT_FALSE(calls[1].useMask);
    EXPECT_EQ(calls[1].threshold, 250);
    EXPECT_TRUE(calls[1].maskFile.isEmpty());
    EXPECT_EQ(rec.fileDialogFolders.last(), QStringLiteral("/d/dwi.ddt"));
    EXPECT_EQ(u.DDTFileNameEd->text(), QStringLiteral("/d/dwi.ddt"));

    // No tensors: Save says so.
    doc.tensorVolume.reset();
    u.SaveTensorsBtn->click();
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("INFO - No tensor volume available for saving. Estimate tensors and then try again."));
}

TEST(DWIDataDialog, GradientTableDefaultsSetLettersCodesAndGRB)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CerebrixZnDoc doc;
    ASSERT_TRUE(openDiffusionProject(doc, writeDmr(dir.path(), QStringLiteral("sub1"))));
    doc.gradientDirectionsVerified = true;
    doc.gradientYDirInterpretation = 4;
    DWIVolumesSpecificationsDlg dlg;
    dlg.setDocument(&doc);
    dlg.prepareDlg();
    Ui::DWIVolumesSpecificationsDlg& u = dlg.form();
    QTableWidget* t = u.GradientsTblWdg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DWI Data"));
    ASSERT_EQ(t->rowCount(), 6);
    EXPECT_EQ(t->horizontalHeaderItem(3)->text(), QStringLiteral("b value"));
    EXPECT_EQ((QStringList{cell(t, 5, 0), cell(t, 5, 1), cell(t, 5, 2), cell(t, 5, 3)}),
              (QStringList{"0", "0", "0", "1000"}));
    EXPECT_EQ(u.ToVolSpBx->value(), 6);
    EXPECT_EQ(u.DisplayVolumeEd->text(), QStringLiteral("1"));
    EXPECT_FALSE(u.GradientsVerifiedOp->isChecked()) << "the box opens unticked, also for a verified table";

    EXPECT_EQ(u.YDirInterpretationCmBx->currentText(), QStringLiteral("Posterior to Anterior"));
    EXPECT_FALSE(u.SaveTensorsBtn->isEnabled());
    EXPECT_FALSE(u.MapCalculationsGrpBx->isEnabled());

    // Set 3 to 5 with "0"; a letter in a cell counts as 0; codes and the box reach the document.
    u.FromVolSpBx->setValue(3);
    u.ToVolSpBx->setValue(5);
    u.BValueEd->setText(QStringLiteral("0"));
    u.SetBValueToVolumesRangeBtn->click();
    EXPECT_EQ((QStringList{cell(t, 1, 3), cell(t, 2, 3), cell(t, 4, 3), cell(t, 5, 3)}),
              (QStringList{"1000", "0", "0", "1000"}));
    t->item(0, 1)->setText(QStringLiteral("x7"));
    t->item(0, 0)->setText(QStringLiteral("0.5"));
    u.ZDirInterpretationCmBx->setCurrentIndex(5);
    u.GradientsVerifiedOp->setChecked(true);
    dlg.copyTableInDocData();
    ASSERT_EQ(doc.gradientDirections.size(), 6u);
    EXPECT_FLOAT_EQ(doc.gradientDirections[0].x, 0.5f);
    EXPECT_FLOAT_EQ(doc.gradientDirections[0].y, 0.0f);
    EXPECT_EQ(doc.bValues, (std::vector<float>{1000, 1000, 0, 0, 0, 1000}));
    EXPECT_EQ(doc.gradientZDirInterpretation, 6);
    EXPECT_TRUE(doc.gradientDirectionsVerified);

    // A GRB file from an independent writer fills the table and the document.
    const QString grb = dir.filePath(QStringLiteral("dirs.grb"));
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys
rows = [(0, 0, 0, 0), (1, 0, 0, 1000), (0, 0.707107, 0.707107, 1000), (0, 0, 1, 1000), (-1, 0, 0, 800), (0, -1, 0, 1200)]
with open(sys.argv[1], "w") as f:
    f.write("FileVersion:          1\nIncludesBValues:      yes\nNrOfEntries:          6\n\n")
    f.write("Gx Gy Gz b\n")
    for r in rows: f.write(" ".join(repr(float(v)) for v in r) + "\n")
)"),
                          out, {grb}))
        << out.toStdString();
    rec.fileAnswers.push_back(grb);
    u.LoadGradientsBtn->click();
    EXPECT_EQ(cell(t, 2, 1), QStringLiteral("0.707107"));
    EXPECT_EQ(cell(t, 5, 3), QStringLiteral("1200"));
    ASSERT_EQ(doc.bValues.size(), 6u);
    EXPECT_FLOAT_EQ(doc.bValues[4], 800.0f);
    EXPECT_FLOAT_EQ(doc.gradientDirections[4].x, -1.0f);
    // All four columns are in view: no horizontal scroll bar for the b values.
    t->item(3, 2)->setText(QStringLiteral("-0.577350"));
    u.BValueEd->setText(QStringLiteral("1000.5"));
    u.SetBValueToVolumesRangeBtn->click();
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(t->horizontalScrollBar()->isVisible());
    EXPECT_LE(t->horizontalScrollBar()->maximum(), 0);
    dlg.hide();

    // New tensors are proposed under the project's own name.
    tensorEstimator() = [](CerebrixZnDoc& d, bool, int) {
        d.tensorVolume = std::make_shared<TensorVolume>(2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
        return true;
    };
    rec.fileAnswers.push_back(QString());   // the save dialog cancelled
    u.EstimateTensorsBtn->click();
    tensorEstimator() = nullptr;
    EXPECT_EQ(rec.fileDialogFolders.last(), removeExtension(doc.FileName) + QStringLiteral(".ddt"));
}

TEST(DWIDataDialog, ChoosingAB0VolumeWritesTheProjectsSliceImagesAndSaves)
{
    SKIP_WITHOUT_PYTHON("PIL");
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CerebrixZnDoc doc;
    const QString dmr = writeDmr(dir.path(), QStringLiteral("sub1"));
    ASSERT_TRUE(openDiffusionProject(doc, dmr));
    DWIVolumesSpecificationsDlg dlg;
    dlg.setDocument(&doc);
    dlg.prepareDlg();
    const ModalCheck movie = whenModalShows([](QWidget* w) {
        auto* m = qobject_cast<TimeCourseMovieDlg*>(w);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->objectName(), QStringLiteral("TimeCourseMovieDlg"));
        EXPECT_FALSE(m->LoopChkBx->isChecked());
        EXPECT_EQ(m->TimePointLbl->text(), QStringLiteral("Volume:"));
        m->TimePointSpinBox->setValue(3);
        m->CloseBtn->click();
    });
    dlg.form().InspectVolumesBtn->click();
    ASSERT_TRUE(movie.ran());
    const QString amr = dir.filePath(QStringLiteral("sub1_vol-3.amr"));
    ASSERT_TRUE(QFileInfo::exists(amr)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.DisplayVolume, 2);
    EXPECT_EQ(doc.LoadAMRFile, amr);
    EXPECT_EQ(dlg.form().DisplayVolumeEd->text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(dlg.windowOpacity(), 1.0);
    // The project on disk now shows volume 3 and links the file.
    CerebrixZnDoc reread;
    ASSERT_TRUE(openDiffusionProject(reread, dmr));
    EXPECT_EQ(reread.DisplayVolume, 2);

    // Its slices are complete BMP images that python3-pil opens.
    const auto sizes = referenceLines(QStringLiteral(R"(
import io, struct, sys
from PIL import Image
b = open(sys.argv[1], "rb").read()
n = struct.unpack_from("<h", b, 0)[0]
at = 2
print(n)
for _ in range(n):
    size = struct.unpack_from("<I", b, at + 2)[0]
    im = Image.open(io.BytesIO(b[at:at + size])); im.load()
    print(im.size[0], im.size[1])
    at += size
print(len(b) - at)
)"),
                                      {amr});
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0][0], 2.0);
    EXPECT_EQ(sizes[1], (std::vector<double>{256, 256}));
    EXPECT_EQ(sizes[3][0], 0.0) << "nothing after the last slice";

    // The volume already shown: nothing written, nothing saved.
    QFile::remove(amr);
    const QDateTime saved = QFileInfo(dmr).lastModified();
    EXPECT_FALSE(dlg.chooseDisplayVolume(2));
    EXPECT_FALSE(QFileInfo::exists(amr));
    EXPECT_EQ(QFileInfo(dmr).lastModified(), saved);
}

TEST(VDWPropertiesDialog, HeaderTransformationsProtocolFlipAndSaveAs)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A VDW of 3 volumes at resolution 2 with three past transformations.
    VtcFileRecord v;
    v.IsVDW = true;
    v.Version = 1;
    v.SourceFile = QStringLiteral("sub1.dmr");
    v.NrOfVolumes = 3;
    v.Resolution = 2;
    v.YStart = 4, v.YEnd = 10, v.ZStart = 6, v.ZEnd = 10, v.XStart = 2, v.XEnd = 12;
    for (int k = 0; k < 3; ++k) {
        VdwTransformation t;
        t.Name = QStringLiteral("trf%1").arg(k + 1);
        t.FirstValueIndex = 9 * k;
        for (int i = 0; i < 9; ++i)
            t.Matrix[size_t(i)] = float(10 * k + i) + 0.5f;
        v.Transformations.push_back(t);
    }
    v.Data.resize(size_t(v.nrOfSamples()));
    for (size_t i = 0; i < v.Data.size(); ++i)
        v.Data[i] = std::uint16_t(i * 7 % 1000);
    const QString vdw = dir.filePath(QStringLiteral("dwi.vdw"));
    QString why;
    ASSERT_TRUE(writeVtcFile(vdw, v, why)) << why.toStdString();

    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.FileName = dir.filePath(QStringLiteral("anat.vmr"));
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 16;
    doc.LinkedVDWFile = vdw;
    doc.VTCLinked = true;   // held by reference
    ASSERT_TRUE(doc.readLinkedVDWFile(true)) << rec.lastMessageText().toStdString();
    ASSERT_TRUE(doc.VTCData.empty());

    VDWPropertiesDlg dlg;
    dlg.setDocument(&doc);
    dlg.fillGeneralTab();
    dlg.fillGradientsTable();
    Ui::VDWPropertiesDlg& u = dlg.form();
    EXPECT_EQ(u.VoxelResolutionEd->text(), QStringLiteral("2x2x2"));
    EXPECT_EQ(u.NrOfVolumesEd->text(), QStringLiteral("3"));
    EXPECT_EQ(u.VDWWasBuildFromDMREd->text(), QStringLiteral("sub1.dmr"));
    // Rows X, Y, Z show the header's third, first and second range.
    EXPECT_EQ((QStringList{u.BoundingBoxXStartEd->text(), u.BoundingBoxXEndEd->text(), u.BoundingBoxYStartEd->text(),
                           u.BoundingBoxYEndEd->text(), u.BoundingBoxZStartEd->text(), u.BoundingBoxZEndEd->text()}),
              (QStringList{"2", "12", "4", "10", "6", "10"}));
    EXPECT_EQ(u.GradientsTblWdg->rowCount(), 3);
    EXPECT_EQ(u.NrOfTransformationSpBx->maximum(), 3);
    EXPECT_EQ(u.NameOfTransformationEd->text(), QStringLiteral("trf1"));
    u.NrOfTransformationSpBx->setValue(2);
    EXPECT_EQ(u.NameOfTransformationEd->text(), QStringLiteral("trf2"));
    EXPECT_EQ(cell(u.DirectionsTransformationTbWdg, 2, 1), QStringLiteral("17.5"));

    // A protocol from the document's folder is kept without its folder.
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("runs.prt")));
    u.BrowseProtocolBtn->click();
    EXPECT_EQ(u.LinkedProtocolFileNameEd->text(), QStringLiteral("runs.prt"));
    rec.fileAnswers.push_back(QStringLiteral("/elsewhere/runs.prt"));
    u.BrowseProtocolBtn->click();
    EXPECT_EQ(u.LinkedProtocolFileNameEd->text(), QStringLiteral("/elsewhere/runs.prt"));
    u.LinkedProtocolFileNameEd->setText(QStringLiteral("<none>"));

    // Flip with the data held by reference: read first, mirrored along the
    // header's third axis (numpy), twice gives the data back.
    u.FlipXAxisBtn->click();
    ASSERT_EQ(doc.VTCData.size(), v.Data.size()) << rec.lastMessageText().toStdString();
    const auto ref = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
n, dx, dz, dy, offset = (int(a) for a in sys.argv[2:7])
d = np.fromfile(sys.argv[1], dtype="<u2", offset=offset).reshape(dx, dz, dy, n)
print(*d[::-1].ravel())
)"),
                                      {vdw, QString::number(v.NrOfVolumes), QString::number(v.dimX()),
                                       QString::number(v.dimZ()), QString::number(v.dimY()),
                                       QString::number(doc.VTCHeaderSize)});
    ASSERT_EQ(ref.size(), doc.VTCData.size());
    for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(doc.VTCData[i], ref[i]) << i;
    u.FlipXAxisBtn->click();
    EXPECT_EQ(doc.VTCData, v.Data);

    // Save As "dwi_new": the new file is the linked one and holds the data.
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("dwi_new")));
    u.SaveVDWAsBtn->click();
    const QString saved = dir.filePath(QStringLiteral("dwi_new.vdw"));
    EXPECT_EQ(doc.LinkedVDWFile, saved);
    VtcFileRecord back;
    ASSERT_TRUE(readVtcFile(saved, true, true, back, why)) << why.toStdString();
    EXPECT_EQ(back.Data, v.Data);
    EXPECT_EQ(back.Transformations.size(), 3u);
    VDWPropertiesDlg again;
    again.setDocument(&doc);
    again.fillGeneralTab();
    EXPECT_EQ(again.form().CurrentVDWFileEd->text(), saved);
}

TEST(DWIDataDialog, ThePropertiesDialogOpensItAndSavesAfterOK)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dmr = writeDmr(dir.path(), QStringLiteral("sub2"));
    CerebrixZnDoc doc;
    ASSERT_TRUE(openDiffusionProject(doc, dmr));
    doc.gradientDirectionsVerified = true;
    installDWIVolumesSpecificationsHook();
    DMRPropertiesDlg props;
    props.doc = &doc;
    props.updateProperties();
    ASSERT_TRUE(props.GradientsTableBtn->isEnabled());
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<DWIVolumesSpecificationsDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("DWIVolumesSpecificationsDlg"));
        dlg->form().GradientsTblWdg->item(1, 0)->setText(QStringLiteral("1"));
        dlg->form().OkBtn->click();
    });
    props.GradientsTableBtn->click();
    ASSERT_TRUE(dialog.ran());
    g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg = nullptr;
    // OK stored the table, and the verified flag as the unticked box left it; the project on disk has both.
    CerebrixZnDoc reread;
    ASSERT_TRUE(openDiffusionProject(reread, dmr));
    ASSERT_EQ(reread.gradientDirections.size(), 6u);
    EXPECT_FLOAT_EQ(reread.gradientDirections[1].x, 1.0f);
    EXPECT_EQ(reread.bValues[1], 1000.0f);
    EXPECT_FALSE(reread.gradientDirectionsVerified);
}

// Opened from the properties dialog as the user opens it, the table shows
// each column whole, the last ("b value") included, with its header and its
// longest entry, and no horizontal scroll bar: for a few rows and for enough
// rows to need the vertical bar, after an entry is typed longer, and after
// the dialog's font grows once it is up (as a desktop theme or a change of
// screen does).
TEST(DWIDataDialog, EveryColumnFitsItsHeaderAndEntries)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dmr = writeDmr(dir.path(), QStringLiteral("sub3"));
    installDWIVolumesSpecificationsHook();
    const auto expectFits = [](QTableWidget* t, const char* when) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
        QStyleOptionViewItem option;
        option.initFrom(t->viewport());
        option.font = t->font();
        int total = 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            SCOPED_TRACE(t->horizontalHeaderItem(c)->text().toStdString());
            EXPECT_GE(t->columnWidth(c), t->horizontalHeader()->sectionSizeHint(c));
            int widest = 0;
            for (int r = 0; r < t->rowCount(); ++r) {
                const QModelIndex index = t->model()->index(r, c);
                widest = std::max(widest, t->itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
            EXPECT_GE(t->columnWidth(c), widest);
            total += t->columnWidth(c);
        }
        EXPECT_GE(t->viewport()->width(), total);
        // The window was sized, not only the table: it holds its layout's
        // minimum (a window manager keeps a window at the size it was given)
        // and the table whole.
        const QWidget* w = t->window();
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        const QRect inWindow(t->mapTo(w, QPoint(0, 0)), t->size());
        EXPECT_TRUE(w->rect().contains(inWindow)) << "table " << inWindow.right() << " in a window of width " << w->width();
    };
    for (const int volumes : {6, 64}) {
        SCOPED_TRACE(volumes);
        CerebrixZnDoc doc;
        ASSERT_TRUE(openDiffusionProject(doc, dmr));
        doc.NrOfVolumes = volumes;
        doc.gradientDirections.assign(size_t(volumes), GradientDirection{-0.577350f, 0.707107f, -1.0f});
        doc.bValues.assign(size_t(volumes), 1000.0f);
        doc.bValues.back() = 3000.5f;
        DMRPropertiesDlg props;
        props.doc = &doc;
        props.updateProperties();
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<DWIVolumesSpecificationsDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            QTableWidget* t = dlg->form().GradientsTblWdg;
            ASSERT_EQ(t->rowCount(), volumes);
            expectFits(t, "as opened");
            t->item(volumes / 2, 3)->setText(QStringLiteral("12345.678"));
            expectFits(t, "after an entry was typed longer");
            QFont larger = dlg->font();
            larger.setPointSizeF(larger.pointSizeF() * 1.6);
            dlg->setFont(larger);
            expectFits(t, "after the font grew");
            dlg->form().CancelBtn->click();
        });
        props.GradientsTableBtn->click();
        EXPECT_TRUE(dialog.ran());
    }
    g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg = nullptr;
}
