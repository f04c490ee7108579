/*
 * Shows the slices as a list of thumbnails labelled with their place in the scanning order. Each
 * click on an order box first settles which boxes exclude each other, then rebuilds the list
 * through initDlg, which ends in updateSliceOrder. The constructor leaves the list empty, so the
 * opener sets doc and the boxes and then calls initDlg.
 */
#include "preprocessing/dialogs/slice_scan_order_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "preprocessing/preprocessing_values.h"

#include <QCheckBox>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

SliceScanOrderDlg::SliceScanOrderDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : SliceScanOrderDlgBase(parent, name, modal, flags)
{
    m_SliceOrderList->setMinimumHeight(180);
    adjustSize();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_AscendingSliceSampling, &QCheckBox::clicked, this, &SliceScanOrderDlg::slotAscending);
    connect(m_DescendingSliceSampling, &QCheckBox::clicked, this, &SliceScanOrderDlg::slotDescending);
    connect(m_InterleavedSliceSampling, &QCheckBox::clicked, this, &SliceScanOrderDlg::slotInterleaved);
    connect(m_InterleavedSliceSampling2, &QCheckBox::clicked, this, &SliceScanOrderDlg::slotInterleaved2);
}

// Can be repeated, since clear deletes the old items. Without a document the list stays empty.
void SliceScanOrderDlg::initDlg()
{
    m_SliceOrderList->clear();
    m_SliceOrderList->setMovement(QListView::Static);
    m_SliceOrderList->setSelectionMode(QAbstractItemView::NoSelection);
    m_SliceOrderList->setDragEnabled(false);
    m_SliceOrderList->setGridSize(QSize(60, 60));
    m_SliceOrderList->setIconSize(QSize(32, 32));
    const int slices = doc ? doc->NrOfSlices : 0;
    for (int i = 1; i <= slices; ++i) {
        // Passing the list as parent appends the item and gives the list ownership. The "Slice"
        // text is temporary: updateSliceOrder replaces it.
        auto* item = new QListWidgetItem(QStringLiteral("Slice %1").arg(i), m_SliceOrderList);
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        // The image list may be shorter than the slice count or hold null images; such a slice
        // appears without an icon. The size test must come first to keep the index in range.
        if (size_t(i - 1) < doc->SlicePixmaps.size() && !doc->SlicePixmaps[size_t(i - 1)].isNull()) {
            // Scaled to 32 x 32 whatever the image's aspect.
            const QImage thumb = doc->SlicePixmaps[size_t(i - 1)].scaled(32, 32, Qt::IgnoreAspectRatio);
            item->setIcon(QIcon(QPixmap::fromImage(thumb)));
        }
    }
    updateSliceOrder();
}

// Row s stands for slice s, both counted from 0. The position is also counted from 0, so position
// 4 is shown as "Scan: 5".
void SliceScanOrderDlg::updateSliceOrder()
{
    const int n = m_SliceOrderList->count();
    for (int s = 0; s < n; ++s) {
        const int k = sliceScanPosition(s, n, m_AscendingSliceSampling->isChecked(),
                                        m_DescendingSliceSampling->isChecked(),
                                        m_InterleavedSliceSampling->isChecked(),
                                        m_InterleavedSliceSampling2->isChecked());
        m_SliceOrderList->item(s)->setText(QStringLiteral("Scan: %1").arg(k + 1));
    }
}

// Sets its own box again because a click on a ticked box would untick it. After a click, exactly
// one of ascending and descending is on.
void SliceScanOrderDlg::slotAscending()
{
    m_AscendingSliceSampling->setChecked(true);
    m_DescendingSliceSampling->setChecked(false);
    initDlg();
}

void SliceScanOrderDlg::slotDescending()
{
    m_AscendingSliceSampling->setChecked(false);
    m_DescendingSliceSampling->setChecked(true);
    initDlg();
}

// Unlike the direction boxes, this one may be switched off. Ticking it clears the other
// interleaved box, so a click leaves at most one on, combined with the chosen direction.
void SliceScanOrderDlg::slotInterleaved()
{
    if (m_InterleavedSliceSampling->isChecked())
        m_InterleavedSliceSampling2->setChecked(false);
    initDlg();
}

void SliceScanOrderDlg::slotInterleaved2()
{
    if (m_InterleavedSliceSampling2->isChecked())
        m_InterleavedSliceSampling->setChecked(false);
    initDlg();
}
