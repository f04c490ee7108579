// The patch dialogs offscreen: the paint entry follows the spin box at once,
// the display choice, the info text written on OK and before rendering (only
// beside the POI file), the reference vertex kept when the typed one is not
// on the mesh, and the paint buttons through their host.
#include "surface/patches/dialogs/poi_dialogs.h"

#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Drives the two patch dialogs as a user would, by setting widgets and clicking buttons, with
// lambdas in place of the host they normally call. The host callbacks record what a dialog asks
// for, RecordingFeedback collects its messages, and a temporary folder receives the info text.
// Steps inside a test build on the state left by earlier ones, so their order matters.
TEST(PoiDialogs, DefineFollowsThePaintEntryAndTheChooser)
{
    RecordingFeedback feedback;
    int entry = -1;
    DefinePOIDlg dlg;
    dlg.host.setCurrentPaintEntry = [&](int e) { entry = e; };
    dlg.host.paintBasicColor = [](int e) { return QColor(e * 10, 20, 30); };
    // A spin box signals only when its value changes, so passing through 3 makes sure the step to
    // 5 is reported whatever the start value was.
    dlg.m_PaintIndexSpinBox->setValue(3);
    dlg.m_PaintIndexSpinBox->setValue(5);
    // The spin box counts from 1 and the entries from 0, so 5 becomes entry 4, whose red is 4 * 10
    // = 40.
    EXPECT_EQ(entry, 4);
    EXPECT_EQ(dlg.colour(), QColor(40, 20, 30));
    EXPECT_EQ(dlg.displayChoice(), 2);
    dlg.m_ShowNewPOI->setChecked(true);
    EXPECT_EQ(dlg.displayChoice(), 1);
    dlg.m_ShowNoPOI->setChecked(true);
    EXPECT_EQ(dlg.displayChoice(), 0);

    // colorChooser() hands out a reference that outlives this dialog, so the old chooser is put
    // back after the clicks. An invalid QColor stands for a cancelled choice.
    const ColorChooser saved = colorChooser();
    colorChooser() = [](QWidget*, const QColor&) { return QColor(); };
    dlg.POIColorBtn->click();
    EXPECT_EQ(dlg.colour(), QColor(40, 20, 30)) << "a cancelled chooser keeps the colour";
    colorChooser() = [](QWidget*, const QColor&) { return QColor(1, 2, 3); };
    dlg.POIColorBtn->click();
    EXPECT_EQ(dlg.colour(), QColor(1, 2, 3));
    colorChooser() = saved;
    dlg.CancelBtn->click();
    EXPECT_EQ(entry, 4) << "the entry stays after Cancel";
}

TEST(PoiDialogs, EditKeepsInfoTextBesideThePoiFileAndChecksTheVertex)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    EditPOIDlg dlg;
    dlg.poiIndex = 7;
    dlg.infoTextFolder = dir.path();
    // Vertex 12 of a mesh with 36 vertices, so a typed number must lie in 0..35.
    dlg.setLabelVertex(12, 36);
    dlg.ReferencedFileEd->setText("v1.html");
    dlg.InfoTextTxEd->setPlainText("<b>V1</b>");
    ASSERT_TRUE(dlg.infoTextChanged);
    dlg.RenderInfoTextAsHTMLBtn->click();
    QFile written(dir.filePath("v1.html"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "<b>V1</b>");
    QWidget* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "InfoTextHTML")
            viewer = w;
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    viewer->close();

    // A name leaving the folder is refused; nothing is written.
    dlg.ReferencedFileEd->setText("../escape.html");
    dlg.InfoTextTxEd->setPlainText("x");
    dlg.OkBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("must be a plain file name"));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath("../escape.html")));
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    // OK writes typed text; vertices off the mesh keep the old one.
    struct Case {
        const char* typed;
        int kept;
        bool told;
    };
    const Case cases[] = {{"5", 5, false}, {"36", 12, true}, {"abc", 12, true}, {"-1", 12, true}, {"12", 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts again from 12; otherwise the 5 accepted in the first case would be the vertex
        // kept in the next ones.
        dlg.setLabelVertex(12, 36);
        dlg.ReferencedFileEd->setText("v1.html");
        // The text differs in each case, so the file read below must come from this OK, even when
        // the vertex was refused.
        dlg.InfoTextTxEd->setPlainText(QStringLiteral("text %1").arg(c.typed));
        dlg.VertexEd->setText(c.typed);
        feedback.messages.clear();
        dlg.OkBtn->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.labelVertex(), c.kept);
        EXPECT_EQ(feedback.hasMessageContaining("is kept"), c.told);
        QFile f(dir.filePath("v1.html"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("text %1").arg(c.typed));
    }
}

TEST(PoiDialogs, PaintButtonsGoThroughTheHost)
{
    EditPOIDlg dlg;
    dlg.poiIndex = 7;
    int painted = -1;
    dlg.host.drawPOIAsMeshColor = [&](int p) { painted = p; };
    dlg.show();
    EXPECT_FALSE(dlg.SetPOIVerticesBtn->isEnabled());
    dlg.DrawPOIAsMeshColorBtn->click();
    EXPECT_EQ(painted, 7);
    // Painting must not accept the dialog; Rejected is also the result of a dialog that has not
    // been finished.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
