// The forms of the preprocessing option dialogs: names, kinds, texts, ranges,
// focus order and the older constructor with languageChange().
#include "preprocessing/dialogs/preprocessing_option_forms.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using MakeForm = std::function<std::unique_ptr<QDialog>(const char* name, bool modal, Qt::WindowFlags flags)>;

// Hides the concrete form type behind one signature, so that forms without a common constructor
// interface can sit in the same table. Deleting through QDialog is fine because its destructor is
// virtual.
template <class Form>
MakeForm maker()
{
    return [](const char* name, bool modal, Qt::WindowFlags flags) {
        // The form gets no parent, which leaves the unique_ptr as its one owner.
        return std::unique_ptr<QDialog>(new Form(nullptr, name, modal, flags));
    };
}

// What the tests need to build one form and recognise it. The class name doubles as the object
// name the form takes when none is given.
struct FormCase
{
    const char* className;
    MakeForm make;
    const char* title;
    QSize size;
};

// The position of a row is its form number in the widget and spin box tables and in the forms[...]
// lookups below, so a new form belongs at the end. The rows hold factories instead of widgets,
// since the table is filled before main() and widgets need a running QApplication. Leading blanks
// in the titles are part of the expected text.
const FormCase kForms[] = {
    {"PixelResolutionFromFOVDlgBase", maker<PixelResolutionFromFOVDlgBase>(), "Compute Inplane Resolution from FOV",
     {245, 159}},
    {"MotionCorrectionOptionsDlgBase", maker<MotionCorrectionOptionsDlgBase>(), " 3D Motion Correction Options",
     {579, 298}},
    {"SliceScanOrderDlgBase", maker<SliceScanOrderDlgBase>(), " Slice Scanning Order", {514, 252}},
    {"TransformAMRImagesDlgBase", maker<TransformAMRImagesDlgBase>(), "  Resize AMR Images", {434, 176}},
    {"VTCPreprocessingDlgBase", maker<VTCPreprocessingDlgBase>(), " VTC Data Preprocessing", {786, 262}},
};

TEST(PreprocessingOptionForms, NameModalityAndFlagsComeFromTheConstructor)
{
    for (const FormCase& f : kForms) {
        // A null name and an empty one are both replaced by the class name; a real name is taken
        // as it is.
        auto unnamed = f.make(nullptr, false, Qt::WindowFlags());
        EXPECT_EQ(unnamed->objectName(), QLatin1String(f.className));
        EXPECT_FALSE(unnamed->isModal());
        auto empty = f.make("", false, Qt::WindowFlags());
        EXPECT_EQ(empty->objectName(), QLatin1String(f.className));
        // Tool is not set by default, so finding the flag afterwards shows that the constructor
        // passed it on.
        auto named = f.make("SomeDlg", true, Qt::Tool);
        EXPECT_EQ(named->objectName(), QStringLiteral("SomeDlg"));
        EXPECT_TRUE(named->isModal());
        EXPECT_TRUE(named->windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(named->windowTitle(), QLatin1String(f.title));
        // The size is the one set by the form itself, as the dialog is never shown and no layout
        // pass on screen can change it.
        EXPECT_EQ(named->size(), f.size) << f.className;
    }
}

TEST(PreprocessingOptionForms, LanguageChangeRestoresEveryText)
{
    for (const FormCase& f : kForms) {
        auto form = f.make(nullptr, false, Qt::WindowFlags());
        // Keyed by the widget itself, not by its name, so that unnamed widgets or repeated names
        // cannot overwrite one another's text.
        QMap<QObject*, QString> before;
        for (auto* b : form->findChildren<QAbstractButton*>())
            before[b] = b->text();
        for (auto* l : form->findChildren<QLabel*>())
            before[l] = l->text();
        for (auto* g : form->findChildren<QGroupBox*>())
            before[g] = g->title();
        // An empty map would let the comparison loop below pass without checking anything.
        ASSERT_FALSE(before.isEmpty());
        // Each text is replaced by a dummy first, so one that languageChange() forgets still reads
        // "x" and fails the comparison.
        form->setWindowTitle(QStringLiteral("x"));
        for (auto* b : form->findChildren<QAbstractButton*>())
            b->setText(QStringLiteral("x"));
        for (auto* l : form->findChildren<QLabel*>())
            l->setText(QStringLiteral("x"));
        for (auto* g : form->findChildren<QGroupBox*>())
            g->setTitle(QStringLiteral("x"));
        // Called by name through the meta-object system, which works for slots and invokable
        // methods. If the name were not found, the dummy texts would stay and the checks below
        // would fail.
        QMetaObject::invokeMethod(form.get(), "languageChange");   // a slot, as scripts reach it
        EXPECT_EQ(form->windowTitle(), QLatin1String(f.title));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QString now;
            // The map holds just buttons, labels and group boxes, which is why the last branch can
            // cast to QGroupBox without testing the result.
            if (auto* b = qobject_cast<QAbstractButton*>(it.key()))
                now = b->text();
            else if (auto* l = qobject_cast<QLabel*>(it.key()))
                now = l->text();
            else
                now = qobject_cast<QGroupBox*>(it.key())->title();
            EXPECT_EQ(now, it.value()) << f.className << " " << it.key()->objectName().toStdString();
        }
    }
}

// One expected widget. An empty text demands an empty widget, while a null pointer skips the
// comparison, as needed for a list or a plain line that has no text of its own.
struct WidgetCase
{
    int form;   // index into kForms
    const char* name;
    const char* className;
    const char* text;   // text or title; nullptr: not checked
};

// Grouped by form number. Names such as OkBtn or GroupBox_IDC_STATIC are looked up within their
// own form, so the same name may occur in several forms.
const WidgetCase kWidgets[] = {
    {0, "GroupBox_IDC_STATIC", "QGroupBox", "Inplane resolution"},
    {0, "FOVColumnLbl", "QLabel", "FOV"},
    {0, "MatrixSizeColumnLbl", "QLabel", "Matrix size"},
    {0, "PixelSizeColumnLbl", "QLabel", "Pixel size"},
    {0, "XRowLbl", "QLabel", "X:"},
    {0, "YRowLbl", "QLabel", "Y:"},
    {0, "m_MatrixSizeX", "QLineEdit", ""},
    {0, "m_PixelSizeY", "QLineEdit", ""},
    {0, "OkBtn", "QPushButton", "OK"},
    {0, "CancelBtn", "QPushButton", "Cancel"},
    {1, "RefVolumeGrpBx", "QGroupBox", "Reference volume, intra-session alignment"},
    {1, "ReferenceVolumeLbl", "QLabel", "Reference volume:"},
    {1, "m_TargetFMRForIntraSessionAlignment", "QCheckBox", "Use other FMR for intra-session alignment"},
    {1, "m_IntraSessionTargetFMR", "QLineEdit", ""},
    {1, "BrowseTargetFMRBtn", "QPushButton", "..."},
    {1, "T1SaturatedFirstVolCorrectionGrpBx", "QGroupBox", "Alignment of T1 saturated first volume for FMR-VMR coreg"},
    {1, "AlignT1SaturatedFMROp", "QCheckBox", "Align T1 saturated first volume FMR"},
    {1, "T1FMRLbl", "QLabel", "FMR file:"},
    {1, "T1SourceFMR", "QLineEdit", ""},
    {1, "BrowseT1SourceFMRBtn", "QPushButton", ",,,"},
    {1, "MakeRefAMRFromAlignedT1FMROp", "QCheckBox", "Create reference AMR from aligned T1 FMR"},
    {1, "GeneralOptionsGrpBx", "QGroupBox", "General options"},
    {1, "m_Force2DMotionCorrection", "QCheckBox", "Force 2D motion correction"},
    {1, "SkipVoxelsThresholdLbl", "QLabel", "Skip voxels with intensity lower than:"},
    {1, "m_SkipVoxelsThreshold", "QLineEdit", ""},
    {1, "ParameterEstimationGrpBx", "QGroupBox", "Parameter estimation for a volume"},
    {1, "MaxNrOfIterationsLbl", "QLabel", "Maximum number of iterations:"},
    {1, "m_MaxNrOfIterations", "QLineEdit", ""},
    {1, "m_StartWithParamsFromLastVolumeFit", "QCheckBox", "Start with params from last volume"},
    {1, "line15", "QFrame", nullptr},
    {2, "m_SliceOrderList", "QListWidget", nullptr},
    {2, "SliceScanningOrderGrpBx", "QGroupBox", "Specify slice scanning order"},
    {2, "m_AscendingSliceSampling", "QCheckBox", "Ascending"},
    {2, "m_InterleavedSliceSampling", "QCheckBox", "Interleaved"},
    {2, "m_DescendingSliceSampling", "QCheckBox", "Descending"},
    {2, "m_InterleavedSliceSampling2", "QCheckBox", "Interleaved 2"},
    {3, "ResizeGrpBx", "QGroupBox", "Resize"},
    {3, "OldWidthLbl", "QLabel", "Old width:"},
    {3, "Label_IDC_STATIC1", "QLabel", "Old height:"},
    {3, "NewWidthLbl", "QLabel", "New width:"},
    {3, "NewHeightLbl", "QLabel", "New height:"},
    {3, "CleanInvertBgndGrpBx", "QGroupBox", "Invert images/background"},
    {3, "m_InvertIntensities", "QCheckBox", "Invert intensities"},
    {3, "m_InvertBackground", "QCheckBox", "Invert background"},
    {3, "IntensityThreshLbl", "QLabel", "Intensity threshold:"},
    {3, "m_BgndIntensityThreshold", "QLineEdit", ""},
    {3, "InterpolationGrpBx", "QGroupBox", "Spatial interpolation"},
    {3, "m_BilinearInterpolation", "QCheckBox", "Bilinear"},
    {4, "PreprocessingOptionsGrpBx", "QGroupBox", "Preprocessing options"},
    {4, "m_PerformSpatialFiltering", "QCheckBox", "Spatial smoothing"},
    {4, "m_PerformTemporalFiltering", "QCheckBox", "Temporal filtering"},
    {4, "TimeResolutionGrpBx", "QGroupBox", "Temporal resolution"},
    {4, "TRLbl", "QLabel", "TR:"},
    {4, "TRMsLbl", "QLabel", "ms"},
    {4, "ResolutionGrpBx", "QGroupBox", "Spatial resolution [VMR voxels]"},
    {4, "VoxelSizeLbl", "QLabel", "Voxel size:"},
    {4, "m_VoxelResolution", "QLineEdit", "3x3x3"},
    {4, "OutputFileOptionsGrpBx", "QGroupBox", "Output file options"},
    {4, "NewVTCFileLbl", "QLabel", "New VTC file:"},
    {4, "m_NewVTCFileName", "QLineEdit", ""},
    {4, "m_OverwriteVTC", "QCheckBox", "Overwrite"},
    {4, "SpatialSmoothingParamsGrpBx", "QGroupBox", "Spatial smoothing"},
    {4, "SpatialSmoothingFWHMLbl", "QLabel", "Gaussian filter:"},
    {4, "FWHMSpatialGaussLbl", "QLabel", "FWHM:"},
    {4, "m_SpatialSmoothingFWHMValue", "QLineEdit", ""},
    {4, "m_SpatialGaussInMm", "QCheckBox", "[mm]"},
    {4, "m_SpatialGaussInVoxel", "QCheckBox", "[Voxel]"},
    {4, "m_SpatialSmoothingInSpaceDomain", "QCheckBox", "Space domain"},
    {4, "m_SpatialSmoothingInFrequencyDomain", "QCheckBox", "Frequency domain"},
    {4, "TemporalSmoothingParamsGrpBx", "QGroupBox", "Temporal filtering"},
    {4, "m_LinearTrendRemoval", "QCheckBox", "Linear trend removal"},
    {4, "m_TemporalHighPassFilterInCyclesInTimeCourse", "QCheckBox", "cycles in time course"},
    {4, "m_TemporalHighPassFilter", "QCheckBox", "High pass filter:"},
    {4, "m_TemporalHighPassFilterValue", "QLineEdit", ""},
    {4, "m_TemporalHighPassFilterInHz", "QCheckBox", "Hz"},
    {4, "m_TemporalHighPassFilterInCyclesPerPoint", "QCheckBox", "cycles/point"},
    {4, "m_TemporalGaussianSmoothing", "QCheckBox", "Gaussian - FWHM:"},
    {4, "m_TemporalSmoothingFWHMValue", "QLineEdit", ""},
    {4, "m_TemporalSmoothingFWHMInSeconds", "QCheckBox", "secs"},
    {4, "m_TemporalSmoothingFWHMInDataPoints", "QCheckBox", "data points"},
    {4, "CancelBtn", "QPushButton", "Cancel"},
    {4, "GoBtn", "QPushButton", "GO"},
};

TEST(PreprocessingOptionForms, WidgetsCarryTheirNamesKindsAndTexts)
{
    // Built once and shared by all rows. The order of kForms is kept, so the form number of a row
    // can be used as the index.
    std::vector<std::unique_ptr<QDialog>> forms;
    for (const FormCase& f : kForms)
        forms.push_back(f.make(nullptr, false, Qt::WindowFlags()));
    for (const WidgetCase& w : kWidgets) {
        QWidget* widget = forms[w.form]->findChild<QWidget*>(QLatin1String(w.name));
        // Fatal, because the lines that follow use the widget.
        ASSERT_NE(widget, nullptr) << w.name;
        // inherits() also accepts a subclass of the named class.
        EXPECT_TRUE(widget->inherits(w.className)) << w.name;
        if (!w.text)
            continue;
        // Stays empty for a widget that is none of the four kinds below, so giving such a row a
        // real text makes it fail instead of passing unnoticed.
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(widget))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(widget))
            text = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            text = e->text();
        EXPECT_EQ(text, QLatin1String(w.text)) << w.name;
        if (auto* c = qobject_cast<QCheckBox*>(widget)) {
            EXPECT_FALSE(c->isChecked()) << w.name;   // the dialogs set the starting state
        }
    }
}

// Covers the bare forms, before a dialog class adapts them. The field of view, for instance, has
// the range 0 to 99 here, while the finished dialog limits it to 8 to 1024.
TEST(PreprocessingOptionForms, RangesDefaultsAndStatesOfTheForms)
{
    struct SpinCase
    {
        int form;
        const char* name;
        int min, max, step, value;
    } spins[] = {
        {0, "m_FOVX", 0, 99, 1, 0},        {0, "m_FOVY", 0, 99, 1, 0},
        {1, "m_ReferenceVolume", 1, 99, 1, 1},
        {3, "m_OldWidth", 2, 32000, 32, 2}, {3, "m_OldHeight", 2, 32000, 32, 2},
        {3, "m_NewWidth", 2, 32000, 32, 2}, {3, "m_NewHeight", 2, 32000, 32, 2},
    };
    std::vector<std::unique_ptr<QDialog>> forms;
    for (const FormCase& f : kForms)
        forms.push_back(f.make(nullptr, false, Qt::WindowFlags()));
    for (const SpinCase& s : spins) {
        auto* spin = forms[s.form]->findChild<QSpinBox*>(QLatin1String(s.name));
        ASSERT_NE(spin, nullptr) << s.name;
        EXPECT_EQ(spin->minimum(), s.min) << s.name;
        EXPECT_EQ(spin->maximum(), s.max) << s.name;
        EXPECT_EQ(spin->singleStep(), s.step) << s.name;
        EXPECT_EQ(spin->value(), s.value) << s.name;
    }
    auto* steps = forms[3]->findChild<QSpinBox*>("m_NewWidth");
    steps->setValue(256);
    // A step adds 32 to the current value: 256 + 32 = 288.
    steps->stepUp();
    EXPECT_EQ(steps->value(), 288);
    // Too large a value is cut to the maximum, not ignored, so 288 does not remain.
    steps->setValue(40000);
    EXPECT_EQ(steps->value(), 32000);

    // These fields show given or computed numbers; the user changes the field of view instead.
    for (const char* ro : {"m_MatrixSizeX", "m_MatrixSizeY", "m_PixelSizeX", "m_PixelSizeY"})
        EXPECT_TRUE(forms[0]->findChild<QLineEdit*>(ro)->isReadOnly()) << ro;
    // The two file names are filled in through the file dialogs and cannot be typed.
    EXPECT_TRUE(forms[1]->findChild<QLineEdit*>("m_IntraSessionTargetFMR")->isReadOnly());
    EXPECT_TRUE(forms[1]->findChild<QLineEdit*>("T1SourceFMR")->isReadOnly());
    // Disabled in the form, since a reference AMR needs an aligned T1 project first.
    EXPECT_FALSE(forms[1]->findChild<QCheckBox*>("MakeRefAMRFromAlignedT1FMROp")->isEnabled());
    for (const char* ro : {"m_TR", "m_VoxelResolution"})
        EXPECT_TRUE(forms[4]->findChild<QLineEdit*>(ro)->isReadOnly()) << ro;
    EXPECT_FALSE(forms[4]->findChild<QLineEdit*>("m_NewVTCFileName")->isReadOnly());
    // The default button is the one Enter presses. The last form has no OkBtn and uses GoBtn for
    // this.
    for (int f : {0, 1, 2, 3})
        EXPECT_TRUE(forms[f]->findChild<QPushButton*>("OkBtn")->isDefault()) << f;
    EXPECT_TRUE(forms[4]->findChild<QPushButton*>("GoBtn")->isDefault());
    for (int f : {1, 2, 4})
        EXPECT_TRUE(forms[f]->isSizeGripEnabled()) << f;

    auto* list = forms[2]->findChild<QListWidget*>("m_SliceOrderList");
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The form has no slices to show yet; the items are added by the dialog that uses it.
    EXPECT_EQ(list->count(), 0);

    // The interpolation box groups its check box without making it a radio button.
    auto* bilinear = forms[3]->findChild<QCheckBox*>("m_BilinearInterpolation");
    // Being in a group could make the box exclusive, and an exclusive group does not let a click
    // uncheck its checked button. The second click below shows that this box can still be switched
    // off.
    ASSERT_NE(bilinear->group(), nullptr);
    EXPECT_EQ(bilinear->parentWidget()->objectName(), QStringLiteral("InterpolationGrpBx"));
    bilinear->click();
    EXPECT_TRUE(bilinear->isChecked());
    bilinear->click();
    EXPECT_FALSE(bilinear->isChecked());
}

// The named widgets in the order the Tab key visits them.
QStringList tabOrder(QWidget* form, const QStringList& names)
{
    QStringList seen;
    // The walk starts at the first listed name. If that widget is missing, the pointer is null and
    // the result is an empty list, which fails the comparison.
    QWidget* w = form->findChild<QWidget*>(names.first());
    // The focus chain is a ring without an end, so the walk stops once as many names are found as
    // were asked for, or after 500 steps when one is missing.
    for (int guard = 0; w && guard < 500 && seen.size() < names.size(); ++guard, w = w->nextInFocusChain()) {
        // Skips widgets that are not listed, such as labels and group boxes, which are in the
        // chain too, and takes a name once even if the walk comes round again.
        if (names.contains(w->objectName()) && !seen.contains(w->objectName()))
            seen << w->objectName();
    }
    // Shorter than the list passed in when a name was not met, so comparing the two lists finds
    // missing widgets as well as a wrong order.
    return seen;
}

TEST(PreprocessingOptionForms, FocusMovesInTheListedOrder)
{
    const QStringList pixel{"m_FOVX", "m_FOVY", "m_MatrixSizeX", "m_MatrixSizeY",
                            "m_PixelSizeX", "m_PixelSizeY", "OkBtn", "CancelBtn"};
    const QStringList order{"m_AscendingSliceSampling", "m_InterleavedSliceSampling", "m_DescendingSliceSampling",
                            "m_InterleavedSliceSampling2", "m_SliceOrderList", "OkBtn", "CancelBtn"};
    // The buttons are left out here, so their place in the order of this form is not checked.
    const QStringList resize{"m_OldWidth", "m_OldHeight", "m_NewWidth", "m_NewHeight", "m_InvertIntensities",
                             "m_InvertBackground", "m_BgndIntensityThreshold", "m_BilinearInterpolation"};
    // Built without arguments, which also covers the defaults for parent, name, modality and
    // flags. The chain exists from construction on, so the forms need not be shown.
    PixelResolutionFromFOVDlgBase a;
    SliceScanOrderDlgBase b;
    TransformAMRImagesDlgBase c;
    EXPECT_EQ(tabOrder(&a, pixel), pixel);
    EXPECT_EQ(tabOrder(&b, order), order);
    EXPECT_EQ(tabOrder(&c, resize), resize);
}

}  // namespace
