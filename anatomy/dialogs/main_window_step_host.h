#pragma once
// The step host of the main window: the document's slice view redraws and
// retitles, files open in new windows, a document's window closes.

#include "anatomy/segmentation/segmentation_steps.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

class MainWindowStepHost : public SegmentationStepHost
{
public:
    explicit MainWindowStepHost(CerebrixZn& main) : m_main(main) {}
    void redraw(CerebrixZnDoc& doc) override
    {
        if (auto* v = qobject_cast<CerebrixZnView*>(doc.getCerebrixView()))
            v->slotDocumentChangedUpdate();
    }
    void updateTitle(CerebrixZnDoc& doc) override
    {
        if (auto* v = qobject_cast<CerebrixZnView*>(doc.getCerebrixView()))
            v->updateTitle();
    }
    void processEvents() override { processPendingEvents(); }
    bool mayCloseDocumentWindow(CerebrixZnDoc& doc) override
    {
        QWidget* w = documentWindowOf(doc);
        if (!w)
            return true;
        m_agreed = m_main.askToCloseFromCode(w);
        m_agreedWindow = m_agreed ? w : nullptr;
        return m_agreed.has_value();
    }
    // The window asked about above closes as agreed; any other is one the
    // step opened itself.
    void closeDocumentWindow(CerebrixZnDoc& doc) override
    {
        if (QWidget* w = documentWindowOf(doc)) {
            if (m_agreed && w == m_agreedWindow) {
                m_agreed->close();
                m_agreed.reset();
            } else {
                m_main.destroyChildWindow(w);
            }
        }
        m_main.setFocus();
    }
    CerebrixZnDoc* openFile(const QString& fileName) override { return m_main.openFile(fileName, false); }

private:
    // The document window is the widget right below its workspace frame.
    static QWidget* documentWindowOf(CerebrixZnDoc& doc)
    {
        QWidget* w = qobject_cast<QWidget*>(doc.getCerebrixView());
        while (w && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            w = w->parentWidget();
        return w;
    }

    CerebrixZn& m_main;
    std::optional<AgreedWindowClose> m_agreed;
    QPointer<QWidget> m_agreedWindow;
};
