// The five anatomical form bases: widgets by object name, texts, ranges,
// states, sizes, tab order, keys and language changes.
#include "spatial/dialogs/anatomical_forms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Finds a descendant by object name and class. findChild searches the whole tree below w and gives
// null both for an unknown name and for a widget of another class. The failure is recorded with
// the name, but the null still goes back to the caller, because a gtest ASSERT cannot be used in a
// function that returns a value.
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Both pointers refer to string literals in the callers' tables, so nothing is copied or owned
// here.
struct TextCase {
    const char* name;
    const char* text;
};

// Buttons, labels, check boxes and radio buttons: text by object name.
void expectTexts(QWidget* w, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases) {
        // The lookup uses the common base class because the table does not say which kind of
        // widget a name belongs to.
        QWidget* x = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        // ASSERT leaves only this helper: the rest of the list is skipped, while the calling test
        // goes on with its own checks.
        ASSERT_NE(x, nullptr) << c.name;
        // The class decides which getter holds the visible text: text() for buttons and labels,
        // title() for group boxes. QAbstractButton covers push, radio and check buttons alike.
        // Texts are compared raw, so a mnemonic mark counts, as in "&Cancel", and so do leading
        // spaces, as in " Re-apply...".
        if (auto* b = qobject_cast<QAbstractButton*>(x))
            EXPECT_EQ(b->text(), c.text) << c.name;
        else if (auto* l = qobject_cast<QLabel*>(x))
            EXPECT_EQ(l->text(), c.text) << c.name;
        else if (auto* g = qobject_cast<QGroupBox*>(x))
            EXPECT_EQ(g->title(), c.text) << c.name;
        else
            ADD_FAILURE() << c.name << " has no text";
    }
}

// The limits are inclusive, and value is what the spin box holds right after the form is built.
struct SpinCase {
    const char* name;
    int min, max, value;
};
void expectSpins(QWidget* w, std::initializer_list<SpinCase> cases)
{
    for (const auto& c : cases) {
        // child() has already recorded a missing name; the ASSERT after it stops this helper
        // before the null pointer is used.
        auto* s = child<QSpinBox>(w, c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->minimum(), c.min) << c.name;
        EXPECT_EQ(s->maximum(), c.max) << c.name;
        EXPECT_EQ(s->value(), c.value) << c.name;
    }
}

// Built without arguments, each form takes its own class name as object name. The leading blank in
// four of the five titles is part of the expected text.
TEST(AnatomicalForms, NamesAndTitles)
{
    IsoVoxelDlgBase iso;
    ToStandardOrientationDlgBase tso;
    V16ToolsDlgBase v16;
    VMRPropertiesDlgBase props;
    VMRPropertiesOptionsDlgBase opts;
    // The rows point at the local dialogs above, so those must stay alive for the whole loop.
    const struct { QDialog* d; const char* name; const char* title; QSize size; } cases[] = {
        {&iso, "IsoVoxelDlgBase", " Iso-Voxel Transformation", {379, 364}},
        {&tso, "ToStandardOrientationDlgBase", "Transform To Standard Orientation", {503, 333}},
        {&v16, "V16ToolsDlgBase", " 16 Bit 3D Tools", {547, 360}},
        {&props, "VMRPropertiesDlgBase", " VMR Properties", {498, 589}},
        {&opts, "VMRPropertiesOptionsDlgBase", " VMR Properties Options", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.d->objectName(), c.name);
        EXPECT_EQ(c.d->windowTitle(), c.title);
        // A default QSize is -1 by -1 and therefore not valid, which is how the options form opts
        // out of the size check. The other four rows give real sizes, such as 379 by 364, and are
        // compared.
        if (c.size.isValid())   // initial size, before the window is shown
            EXPECT_EQ(c.d->size(), c.size) << c.name;
    }
    EXPECT_TRUE(props.isSizeGripEnabled());
    EXPECT_TRUE(opts.isSizeGripEnabled());
    EXPECT_FALSE(iso.isSizeGripEnabled());

    // The constructor arguments are parent, object name and modality. A name that is passed in
    // replaces the class name, and the modal flag already holds before the dialog is shown.
    IsoVoxelDlgBase named(nullptr, "IsoVoxelDlg", true);
    EXPECT_EQ(named.objectName(), "IsoVoxelDlg");
    EXPECT_TRUE(named.isModal());
}

// Checks the bare form, before a derived dialog sets any choice: no interpolation method and no
// cube size is selected yet. IsoVoxelDlg, built on the same widgets, starts with 256 selected.
TEST(AnatomicalForms, IsoVoxelForm)
{
    IsoVoxelDlgBase d;
    expectTexts(&d, {{"SourceVoxelSizeGrpBx", "Source voxel size"}, {"TargetVoxelSizeGrpBx", "Target voxel size"},
                     {"InterpolationGrpBx", "Interpolation options"}, {"FramingCubeDimGrpBx", "Framing cube dimension"},
                     {"V16GrpBx", "Options for available V16 data set"}, {"VoxelSizeXLbl", "X:"},
                     {"TargetVoxelSizeZLbl", "Z:"}, {"m_TrilinearInterpolation", "Trilinear interpolation"},
                     {"m_CubicSplineInterpolation", "Cubic spline interpolation"},
                     {"m_SincInterpolation", "Sinc interpolation"}, {"SincRLbl", "R:"}, {"CubeDim1024Op", "1024"},
                     {"ApplyAlsoToV16Op", "Apply same transformation"}, {"CancelBtn", "Cancel"}, {"OkBtn", "OK"}});
    for (const char* f : {"m_VoxelSizeX", "m_VoxelSizeY", "m_VoxelSizeZ", "m_TargetVoxelSizeX", "m_TargetVoxelSizeY",
                          "m_TargetVoxelSizeZ"}) {
        auto* e = child<QLineEdit>(&d, f);
        EXPECT_EQ(e->text(), "1.0") << f;
        EXPECT_EQ(e->maximumWidth(), 60) << f;
        // Without a validator the fields accept any text, so code that reads them cannot count on
        // getting a number.
        EXPECT_EQ(e->validator(), nullptr) << f;
    }
    // The R box of this form starts at 0 and allows 0, unlike the box of the same name in the V16
    // tools form, which runs from 1 to 99 and starts at 3.
    expectSpins(&d, {{"m_SincR", 0, 99, 0}});
    for (auto* b : {d.m_TrilinearInterpolation, d.m_CubicSplineInterpolation, d.m_SincInterpolation, d.CubeDim256Op,
                    d.CubeDim384Op, d.CubeDim512Op, d.CubeDim1024Op})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // Disabling only keeps the user away from the button; its checked state can still be set from
    // code, as the next lines show.
    EXPECT_FALSE(d.CubeDim1024Op->isEnabled());
    d.CubeDim1024Op->setChecked(true);   // the program can still check it
    EXPECT_TRUE(d.CubeDim1024Op->isChecked());
    // The note about cubic splines sits on the V16 option and not on the cubic spline button,
    // whose tooltip must stay empty. The blanks at both ends belong to the text.
    EXPECT_EQ(d.ApplyAlsoToV16Op->toolTip(),
              " Cubic spline interpolation not yet supported, performing sinc interpolation instead ");
    EXPECT_TRUE(d.m_CubicSplineInterpolation->toolTip().isEmpty());
    EXPECT_EQ(d.VoxelSizeXLbl->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // Tab order.
    const QList<QWidget*> order = {d.m_VoxelSizeX, d.m_VoxelSizeY, d.m_VoxelSizeZ, d.m_TargetVoxelSizeX,
                                   d.m_TargetVoxelSizeY, d.m_TargetVoxelSizeZ, d.m_SincR, d.OkBtn, d.CancelBtn};
    // Compares each widget with its successor, so nine widgets give eight comparisons and the last
    // one's successor is left open. The focus chain also holds widgets that cannot take focus,
    // such as labels, and these must be stepped over or the comparison would hit them instead of
    // the next tab stop.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus)   // skip the spin box's inner editor etc.
            next = next->nextInFocusChain();
        // The inner editor is recognised by its parent, the spin box. This second loop does not
        // look at the focus policy again, so the widget that follows the editor is the one
        // compared with OkBtn.
        if (order[i] == d.m_SincR)   // the spin box's line edit follows it
            while (next && next->parent() == d.m_SincR)
                next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << i;
    }
}

// Separates what a language change resets from what it keeps. Texts are set again, and since the
// "1.0" in the size fields is such a text, typed values are lost; checked states and the spin box
// value survive.
TEST(AnatomicalForms, IsoVoxelLanguageChangeResetsFields)
{
    IsoVoxelDlgBase d;
    d.m_VoxelSizeX->setText("0.9");
    // Text that is not a number shows that the field is overwritten whatever it contains.
    d.m_TargetVoxelSizeZ->setText("abc");
    d.m_SincInterpolation->setChecked(true);
    d.CubeDim512Op->setChecked(true);
    d.ApplyAlsoToV16Op->setChecked(true);
    d.m_SincR->setValue(4);
    // A wrong caption on a plain button proves that the texts were really set again, not just the
    // edit fields.
    d.OkBtn->setText("x");
    QEvent ev(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the results can be read at once and the
    // event can live on the stack.
    QApplication::sendEvent(&d, &ev);
    EXPECT_EQ(d.m_VoxelSizeX->text(), "1.0");
    EXPECT_EQ(d.m_TargetVoxelSizeZ->text(), "1.0");
    EXPECT_EQ(d.OkBtn->text(), "OK");
    EXPECT_TRUE(d.m_SincInterpolation->isChecked());
    EXPECT_TRUE(d.CubeDim512Op->isChecked());
    EXPECT_TRUE(d.ApplyAlsoToV16Op->isChecked());
    EXPECT_EQ(d.m_SincR->value(), 4);
}

TEST(AnatomicalForms, StandardOrientationForm)
{
    ToStandardOrientationDlgBase d;
    // Row labels X, Y, Z stand beside the Z, X and Y rotation buttons.
    expectTexts(&d, {{"SourceViewLbl", "Current SAG view"}, {"RotationLbl", "Rotation buttons"},
                     {"TransformedViewLbl", "Transformed SAG view"}, {"RotXLbl", "X:"}, {"RotYLbl", "Y:"},
                     {"RotZLbl", "Z:"}, {"RotateZMinus90Btn", "-90"}, {"RotateZPlus90Btn", "+90"},
                     {"RotateXMinus90Btn", "-90"}, {"RotateYPlus90Btn", "+90"},
                     {"KeepOrigDimsOp", "Keep original dimensions"}, {"AutoToSAG", "Auto"}, {"ClearBtn", "Clear"},
                     {"CancelBtn", "Cancel"}, {"OkBtn", "OK"}, {"FramingCubeDimGrpBx", "Framing cube dimension"}});
    auto* grid = d.findChild<QGridLayout*>("RotationGridLayout");
    // The layout is dereferenced for every row below, so a missing one has to end the test here.
    ASSERT_NE(grid, nullptr);
    const struct { int row; QWidget* label; QWidget* minus; QWidget* plus; } rows[] = {
        {0, d.RotXLbl, d.RotateZMinus90Btn, d.RotateZPlus90Btn},
        {1, d.RotYLbl, d.RotateXMinus90Btn, d.RotateXPlus90Btn},
        {2, d.RotZLbl, d.RotateYMinus90Btn, d.RotateYPlus90Btn},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(grid->itemAtPosition(r.row, 0)->widget(), r.label);
        EXPECT_EQ(grid->itemAtPosition(r.row, 1)->widget(), r.minus);
        EXPECT_EQ(grid->itemAtPosition(r.row, 2)->widget(), r.plus);
    }
    // Equal minimum and maximum sizes fix both image labels at 128 by 128, the same side length as
    // the image that renderOrientationPreview returns.
    for (QLabel* l : {d.m_SourceSAGImage, d.m_TargetSAGImage}) {
        EXPECT_EQ(l->minimumSize(), QSize(128, 128));
        EXPECT_EQ(l->maximumSize(), QSize(128, 128));
        EXPECT_TRUE(l->text().isEmpty());
    }
    // A window much larger than the form needs gives the layout spare room to hand out. Showing it
    // and processing the events makes the layout run, so the sizes read afterwards are the real
    // ones.
    d.resize(900, 700);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.m_SourceSAGImage->size(), QSize(128, 128));
    EXPECT_EQ(d.m_TargetSAGImage->size(), QSize(128, 128));
    EXPECT_FALSE(d.AutoToSAG->isEnabled());
    EXPECT_FALSE(d.CubeDim1024Op->isEnabled());
    // All five framing choices start unchecked in the form; the derived dialog is the one that
    // selects 256.
    for (auto* b : {d.CubeDim256Op, d.CubeDim384Op, d.CubeDim512Op, d.CubeDim1024Op, d.KeepOrigDimsOp})
        EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(d.ApplyAlsoToV16Op->toolTip(),
              " Cubic spline interpolation not yet supported, performing sinc interpolation instead ");
}

TEST(AnatomicalForms, V16ToolsForm)
{
    V16ToolsDlgBase d;
    expectTexts(&d, {{"MirrorGrpBx", "Mirror data set along axis"}, {"ShiftGrpBx", "Shift data set"},
                     {"InhomogeneityCorrectionGrpBx", "Inhomogeneity correction"},
                     {"SpatialTransformationsGrpBx", "Spatial transformations"},
                     {"TalairachAxesConventionOp", "TAL axes convention"}, {"CXAxesConventionOp", "CX axes convention"},
                     {"FlipZAxisBtn", "Flip Z Axis"}, {"ShiftYBtn", "Shift Y"}, {"StepLbl", "Step size:"},
                     {"m_ApplyCyclic", "Apply cyclic"}, {"OrderOfFittingPolynomLbl", "Order of polynom for fit:"},
                     {"m_VisualizeFit", "Visualize fit (bias field) in secondary VMR"},
                     {"PreSegInhomoCorrectionBtn", "Presegmentation-Based"}, {"ToSAGBtn", "To SAG"},
                     {"ExportV16Btn", "Export .V16"}, {"IsoVoxelBtn", "Iso-Voxel"}, {"TalScaleV16Btn", "Tal Scale .V16"},
                     {"m_TriLinearInterpolation", "Trilinear interpolation"}, {"LoadV16Btn", "Load .V16..."},
                     {"VMRToV16Btn", "VMR -> V16"}, {"ClearV16MemBtn", "Clear V16 Mem"},
                     {"ContrastBrightnessBtn", "Brightness..."}, {"CloseBtn", "Close"}});
    // The three boxes have different lower limits: a step size of 0 is allowed, while R and the
    // order of the polynomial start at 1.
    expectSpins(&d, {{"m_SincR", 1, 99, 3}, {"m_OrderOfFittingPolynom", 1, 20, 1}, {"m_StepSize", 0, 99, 1}});
    EXPECT_TRUE(d.m_TriLinearInterpolation->isChecked());
    EXPECT_FALSE(d.TalairachAxesConventionOp->isChecked());
    EXPECT_FALSE(d.CXAxesConventionOp->isChecked());
    // Qt turns autoDefault on for push buttons inside a dialog, which would let Return click one
    // of them. Going through findChildren rather than a list of names means a newly added button
    // is checked too.
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    }
    auto* grid = d.findChild<QGridLayout*>("GroupsLayout");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), d.SpatialTransformationsGrpBx);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), d.MirrorGrpBx);
    EXPECT_EQ(d.line1->frameShape(), QFrame::HLine);

    // Return clicks nothing.
    int clicks = 0;
    // Every push button reports to the same counter, so a click on any of them is noticed,
    // whichever one it is.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, [&clicks] { ++clicks; });
    d.show();
    d.ShiftXBtn->setFocus();
    // The key goes to the dialog itself, where QDialog looks for a default button to click. With
    // none set the counter stays at 0, and the dialog must still be open afterwards.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(d.isVisible());
}

TEST(AnatomicalForms, VMRPropertiesForm)
{
    VMRPropertiesDlgBase d;
    expectTexts(&d, {{"GeneralInformationGrpBx", "General information"}, {"DimXLbl", "Dim X:"},
                     {"OffsetZLbl", "Offset Z:"}, {"FramingResolutionLbl", "Framing cube dimension:"},
                     {"LeftRightConventionBtnGrp", "Left / right display options"},
                     {"m_RadiologicalConvention", "Radiological convention (Left-is-Right)"},
                     {"m_NeurologicalConvention", "Neurological convention (Left-is-Left)"},
                     {"MirrorLeftRightGrpBx", "Mirror data left / right"}, {"FlipXAxisBtn", "Flip X Axis"},
                     {"VoxelResolutionGrpBx", "Voxel resolution (Dicom/TAL axes)"}, {"m_ResolutionInTALmm", "In TAL mm"},
                     {"m_ResolutionVerified", "Verified"},
                     {"PastSpatialTransformationsGrpBx", "Past spatial transformations"},
                     {"SpatialTransformationValues", "Transformation values:"}, {"AppliedToLbl", "Applied to:"},
                     {"NrOfPastSpTRFs", "Spatial transformations:"}, {"ReApplyTRFsBtn", " Re-apply..."},
                     {"POSInfoBtn", "  POS info..."}, {"OptionsBtn", "Options"}});
    // QWIDGETSIZE_MAX is Qt's value for a widget without a width limit, so the last three fields
    // may grow with the dialog while the others stop at 45 pixels.
    const struct { const char* name; bool readOnly; int maxWidth; } fields[] = {
        {"m_DimX", true, 45},          {"m_DimY", true, 45},      {"m_DimZ", true, 45},     {"OffsetXEd", true, 45},
        {"OffsetYEd", true, 45},       {"OffsetZEd", true, 45},   {"FramingCubeDimEd", false, 45},
        {"m_ResX", false, 45},         {"m_ResY", false, 45},     {"m_ResZ", false, 45},
        {"m_AppliedToVMR", true, QWIDGETSIZE_MAX}, {"m_TypeOfSpTRF", false, QWIDGETSIZE_MAX},
        {"m_NameOfPastSpTRF", false, QWIDGETSIZE_MAX},
    };
    for (const auto& f : fields) {
        auto* e = child<QLineEdit>(&d, f.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isReadOnly(), f.readOnly) << f.name;
        EXPECT_EQ(e->maximumWidth(), f.maxWidth) << f.name;
        EXPECT_TRUE(e->text().isEmpty()) << f.name;
    }
    EXPECT_TRUE(d.m_TransformationValues->isReadOnly());
    EXPECT_EQ(d.m_TransformationValues->tabStopDistance(), 65.0);
    expectSpins(&d, {{"m_SelectPastSpTRF", 0, 99, 0}});
    EXPECT_FALSE(d.m_RadiologicalConvention->isChecked());
    EXPECT_FALSE(d.m_NeurologicalConvention->isChecked());
    // After both clicks only the second button may be checked. That comes from the exclusive
    // button group, which must contain exactly these two buttons.
    d.m_RadiologicalConvention->click();
    d.m_NeurologicalConvention->click();
    EXPECT_FALSE(d.m_RadiologicalConvention->isChecked());
    ASSERT_NE(d.LeftRightConventionButtons, nullptr);
    EXPECT_TRUE(d.LeftRightConventionButtons->exclusive());
    EXPECT_EQ(d.LeftRightConventionButtons->buttons().size(), 2);
    EXPECT_FALSE(d.ReApplyTRFsBtn->autoDefault());
    EXPECT_FALSE(d.OptionsBtn->autoDefault());
}

TEST(AnatomicalForms, VMRPropertiesOptionsForm)
{
    VMRPropertiesOptionsDlgBase d;
    expectTexts(&d, {{"MinimizeDimsGrpBx", "Minimize dimensions to cube containing data"},
                     {"MakeNewDimsGrpBx", "Center data in new dimensions, pad with zero if dimension(s) expanded"},
                     {"MinDimsItensityMinLbl", "Intensity - Min:"}, {"MinDimsIntensityMaxLbl", "Max:"},
                     {"MinDimsFringeLbl", "Fringe:"}, {"MinimizeDimsBtn", "Minimize"}, {"NewDimXLbl", "New dim X:"},
                     {"NewDimZLbl", "New dim Z:"}, {"MakeNewDimsBtn", "Frame"}, {"buttonCancel", "&Cancel"},
                     {"buttonOk", "&OK"}});
    // These are the limits of an untouched QSpinBox, 0 to 99 starting at 0, so code that needs
    // larger intensities or dimensions has to set the range itself.
    expectSpins(&d, {{"MinDimsIntensityMinSpBx", 0, 99, 0}, {"MinDimsIntensityMaxSpBx", 0, 99, 0},
                     {"FringeSpBx", 0, 99, 0}, {"NewDimXSpBx", 0, 99, 0}, {"NewDimYSpBx", 0, 99, 0},
                     {"NewDimZSpBx", 0, 99, 0}});
    EXPECT_EQ(d.MinDimsItensityMinLbl->minimumWidth(), 80);
    EXPECT_EQ(d.MinDimsIntensityMaxLbl->minimumWidth(), 60);
    EXPECT_EQ(d.NewDimXLbl->minimumWidth(), 80);
    EXPECT_EQ(d.NewDimZLbl->minimumWidth(), 60);
    EXPECT_TRUE(d.buttonOk->isDefault());
    // Setting a button text with "&" also gives the button an Alt shortcut. The form drops it
    // while keeping the "&" in the text, so the shortcut has to be cleared after the text is set.
    EXPECT_TRUE(d.buttonOk->shortcut().isEmpty());
    EXPECT_TRUE(d.buttonCancel->shortcut().isEmpty());
    // Setting the texts again would bring the shortcut back, so languageChange has to clear it
    // each time. OK is checked once more for that reason.
    d.languageChange();
    EXPECT_TRUE(d.buttonOk->shortcut().isEmpty());
}

TEST(AnatomicalForms, VMRPropertiesOptionsKeys)
{
    // A row either names a button to click, with key 0 unused, or gives a key and no button.
    // Return and Enter must both lead to the default button, OK, and Escape must reject.
    const struct { int key; const char* button; int result; } cases[] = {
        {Qt::Key_Return, nullptr, QDialog::Accepted},
        {Qt::Key_Enter, nullptr, QDialog::Accepted},
        {Qt::Key_Escape, nullptr, QDialog::Rejected},
        {0, "buttonOk", QDialog::Accepted},
        {0, "buttonCancel", QDialog::Rejected},
    };
    for (const auto& c : cases) {
        VMRPropertiesOptionsDlgBase d(nullptr, "VMRPropertiesOptionsDlg", true);
        // The timer is started before exec() because exec() blocks; its callback first runs inside
        // the dialog's own event loop. The row is captured by value and d is the timer's context,
        // so nothing fires once the dialog is gone. An action that fails to close the dialog would
        // leave exec() waiting.
        QTimer::singleShot(0, &d, [&d, c] {
            if (c.button)
                d.findChild<QPushButton*>(c.button)->click();
            else
                QTest::keyClick(&d, static_cast<Qt::Key>(c.key));
        });
        EXPECT_EQ(d.exec(), c.result) << c.key << (c.button ? c.button : "");
    }
}

} // namespace
