#pragma once
// The corresponding-points window: the pairs of the document's table in two
// tables (source points of the upper row, target points of the lower row),
// stepping through them, showing them as cross points, adding rows, clearing
// and reading and writing the list as a CPS file. The volume tools keep one
// modeless instance; the coregistration dialog runs its own modally.
//
//   auto* dlg = openCorrespondingPointsDlg(mainWindow, holder, doc);   // create or show
//   dlg->setSourcePoint();   // the slice view's "Set Point For Coregistration..."

#include "foundation/3dmath/c3d_matrix.h"
#include "ui_corresponding_points_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class CorrespondingPointsDlg : public QDialog, public Ui::CorrespondingPointsDlg
{
    Q_OBJECT

public:
    explicit CorrespondingPointsDlg(QWidget* parent = nullptr);
    ~CorrespondingPointsDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    // The colour swatch of the current pair on the colour button.
    void showCurrentPairColor();

public slots:
    void setSourcePoint();
    void setTargetPoint();
    void showSourcePoint();
    void showTargetPoint();
    void showPointPair();
    void changedCurrentPoint();
    void addRow();
    void clearTables();
    void loadPoints();
    void savePoints();
    void updateTables();
    void destroy();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setPoint(bool target);
    int rows() const;
    void selectCurrentRow();
    void setSpinRange();
    void redraw();
    // Asks whether the source volume is to be rebuilt in the file's orientation.
    void offerFileOrientation(int method, const C3dMatrix& matrix);

    QPointer<CerebrixZnDoc> m_doc;   // the document may close while the window is kept
    bool m_ended = false;            // corresponding-points mode ended since the window was shown
};

// Colour in which the document's slice view draws pair i (grey without a view).
QColor pointPairColor(const CerebrixZnDoc* doc, int i);
// Moves the window just right of the document's window, bottoms level, within the screen.
void placeBesideDocumentWindow(QWidget* dlg, const CerebrixZnDoc* doc);

// The volume tools' corresponding-points command: creates the one window
// (parent the main window) in holder on first use, else shows it again.
CorrespondingPointsDlg* openCorrespondingPointsDlg(QWidget* mainWindow, QPointer<CorrespondingPointsDlg>& holder,
                                                   CerebrixZnDoc& doc);
