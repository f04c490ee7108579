// The fibre transformation dialog offscreen by object name: the opener's
// preset and OK after Apply (one transformation, not two), the columns
// against scipy's Rotation, the Talairach buttons (round trip, refusal, no
// document), and TRF files: a type-1 file from a Python writer warns and
// fills, a failed read changes nothing, Save writes type 2 read back by the
// TRF reader while the document keeps its own transformation.
#include "diffusion/dialogs/spatial_transformation_of_fibers_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "spatial/trf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "ui_spatial_transformation_of_fibers_dlg.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets up a view with one fibre of two points and, unless withDoc is false, an associated
// document. The coordinates differ on each axis, so mixed-up axes show in the results.
struct Fixture
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    CXZNOpenGLView view;
    explicit Fixture(bool withDoc = true)
    {
        if (withDoc)
            view.setAssociatedDoc(&doc, nullptr);
        FiberGroup g;
        Fiber f;
        f.append({130, 140, 150}, {});
        f.append({100, 101, 102}, {});
        g.fibers.push_back(f);
        view.fibers().fiberGroups.push_back(g);
    }
    // A destructor body runs before the members are destroyed, so the view is detached while both
    // it and the document still exist.
    ~Fixture() { view.setAssociatedDoc(nullptr, nullptr); }
    // Returns point k as a copy in internal x, y, z order, so a result kept before a step can be
    // compared with one taken after it. k must be 0 or 1 for this fibre.
    std::array<float, 3> point(size_t k)
    {
        const Fiber& f = view.fibers().fiberGroups[0].fibers[0];
        return {f.x[k], f.y[k], f.z[k]};
    }
};

// Fills one row of the dialog, with the texts in the order of its columns X, Y, Z. Callers pass
// the Z, X and Y edits in that order, because the edits are named after internal axes: column X
// holds internal z, column Y internal x and column Z internal y. So "110", "128", "120" means
// internal (128, 120, 110).
void setRow(QLineEdit* colX, QLineEdit* colY, QLineEdit* colZ, const char* x, const char* y, const char* z)
{
    colX->setText(QLatin1String(x));
    colY->setText(QLatin1String(y));
    colZ->setText(QLatin1String(z));
}

}  // namespace

TEST(SpatialTransformationOfFibersDialog, OpenerPresetsAndOKAfterApplyMovesOnce)
{
    Fixture f;
    // Three different values, so an origin shown in the wrong column would be noticed.
    f.view.fibers().fibersOrigin = {128, 120, 110};
    // The check is set up before the opener is called, because the opener runs the dialog modally
    // and returns only after it has closed.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<SpatialTransformationOfFibersDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("SpatialTransformationOfFibersDlg"));
        Ui::SpatialTransformationOfFibersDlg& u = dlg->form();
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Spatial Transformation of Fibers"));
        // Origin by the internal rule: X column z, Y column x, Z column y.
        EXPECT_EQ(u.OriginZEd->text(), QStringLiteral("110"));
        EXPECT_EQ(u.OriginXEd->text(), QStringLiteral("128"));
        EXPECT_EQ(u.OriginYEd->text(), QStringLiteral("120"));
        EXPECT_EQ(u.NewOriginXEd->text(), QStringLiteral("128"));
        EXPECT_EQ(u.m_RealScaleY->text(), QStringLiteral("1"));
        EXPECT_TRUE(u.ACPC2TALBtn->isEnabled());
        // New origin equal to the old, translation +1 in the Y column (internal x).
        setRow(u.NewOriginZEd, u.NewOriginXEd, u.NewOriginYEd, "110", "128", "120");
        u.m_RealShiftX->setText(QStringLiteral("1"));
        // The request moves the first point from x 130 to 131. If OK ran the same request again
        // after Apply, the point would end at 132.
        u.ApplyBtn->click();
        u.OkBtn->click();
    });
    f.view.spatialTransformationOfFibers();
    // Without this, a dialog that never appeared would skip every check in the lambda unnoticed.
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(f.point(0), (std::array<float, 3>{131, 140, 150})) << "Apply, then OK of the same request: once";

    // OK with a request Apply has not run applies it.
    const ModalCheck second = whenModalShows([](QWidget* w) {
        Ui::SpatialTransformationOfFibersDlg& u = qobject_cast<SpatialTransformationOfFibersDlg*>(w)->form();
        // With old and new origin equal, the origins add no movement of their own and only the
        // shift acts.
        setRow(u.NewOriginZEd, u.NewOriginXEd, u.NewOriginYEd, "110", "128", "120");
        u.m_RealShiftY->setText(QStringLiteral("2"));   // Z column: internal y
        // Only OK is pressed this time. y goes from 140 to 142 while x stays at 131, so the shift
        // of the first dialog is not repeated.
        u.OkBtn->click();
    });
    f.view.spatialTransformationOfFibers();
    ASSERT_TRUE(second.ran());
    EXPECT_EQ(f.point(0), (std::array<float, 3>{131, 142, 150}));
}

TEST(SpatialTransformationOfFibersDialog, ColumnsAgreeWithScipyRotation)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    Fixture f;
    SpatialTransformationOfFibersDlg dlg;
    dlg.setView(&f.view);
    // The boxes are filled from the view first and then overwritten, so the origins keep the
    // view's values while rotation, shift and scale are the test's own.
    dlg.fillFromView();
    Ui::SpatialTransformationOfFibersDlg& u = dlg.form();
    // Internal rotation (30, -50, 70) and translation (1, 2, 3) about 128.
    setRow(u.m_RealRotZ, u.m_RealRotX, u.m_RealRotY, "70", "30", "-50");
    setRow(u.m_RealShiftZ, u.m_RealShiftX, u.m_RealShiftY, "3", "1", "2");
    setRow(u.m_RealScaleZ, u.m_RealScaleX, u.m_RealScaleY, "1", "1", "1");
    // The rotation order is set on the scene, not in a box of the dialog. In scipy, lower-case
    // "xyz" means turns about the fixed axes x, then y, then z, and the result has to match that.
    f.view.scene().rotationOrder = QStringLiteral("XYZ");
    u.ApplyBtn->click();
    // The reference adds the translation first and then rotates about 128. For the first point the
    // rotated vector is (130 + 1 - 128, 140 + 2 - 128, 150 + 3 - 128) = (3, 14, 25). Rotating
    // before translating would give other numbers.
    const auto ref = referenceLines(QStringLiteral(R"(
import numpy as np
from scipy.spatial.transform import Rotation
R = Rotation.from_euler("xyz", [30, -50, 70], degrees=True)
o = np.array([128.0, 128.0, 128.0])
for p in ([130, 140, 150], [100, 101, 102]):
    print(*(o + R.apply(np.array(p, float) + [1, 2, 3] - o)))
)"));
    ASSERT_EQ(ref.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
        for (size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(f.point(k)[a], ref[k][a], 1e-3) << k << " " << a;

    // Fibres in system coordinates take the columns as they stand.
    Fixture g;
    // Type 1 turns off the exchange of axes between the columns and the transformation.
    g.view.fibers().fiberCoordsType = 1;
    SpatialTransformationOfFibersDlg sys;
    sys.setView(&g.view);
    sys.fillFromView();
    setRow(sys.form().m_RealShiftZ, sys.form().m_RealShiftX, sys.form().m_RealShiftY, "1", "2", "3");
    // Here the columns read 1, 2, 3 and are taken in that order. The first dialog's columns read
    // 3, 1, 2 and give the same translation, because there the axes are exchanged.
    EXPECT_EQ(sys.request().transformation.translation, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(dlg.request().transformation.translation, (std::array<float, 3>{1, 2, 3}));
}

TEST(SpatialTransformationOfFibersDialog, TalairachButtonsRoundTripRefuseAndNeedADocument)
{
    Fixture f;
    TalairachLandmarks& m = f.doc.landmarks();
    m.talAC = {120, 131, 125};
    m.talPC = {147, 133, 126};
    Fiber& fibre = f.view.fibers().fiberGroups[0].fibers[0];
    // The second point is placed on AC, which has to land on 128, 128, 128, so the result can be
    // checked without computing the whole transformation.
    fibre.x[1] = 120, fibre.y[1] = 131, fibre.z[1] = 125;   // at AC
    // A copy, since the button changes the fibre in place.
    const auto before = f.point(0);
    {
        SpatialTransformationOfFibersDlg dlg;
        dlg.setView(&f.view);
        dlg.show();
        dlg.form().ACPC2TALBtn->click();
        // The button has already moved the fibres, so the dialog must not close as accepted.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible()) << "closes as cancelled";
    }
    EXPECT_EQ(f.point(1), (std::array<float, 3>{128, 128, 128}));
    EXPECT_NE(f.point(0), before);
    {
        SpatialTransformationOfFibersDlg dlg;
        dlg.setView(&f.view);
        // Undoes the first step from a new dialog: what it needs comes from the view and its
        // document, not from the dialog that made the change.
        dlg.form().UnTALBtn->click();
    }
    for (size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(f.point(0)[a], before[a], 1e-3);

    // A zero landmark distance: a warning, fibres unchanged, the dialog stays.
    m.talLP.z = m.talAC.z;
    // Kept for an exact comparison: a refusal must not move the points at all, so no tolerance is
    // allowed.
    const auto kept = f.point(0);
    SpatialTransformationOfFibersDlg dlg;
    dlg.setView(&f.view);
    dlg.show();
    dlg.form().ACPC2TALBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(f.point(0), kept);
    // talLP.z now equals talAC.z, which breaks the strict order named in the message.
    EXPECT_TRUE(f.rec.hasMessageContaining(QStringLiteral("RP < AC < LP")));

    // A view with only a mesh: no Talairach or TRF buttons.
    Fixture meshOnly(false);
    SpatialTransformationOfFibersDlg noDoc;
    noDoc.setView(&meshOnly.view);
    // These four buttons need a document, for its landmarks or for TRF files.
    for (QPushButton* b : {noDoc.form().ACPC2TALBtn, noDoc.form().UnTALBtn, noDoc.form().LoadTRFBtn,
                           noDoc.form().SaveTRFBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Apply works on the view's own fibres and so stays available without a document.
    EXPECT_TRUE(noDoc.form().ApplyBtn->isEnabled());
}

TEST(SpatialTransformationOfFibersDialog, TrfFilesLoadWarnFailAndSaveTypeTwo)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString type1 = dir.filePath(QStringLiteral("coreg.trf"));
    // An FMR-VMR file in parameter form: TRF x, y, z are volume z, x, y.
    QString out;
    // The three translations differ, as do the three rotations, so every exchange of axes can be
    // seen. Scales are written as field of view: 256 stands for factor 1 and 512 for factor 2.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys
rows = [("FileVersion:", "5"), ("DataFormat:", "TRSValues"),
        ("xTranslation:", "4"), ("yTranslation:", "5"), ("zTranslation:", "6.5"),
        ("xRotation:", "10"), ("yRotation:", "20"), ("zRotation:", "30"),
        ("xScaleAsFoV:", "256"), ("yScaleAsFoV:", "256"), ("zScaleAsFoV:", "512"),
        ("OrderOfRotations:", "XYZ"), ("TransformationType:", "1"), ("CoordinateSystem:", "0"),
        ("NSlicesFMRVMR:", "25"), ("SlThickFMRVMR:", "3"), ("SlGapFMRVMR:", "0"),
        ("CreateFMR3DMethod:", "2"), ("AlignmentStep:", "1"), ("ExtraVMRTransf:", "0"),
        ("SourceFile:", '"a.fmr"'), ("TargetFile:", '"b.vmr"')]
with open(sys.argv[1], "w") as f:
    f.write("\n" + "".join(k.ljust(20) + v + "\n" for k, v in rows))
)"),
                          out, {type1}))
        << out.toStdString();

    Fixture f;
    // Translation 7 and type 2 differ from the file's 4 and type 1, so loaded values that reached
    // the document would show.
    f.doc.translationX = 7;
    f.doc.transformationType = 2;
    // A copy of the document's transformation, compared with the document again after saving.
    const TrfTransformation own = f.doc;
    SpatialTransformationOfFibersDlg dlg;
    dlg.setView(&f.view);
    dlg.fillFromView();
    Ui::SpatialTransformationOfFibersDlg& u = dlg.form();
    f.rec.fileAnswers.push_back(type1);
    u.LoadTRFBtn->click();
    EXPECT_TRUE(f.rec.hasMessageContaining(QStringLiteral("from a FMR-VMR coregistration")));
    // The file's x, y, z of 4, 5, 6.5 go to internal z, x, y, so the X, Y and Z edits show 5, 6.5
    // and 4. Rotation follows the same rule: the file's x rotation of 10 appears in the Z edit.
    EXPECT_EQ(u.m_RealShiftX->text(), QStringLiteral("5"));
    EXPECT_EQ(u.m_RealShiftY->text(), QStringLiteral("6.5"));
    EXPECT_EQ(u.m_RealShiftZ->text(), QStringLiteral("4"));
    EXPECT_EQ(u.m_RealRotZ->text(), QStringLiteral("10"));
    EXPECT_EQ(u.m_RealScaleX->text(), QStringLiteral("1"));
    EXPECT_EQ(u.m_RealScaleY->text(), QStringLiteral("2")) << "TRF z is internal y";
    // Loading also stores the transformation in the scene, already in internal order.
    EXPECT_EQ(f.view.scene().storedTransformation.translation, (std::array<float, 3>{5, 6.5f, 4}));
    EXPECT_EQ(f.doc.translationX, 7.0f) << "the document keeps its own transformation";
    EXPECT_EQ(f.doc.transformationType, 2);

    // A file that cannot be read leaves the boxes and the view as they were.
    const QString bad = dir.filePath(QStringLiteral("bad.trf"));
    {
        // The inner block closes the file, and so flushes it, before the dialog reads it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("FileVersion: 5\nDataFormat: TRSValues\nxTranslation: nonsense\n");
    }
    // A typed value that is neither in the view nor in a file, so both a refill and a reset of the
    // box would be noticed.
    u.m_RealShiftX->setText(QStringLiteral("9"));
    // A copy, because the scene's own object could be changed by the load that follows.
    const SurfaceTransformation stored = f.view.scene().storedTransformation;
    f.rec.fileAnswers.push_back(bad);
    u.LoadTRFBtn->click();
    EXPECT_EQ(u.m_RealShiftX->text(), QStringLiteral("9"));
    EXPECT_EQ(f.view.scene().storedTransformation.translation, stored.translation);

    // Save: type 2, scales as given, read back by the TRF reader; the document unchanged.
    setRow(u.m_RealScaleZ, u.m_RealScaleX, u.m_RealScaleY, "1", "1.5", "1");
    // The name has no extension; the file is then read back as saved.trf.
    f.rec.fileAnswers.push_back(dir.filePath(QStringLiteral("saved")));
    u.SaveTRFBtn->click();
    TrfFileRecord rec;
    QString why;
    ASSERT_TRUE(readTrfFile(dir.filePath(QStringLiteral("saved.trf")), rec, why)) << why.toStdString();
    EXPECT_EQ(rec.transformationType, 2);
    EXPECT_FALSE(rec.scaleAsFoV);
    // The 9 typed before the failed load is saved, not the 5 stored in the scene, so Save takes
    // its values from the boxes. In this file the order is internal x, y, z, without the exchange
    // used for the type 1 file.
    EXPECT_FLOAT_EQ(rec.translation[0], 9.0f);
    EXPECT_FLOAT_EQ(rec.translation[1], 6.5f);
    EXPECT_FLOAT_EQ(rec.translation[2], 4.0f);
    // Stored as the plain factor 1.5, in line with scaleAsFoV being false.
    EXPECT_FLOAT_EQ(rec.scale[0], 1.5f);
    EXPECT_EQ(f.doc.translationX, own.translationX);
    EXPECT_EQ(f.doc.transformationType, own.transformationType);
    EXPECT_EQ(f.doc.scaleAsFoV, own.scaleAsFoV);
}
