#include "views/slice/cerebrix_zn_view.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"

#include "foundation/feedback.h"

#include <QPainter>

#include <algorithm>

CerebrixZnView::CerebrixZnView(QWidget* parent, CerebrixZnDoc* doc, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_doc(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (doc)
        connect(doc, &CerebrixZnDoc::documentChanged, this, &CerebrixZnView::slotDocumentChangedUpdate);
}

CerebrixZnDoc* CerebrixZnView::document() const
{
    return m_doc;
}

void CerebrixZnView::updateTitle()
{
    if (m_doc)
        m_doc->setTitle(QLatin1Char(' ') + m_doc->DocumentName);
}

void CerebrixZnView::updateDirtyRegion()
{
    update();
}

void CerebrixZnView::slotDocumentChangedUpdate()
{
    m_image = QImage();
    const CerebrixZnDoc* d = m_doc;
    const qint64 n = d ? qint64(d->ResolutionX) * d->ResolutionY * d->DimZ : 0;
    if (d && d->TypeExtension == QLatin1String(".vmr") && n > 0 && qint64(d->VMRData.size()) >= n) {
        // The sagittal plane (fixed z) through the cross point.
        const int z = std::clamp(int(d->CrossZ), 0, d->DimZ - 1);
        QImage image(d->ResolutionX, d->ResolutionY, QImage::Format_Grayscale8);
        const unsigned char* plane = d->VMRData.data() + qint64(z) * d->ResolutionX * d->ResolutionY;
        for (int y = 0; y < d->ResolutionY; ++y)
            std::copy_n(plane + qint64(y) * d->ResolutionX, d->ResolutionX, image.scanLine(y));
        m_image = image;
    }
    update();
}

void CerebrixZnView::slotDocumentChangedRepaint()
{
    update();
}

void CerebrixZnView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CerebrixZn* main = cxznMainWnd();
    const QColor background = !main || main->useBackgroundBitmap ? QColor(39, 59, 91) : main->backgroundColor;
    painter.fillRect(rect(), background);
    if (m_image.isNull())
        return;
    const QSize target = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect r(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    painter.drawImage(r, m_image);
}
