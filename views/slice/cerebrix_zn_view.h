#pragma once
// The slice view of one document window. For now a plain view: it shows the
// sagittal plane through the cross point of an anatomical volume and the
// title of its document; the full slice view replaces its drawing.
//
//   auto* view = new CerebrixZnView(window, doc, {});
//   doc->View = view;   // the document's changes redraw the view

#include <QImage>
#include <QPointer>
#include <QWidget>

class CerebrixZnDoc;

class CerebrixZnView : public QWidget
{
    Q_OBJECT

public:
    CerebrixZnView(QWidget* parent, CerebrixZnDoc* doc, Qt::WindowFlags flags);

    CerebrixZnDoc* document() const;
    // An anatomical volume is shown three panels wide instead of two.
    bool threeColumnFlag() const { return m_threeColumns; }
    void setThreeColumnFlag(bool on) { m_threeColumns = on; }

    // Rebuilds the title of the document window from the document's names.
    void updateTitle();
    void updateDirtyRegion();

public slots:
    void slotDocumentChangedUpdate();
    void slotDocumentChangedRepaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CerebrixZnDoc> m_doc;
    QImage m_image;
    bool m_threeColumns = false;
};
