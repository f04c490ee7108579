/*
 * Lets the user check and correct the slab centre and the row and column directions of the FMR and
 * VMR, typed or loaded from POS files. runPositionInfoDlg fills the fields from the document's two
 * position blocks, and after OK reads them back through the same helpers. A bool picks the group
 * throughout, true for FMR and false for VMR, so both share one code path. accept() holds the
 * dialog open until all entries are numbers.
 */
#include "spatial/dialogs/fmr_vmr_pos_alignment_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/position_block.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/pos_file.h"
#include "spatial/coregistration_choices.h"
#include "foundation/dialog_watch.h"

#include <cmath>

namespace {

// Six significant digits without trailing zeros: 128.12345 is shown as 128.123 and 100.0 as 100.
QString shortest(float v)
{
    return QString::number(double(v), 'g', 6);
}

void showValues(const std::array<QLineEdit*, 3>& edits, const std::array<float, 3>& v)
{
    for (size_t i = 0; i < 3; ++i)
        edits[i]->setText(shortest(v[i]));
}

// Stops at the first bad entry, so v may be partly filled on failure: "1", "x", "3" sets v[0] to 1
// and returns false. Use v only after true.
bool readValues(const std::array<QLineEdit*, 3>& edits, std::array<float, 3>& v)
{
    for (size_t i = 0; i < 3; ++i) {
        bool ok = false;
        const float f = edits[i]->text().trimmed().toFloat(&ok);
        // toFloat also accepts "inf" and "nan", so a successful conversion alone is not enough.
        if (!ok || !std::isfinite(f))
            return false;
        v[i] = f;
    }
    return true;
}

}  // namespace

FMRVMRPosAlignmentDlg::FMRVMRPosAlignmentDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    adjustSize();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(LoadFMRPosBtn, &QPushButton::clicked, this, &FMRVMRPosAlignmentDlg::slotLoadFMRPosData);
    connect(LoadVMRPosBtn, &QPushButton::clicked, this, &FMRVMRPosAlignmentDlg::slotLoadVMRPosData);
}

FMRVMRPosAlignmentDlg::~FMRVMRPosAlignmentDlg() = default;

// The order X, Y, Z matters here and in the two methods below, as values are matched to fields by
// index.
std::array<QLineEdit*, 3> FMRVMRPosAlignmentDlg::centreEdits(bool fmr) const
{
    return fmr ? std::array{FMRTranslationX, FMRTranslationY, FMRTranslationZ}
               : std::array{VMRTranslationX, VMRTranslationY, VMRTranslationZ};
}

std::array<QLineEdit*, 3> FMRVMRPosAlignmentDlg::rowEdits(bool fmr) const
{
    return fmr ? std::array{FMRRowDirX, FMRRowDirY, FMRRowDirZ} : std::array{VMRRowDirX, VMRRowDirY, VMRRowDirZ};
}

std::array<QLineEdit*, 3> FMRVMRPosAlignmentDlg::colEdits(bool fmr) const
{
    return fmr ? std::array{FMRColDirX, FMRColDirY, FMRColDirZ} : std::array{VMRColDirX, VMRColDirY, VMRColDirZ};
}

void FMRVMRPosAlignmentDlg::showPosition(bool fmr, const PositionBlock& p)
{
    // The centre is computed from the block by slabCentre; the directions are shown as stored.
    showValues(centreEdits(fmr), slabCentre(p));
    showValues(rowEdits(fmr), {p.RowDirX, p.RowDirY, p.RowDirZ});
    showValues(colEdits(fmr), {p.ColDirX, p.ColDirY, p.ColDirZ});
}

bool FMRVMRPosAlignmentDlg::enteredCentre(bool fmr, std::array<float, 3>& centre) const
{
    return readValues(centreEdits(fmr), centre);
}

bool FMRVMRPosAlignmentDlg::enteredDirections(bool fmr, std::array<float, 3>& row, std::array<float, 3>& col) const
{
    return readValues(rowEdits(fmr), row) && readValues(colEdits(fmr), col);
}

void FMRVMRPosAlignmentDlg::accept()
{
    // Scratch values: the entries are only checked here, and runPositionInfoDlg reads them again
    // after the dialog closes.
    std::array<float, 3> a{}, b{}, c{};
    for (bool fmr : {true, false})
        if (!enteredCentre(fmr, a) || !enteredDirections(fmr, b, c)) {
            showWarningMessageBox(QStringLiteral("ERROR: Each position value must be a number."), this);
            return;
        }
    QDialog::accept();
}

bool FMRVMRPosAlignmentDlg::loadPosData(bool fmr, const QString& fileName)
{
    // The file goes into a local record first, so a failed read returns before any field is
    // touched.
    PosFileRecord pos;
    QString why;
    if (!readPosFile(fileName, pos, why)) {
        showWarningMessageBox(why, this);
        return false;
    }
    showValues(centreEdits(fmr), pos.centre());
    showValues(rowEdits(fmr), pos.rowDir);
    showValues(colEdits(fmr), pos.colDir);
    // Just an FMR file can switch the coordinate system. A VMR file, or a value other than 1 or 2,
    // leaves the buttons alone.
    if (fmr && pos.coordinateSystem == 1)
        m_DicomStandardCoordSystem->setChecked(true);
    else if (fmr && pos.coordinateSystem == 2)
        m_OldSiemensCoordSystem->setChecked(true);
    return true;
}

bool FMRVMRPosAlignmentDlg::loadFMRPosData(const QString& fileName)
{
    return loadPosData(true, fileName);
}

bool FMRVMRPosAlignmentDlg::loadVMRPosData(const QString& fileName)
{
    return loadPosData(false, fileName);
}

void FMRVMRPosAlignmentDlg::slotLoadFMRPosData()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open POS File"), getCurrentDir(),
                                            QStringLiteral("Position parameter files (*.pos)"));
    if (!name.isEmpty())
        (void)loadFMRPosData(name);
}

void FMRVMRPosAlignmentDlg::slotLoadVMRPosData()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open POS File"), getCurrentDir(),
                                            QStringLiteral("Position parameter files (*.pos)"));
    if (!name.isEmpty())
        (void)loadVMRPosData(name);
}

bool runPositionInfoDlg(QWidget* parent, CerebrixZnDoc& doc)
{
    FMRVMRPosAlignmentDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("FMRVMRPosAlignmentDlg"));
    dlg.setModal(true);
    dlg.setDocument(&doc);
    dlg.showPosition(true, doc.FunctionalPosition);
    dlg.showPosition(false, doc.AnatomicalPosition);
    if (doc.coordinateSystem == 1)
        dlg.m_DicomStandardCoordSystem->setChecked(true);
    else if (doc.coordinateSystem == 2)
        dlg.m_OldSiemensCoordSystem->setChecked(true);
    if (!runDialogOver(dlg, &doc).accepted())
        return false;
    // 0 is stored when neither button is checked, which is also how a document value other than 1
    // or 2 comes back if the user picks none.
    doc.coordinateSystem = dlg.m_DicomStandardCoordSystem->isChecked() ? 1
                           : dlg.m_OldSiemensCoordSystem->isChecked()  ? 2
                                                                       : 0;
    for (bool fmr : {true, false}) {
        PositionBlock& p = fmr ? doc.FunctionalPosition : doc.AnatomicalPosition;
        std::array<float, 3> centre{}, row{}, col{};
        if (!dlg.enteredCentre(fmr, centre) || !dlg.enteredDirections(fmr, row, col))
            continue;   // refused by accept()
        // The slab is moved rather than its centre stored: an old centre of (0, 10, 0) and an
        // entry of (0, 12, 0) shift it by 2 in Y.
        shiftSlabTo(p, centre);
        p.RowDirX = row[0], p.RowDirY = row[1], p.RowDirZ = row[2];
        p.ColDirX = col[0], p.ColDirY = col[1], p.ColDirZ = col[2];
    }
    return true;
}
