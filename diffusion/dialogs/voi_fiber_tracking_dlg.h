#pragma once
// The modal "VOI Fiber Tracking" dialog: the VOIs of the VOI list to seed
// from, the pairs of the two pairing modes, the inclusion mode, and loading
// a VOI file. The main window's command runs the tracking it describes.
//
//   VOIFiberTrackingDlg dlg(this);
//   dlg.setDocument(doc);
//   dlg.prepareDlg();
//   if (runDialogOver(dlg, doc).accepted()) track(dlg.trackingMode(), dlg.seedVOIs(), dlg.selectedPairs());

#include "diffusion/voi_fiber_tracking.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class CerebrixZnDoc;
class CXZNOpenGLView;
class QListWidget;
struct VoiList;
namespace Ui {
class VOIFiberTrackingDlg;
}

class VOIFiberTrackingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit VOIFiberTrackingDlg(QWidget* parent = nullptr);
    ~VOIFiberTrackingDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    // The VOI list shown; the main window's unless set.
    void setVoiList(VoiList* list) { m_vois = list; }
    VoiList* voiList() const;
    Ui::VOIFiberTrackingDlg& form() { return *m_ui; }

    VoiTrackingMode trackingMode() const;
    // The seed VOIs of the "From VOIs" list: all, or the selected ones.
    std::vector<int> seedVOIs() const;
    // Per pair number whether its item is selected; none when all pairs count.
    std::optional<std::vector<bool>> selectedPairs() const;

public slots:
    void prepareDlg();
    void loadVOIs();
    void clickedFromVOIs();
    void clickedFromVOIsToVOIs();
    void clickedFromVOIsToVOIsAndBack();
    void moveSelectedVOIsToRight();
    void moveSelectedVOIsToLeft();

private:
    void fillPairs(VoiTrackingMode mode);
    static void moveSelected(QListWidget* from, QListWidget* to);

    std::unique_ptr<Ui::VOIFiberTrackingDlg> m_ui;
    QPointer<CerebrixZnDoc> m_doc;
    VoiList* m_vois = nullptr;
};

// The run of the accepted dialog on the view's fibre store: per VOI or pair
// the next group's colour and name, the target mask of a pair, the tracking
// call (fiberTracker() in tests) and one redraw. A pairing run without room
// for the mask ends without tracking.
void trackFibersFromVOIs(CXZNOpenGLView& view, CerebrixZnDoc& doc, const VoiList& list, VoiTrackingMode mode,
                         const std::vector<int>& seedVOIs, const std::vector<bool>* selectedPairs);
