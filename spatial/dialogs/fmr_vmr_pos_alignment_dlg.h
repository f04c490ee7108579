#pragma once
// The scanner positions of a functional project and an anatomical volume of
// one session: the slab centre and the row and column directions of each,
// and the scanner's coordinate system. The user edits the numbers or loads
// them from position files; the readers fill only the fields, so nothing
// reaches the document before OK, and then once (runPositionInfoDlg).
//
//   if (runPositionInfoDlg(toolsWindow, doc)) ...   // headers corrected

#include "ui_fmr_vmr_pos_alignment_dlg.h"

#include <QDialog>

#include <array>

class CerebrixZnDoc;
class QLineEdit;
struct PositionBlock;

class FMRVMRPosAlignmentDlg : public QDialog, public Ui::FMRVMRPosAlignmentDlg
{
    Q_OBJECT

public:
    explicit FMRVMRPosAlignmentDlg(QWidget* parent);
    ~FMRVMRPosAlignmentDlg() override;

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
    CerebrixZnDoc* document() const { return m_doc; }

    // Read a position file into the FMR or VMR fields; false (with a
    // message, fields unchanged) when it cannot be opened or read.
    bool loadFMRPosData(const QString& fileName);
    bool loadVMRPosData(const QString& fileName);

    // Fields of one group: slab centre, row and column directions.
    void showPosition(bool fmr, const PositionBlock& p);
    // The numbers typed into a group; false when one is not a number.
    bool enteredCentre(bool fmr, std::array<float, 3>& centre) const;
    bool enteredDirections(bool fmr, std::array<float, 3>& row, std::array<float, 3>& col) const;

    void accept() override;

public slots:
    void slotLoadFMRPosData();
    void slotLoadVMRPosData();

private:
    bool loadPosData(bool fmr, const QString& fileName);
    std::array<QLineEdit*, 3> centreEdits(bool fmr) const;
    std::array<QLineEdit*, 3> rowEdits(bool fmr) const;
    std::array<QLineEdit*, 3> colEdits(bool fmr) const;

    CerebrixZnDoc* m_doc = nullptr;
};

// The volume tools' position dialog over the document's FMR and VMR position
// headers and coordinate system. On OK each slab moves by entered - old
// centre (when above 0.000001) and takes the entered directions; Cancel
// changes nothing. True when accepted.
bool runPositionInfoDlg(QWidget* parent, CerebrixZnDoc& doc);
