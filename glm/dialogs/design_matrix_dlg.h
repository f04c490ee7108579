#pragma once
// The design matrix of a document as a table of grey levels or numbers, with
// zoom, column stretch and a matrix plot. Changes nothing in the document.
//
//   DesignMatrixDlg dlg(parent);
//   dlg.doc = doc;                        // rows glmNrOfTimePoints, columns NrOfPredictors
//   dlg.nrOfPredictorNames = names.size(); dlg.predictorNames = names;
//   dlg.initDlg(); if (runDialogOver(dlg, doc).holderGone) return;

#include <QDialog>
#include <QStringList>
#include <QPointer>

#include <memory>

class CerebrixZnDoc;
namespace Ui {
class DesignMatrixDlg;
}

class DesignMatrixDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DesignMatrixDlg(QWidget* parent = nullptr);
    ~DesignMatrixDlg() override;

    QPointer<CerebrixZnDoc> doc;   // none once the document went
    int nrOfPredictorNames = 0;
    QStringList predictorNames;
    bool firstZoom = true;
    bool headersShown = true;
    int defaultRowHeight = 0;
    int defaultColumnWidth = 0;
    int columnStretch = 5;

public slots:
    void initDlg();

protected slots:
    void useGraphicalDrawingMode();
    void useNumericalDrawingMode();
    void zoomOut();
    void zoomIn();
    void setHorizontalHeader();
    void adjustZoomedTable(int CurrentRowHeight);
    void newHorizontalStretchFactor();
    void plotDesignMatrix();

protected:
    void fillGridWithMultiGLMDesignMatrix();

private:
    int rows() const;
    int columns() const;
    // Height of the reference row (the second; the first for one row).
    int referenceRowHeight() const;
    void recordDefaultsOnce();

    std::unique_ptr<Ui::DesignMatrixDlg> ui;
};
