/*
 * Connects the layout controls to slots that write a setting into the document and then refresh
 * what depends on it. Display flags need a repaint, rows, columns and the first slice go through
 * the view's document-changed update, and the zoom level only resizes the window. setDocument has
 * to come before setDocValues, because without a document the filling and the slots return at
 * once. The document is held by a plain pointer, so it must stay alive while the dialog can use
 * it.
 */
#include "views/slice/layout_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "document/cerebrix_zn_doc.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/layout_rules.h"

#include <QSignalBlocker>

LayoutDlg::LayoutDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LayoutDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Check boxes use clicked, which setChecked() does not emit, so filling them writes nothing
    // back. The spin boxes' valueChanged is also emitted by setValue(), which is why they are
    // filled silently.
    connect(ShowBordersChkBx, &QCheckBox::clicked, this, &LayoutDlg::showBorders);
    connect(ShowSliceNumbersChkBx, &QCheckBox::clicked, this, &LayoutDlg::showSliceNumbers);
    connect(ShowThresholdInfoChkBx, &QCheckBox::clicked, this, &LayoutDlg::showThresholdInfo);
    connect(ZoomedSingleSliceChkBx, &QCheckBox::clicked, this, &LayoutDlg::showZoomedSingleSlice);
    connect(ZoomLevelSpinBox, &QSpinBox::valueChanged, this, &LayoutDlg::changeZoomLevel);
    connect(RowsSpinBox, &QSpinBox::valueChanged, this, &LayoutDlg::changeNumberOfRows);
    connect(ColumnsSpinBox, &QSpinBox::valueChanged, this, &LayoutDlg::changeNumberOfColumns);
    connect(FirstSliceSpinBox, &QSpinBox::valueChanged, this, &LayoutDlg::changeFirstDisplaySlice);
}

void LayoutDlg::setDocValues(bool zoomDisabled)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    const QString ext = d.TypeExtension.toLower();
    ShowThresholdInfoChkBx->setChecked(d.showStatisticsThreshold);
    ShowBordersChkBx->setChecked(d.showBordersBetweenSlices);
    ShowSliceNumbersChkBx->setChecked(d.showSliceNumbers);
    setValueSilently(ZoomLevelSpinBox, d.LayoutZoomLevel);
    const bool zoomed = d.EnlargedSlice >= 0;
    ZoomedSingleSliceChkBx->setChecked(zoomed);
    // While one slice is enlarged the live layout is 1 x 1, so the boxes show the mosaic kept
    // aside, for example 4 rows and 5 columns.
    setValueSilently(RowsSpinBox, zoomed ? d.SavedLayoutNRows : d.LayoutNRows);
    setValueSilently(ColumnsSpinBox, zoomed ? d.SavedLayoutNColumns : d.LayoutNColumns);
    RowsSpinBox->setEnabled(!zoomed);
    ColumnsSpinBox->setEnabled(!zoomed);
    if (isDocumentKind(ext, DocumentKind::VMR)) {
        LayoutGrpBx->setEnabled(false);
        LayoutGrpBx->hide();
        adjustSize();
        // Only the box changes; the document keeps its showSliceNumbers flag.
        ShowSliceNumbersChkBx->setChecked(false);
        ShowSliceNumbersChkBx->setEnabled(false);
    }
    if (isDocumentKind(ext, DocumentKind::AMR)) {
        ShowThresholdInfoChkBx->setChecked(false);
        ShowThresholdInfoChkBx->setEnabled(false);
    }
    if (isDocumentKind(ext, DocumentKind::FMR) || isDocumentKind(ext, DocumentKind::DMR) || isDocumentKind(ext, DocumentKind::AMR)) {
        // The blocker covers both calls, since lowering the maximum can change the value too. The
        // box counts from 1 and the document from 0: firstDisplaySlice 4 shows as 5.
        const QSignalBlocker block(FirstSliceSpinBox);
        FirstSliceSpinBox->setMaximum(std::max(isDocumentKind(ext, DocumentKind::AMR) ? d.NrOfImages : d.NrOfSlices, 1));
        FirstSliceSpinBox->setValue(d.firstDisplaySlice + 1);
    }
    ZoomLevelSpinBox->setEnabled(!zoomDisabled);
}

void LayoutDlg::rebuildView()
{
    // qobject_cast gives null when the document has no view or one of another class, and then
    // nothing happens.
    if (m_doc)
        if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->View.data()))
            view->slotDocumentChangedUpdate();
}

void LayoutDlg::repaintView()
{
    if (m_doc)
        if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->View.data()))
            view->update();
}

void LayoutDlg::resizeWindow()
{
    if (pCXZNMainWnd)
        pCXZNMainWnd->adjustWindowSize(false);
}

void LayoutDlg::showBorders()
{
    if (!m_doc)
        return;
    m_doc->showBordersBetweenSlices = ShowBordersChkBx->isChecked();
    if (pCXZNMainWnd)
        pCXZNMainWnd->slotUpdateToolBoxState();
    repaintView();
}

void LayoutDlg::showSliceNumbers()
{
    if (!m_doc)
        return;
    m_doc->showSliceNumbers = ShowSliceNumbersChkBx->isChecked();
    repaintView();
}

void LayoutDlg::showThresholdInfo()
{
    if (!m_doc)
        return;
    m_doc->showStatisticsThreshold = ShowThresholdInfoChkBx->isChecked();
    repaintView();
}

void LayoutDlg::changeZoomLevel()
{
    if (!m_doc)
        return;
    setLayoutZoomLevel(*m_doc, ZoomLevelSpinBox->value());
    resizeWindow();
}

void LayoutDlg::changeNumberOfRows()
{
    if (!m_doc)
        return;
    // Stored first, so that the rebuild and the resize find the new row count in the document.
    setLayoutRows(*m_doc, RowsSpinBox->value());
    rebuildView();
    resizeWindow();
}

void LayoutDlg::changeNumberOfColumns()
{
    if (!m_doc)
        return;
    setLayoutColumns(*m_doc, ColumnsSpinBox->value());
    rebuildView();
    resizeWindow();
}

void LayoutDlg::changeFirstDisplaySlice()
{
    if (!m_doc)
        return;
    setFirstDisplaySlice(*m_doc, FirstSliceSpinBox->value());
    rebuildView();
}

void LayoutDlg::showZoomedSingleSlice()
{
    if (!m_doc)
        return;
    const bool on = ZoomedSingleSliceChkBx->isChecked();
    setZoomedSingleSlice(*m_doc, on, FirstSliceSpinBox->value());
    // Switching off has put the first slice back to 0, so the box follows with 1, silently, as
    // changeFirstDisplaySlice could otherwise rebuild the view an extra time.
    if (!on)
        setValueSilently(FirstSliceSpinBox, 1);
    // Rows or columns set during the enlargement would break its 1 x 1 layout and be lost when the
    // saved mosaic returns.
    RowsSpinBox->setEnabled(!on);
    ColumnsSpinBox->setEnabled(!on);
    rebuildView();
    if (pCXZNMainWnd)
        pCXZNMainWnd->makeChildWindowSquare(nullptr, 0);
}
