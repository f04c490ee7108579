/*
 * Turns the state of the form into calls that rewrite the project's data files. The select slots
 * keep paired radio buttons in step, and the action slots read those buttons and fields at the
 * moment of the click, then pass the document to one function in actions under a busy cursor.
 * bind() has to come first, since without a document the action slots return at once.
 */
#include "preprocessing/dialogs/fmr_properties_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"

#include <QKeySequence>

namespace {

// The busy cursor while the document rewrites its files.
struct BusyCursor {
    // Tied to a scope, so the cursor is restored on each way out of it, an exception included.
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
    // A copy would call hideBusyCursor() a second time for a single showBusyCursor().
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The new button is ticked first because Qt ignores setChecked(false) on the checked button of an
// exclusive group. Unticking the other one explicitly also covers a pair that does not share a
// group.
void choose(QAbstractButton* on, QAbstractButton* off)
{
    on->setChecked(true);
    off->setChecked(false);
}

}  // namespace

// The functions capture nothing and receive the document with each call, so the set does not
// depend on bind() and a single entry can be replaced on its own.
FMRProjectFileActions documentFMRProjectFileActions()
{
    FMRProjectFileActions a;
    a.changeSTCPrefix = [](CerebrixZnDoc& d, const QString& p) { return d.changeSTCPrefix(p); };
    a.reverseSliceOrder = [](CerebrixZnDoc& d) { return d.reverseFMRSliceOrder(); };
    a.uninterleaveSliceOrder = [](CerebrixZnDoc& d) { return d.uninterleaveFMRSliceOrder(); };
    a.flipSlices = [](CerebrixZnDoc& d, bool h) { return d.flipSTCSlices(h); };
    a.rotateSlices = [](CerebrixZnDoc& d, int deg) { return d.rotateSTCSlices(deg); };
    a.shiftSlices = [](CerebrixZnDoc& d, int n, bool h, bool cyclic) { return d.shiftSTCSlices(n, h, cyclic); };
    return a;
}

FMRPropertiesOptionsDlg::FMRPropertiesOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    CloseBtn->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    using D = FMRPropertiesOptionsDlg;
    connect(UnInterleaveOp, &QRadioButton::clicked, this, &D::selectUnInterleaveSliceOrderOption);
    connect(ReverseSliceOrderOp, &QRadioButton::clicked, this, &D::selectReverseSliceOrderOption);
    connect(FlipHorizontallyOp, &QRadioButton::clicked, this, &D::selectFlipHorizontallyOption);
    connect(FlipVerticallyOp, &QRadioButton::clicked, this, &D::selectFlipVerticallyOption);
    connect(ShiftXOp, &QRadioButton::clicked, this, &D::selectShiftHorizontallyOption);
    connect(ShiftYOp, &QRadioButton::clicked, this, &D::selectShiftVerticallyOption);
    connect(ChangeSTCPrefixBtn, &QPushButton::clicked, this, &D::changeSTCPrefix);
    connect(ModifySliceOrderBtn, &QPushButton::clicked, this, &D::editSliceOrder);
    connect(FlipBtn, &QPushButton::clicked, this, &D::flipSlices);
    connect(RotateBtn, &QPushButton::clicked, this, &D::rotateSlices);
    connect(ShiftBtn, &QPushButton::clicked, this, &D::shiftSlices);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Binding null leaves the fields as they are and makes the action slots do nothing.
void FMRPropertiesOptionsDlg::bind(CerebrixZnDoc* document)
{
    doc = document;
    if (!doc)
        return;
    STCStorageFormatEd->setText(QString::number(doc->DataStorageFormat));
    NewSTCPrefixEd->setText(doc->Prefix);
}

void FMRPropertiesOptionsDlg::selectUnInterleaveSliceOrderOption()
{
    choose(UnInterleaveOp, ReverseSliceOrderOp);
}

void FMRPropertiesOptionsDlg::selectReverseSliceOrderOption()
{
    choose(ReverseSliceOrderOp, UnInterleaveOp);
}

void FMRPropertiesOptionsDlg::selectNewSTCPrefixOption()
{
    // Radio buttons of one parent are exclusive: lift that to untick both.
    UnInterleaveOp->setAutoExclusive(false);
    ReverseSliceOrderOp->setAutoExclusive(false);
    UnInterleaveOp->setChecked(false);
    ReverseSliceOrderOp->setChecked(false);
    // Switched back on after both are unticked, so that the next click is exclusive again. Any
    // earlier, the checked button would refuse to be unticked.
    UnInterleaveOp->setAutoExclusive(true);
    ReverseSliceOrderOp->setAutoExclusive(true);
}

void FMRPropertiesOptionsDlg::selectFlipHorizontallyOption()
{
    choose(FlipHorizontallyOp, FlipVerticallyOp);
}

void FMRPropertiesOptionsDlg::selectFlipVerticallyOption()
{
    choose(FlipVerticallyOp, FlipHorizontallyOp);
}

void FMRPropertiesOptionsDlg::selectShiftHorizontallyOption()
{
    choose(ShiftXOp, ShiftYOp);
}

void FMRPropertiesOptionsDlg::selectShiftVerticallyOption()
{
    choose(ShiftYOp, ShiftXOp);
}

void FMRPropertiesOptionsDlg::changeSTCPrefix()
{
    const QString prefix = NewSTCPrefixEd->text();
    if (!doc || prefix.isEmpty())
        return;
    if (prefix == doc->Prefix)
        return;   // each data file would be its own target: nothing to rename
    {
        // The inner block ends before reject(), so the normal cursor is back by the time the
        // dialog closes.
        const BusyCursor busy;
        actions.changeSTCPrefix(*doc, prefix);
    }
    reject();
}

void FMRPropertiesOptionsDlg::editSliceOrder()
{
    if (!doc)
        return;
    {
        const BusyCursor busy;
        // Neither button may be ticked, as after selectNewSTCPrefixOption(). No file is touched
        // then, but the dialog still closes.
        if (ReverseSliceOrderOp->isChecked())
            actions.reverseSliceOrder(*doc);
        else if (UnInterleaveOp->isChecked())
            actions.uninterleaveSliceOrder(*doc);
    }
    reject();
}

void FMRPropertiesOptionsDlg::flipSlices()
{
    if (!doc)
        return;
    {
        const BusyCursor busy;
        // One flag carries the direction: whenever the horizontal button is not ticked, the flip
        // is vertical.
        actions.flipSlices(*doc, FlipHorizontallyOp->isChecked());
    }
    reject();
}

void FMRPropertiesOptionsDlg::rotateSlices()
{
    if (!doc)
        return;
    {
        const BusyCursor busy;
        // The entries must be bare numbers: "90" gives 90, while toInt() turns text such as "90
        // deg" into 0.
        actions.rotateSlices(*doc, AngleCmBx->currentText().toInt());
    }
    reject();
}

void FMRPropertiesOptionsDlg::shiftSlices()
{
    if (!doc)
        return;
    // No inner block is needed, as the dialog stays open for another shift. A count of 2 clicked
    // twice sends two separate shifts of 2.
    const BusyCursor busy;
    actions.shiftSlices(*doc, NrOfShiftPixelsSpinBox->value(), ShiftXOp->isChecked(), CyclicShiftModeOp->isChecked());
}
