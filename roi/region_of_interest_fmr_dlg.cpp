/*
 * Passes region-of-interest files between disk and the slice view: a file button asks for a name,
 * shows it in the edit field and hands it to the view of the document, which does the reading or
 * writing. The dialog keeps no region data itself.
 */
#include "roi/region_of_interest_fmr_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QDir>

namespace {

const QString kFilter = QStringLiteral("FMR Regions-Of-Interest Files (*.roi)");

// Null stands both for a missing document and for a view of another type, so callers test one
// pointer; the chosen name is still shown then.
CerebrixZnView* sliceViewOf(CerebrixZnDoc* doc)
{
    return doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr;
}

}  // namespace

RegionOfInterestFMRDlg::RegionOfInterestFMRDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : RegionOfInterestFMRDlgBase(parent, name, modal, flags)
{
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(LoadROIFileBtn, &QPushButton::clicked, this, &RegionOfInterestFMRDlg::clickedLoadROIBtn);
    connect(SaveROIFileBtn, &QPushButton::clicked, this, &RegionOfInterestFMRDlg::clickedSaveROIBtn);
    connect(ConvertToVOIsBtn, &QPushButton::clicked, this, &RegionOfInterestFMRDlg::clickedConvertROIsToVOIsBtn);
}

void RegionOfInterestFMRDlg::clickedLoadROIBtn()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Load ROI File"), getCurrentDir(), kFilter);
    if (name.isEmpty())
        return;
    // Changes the working directory of the whole process, so relative paths resolve against this
    // folder from here on.
    QDir::setCurrent(getPathFromFullFileName(name));
    ROIFileNameEd->setText(name);
    if (CerebrixZnView* view = sliceViewOf(doc)) {
        view->loadFMRROIs(name);
        view->slotDocumentChangedRepaint();
    }
}

void RegionOfInterestFMRDlg::clickedSaveROIBtn()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save ROI File"), getCurrentDir(), kFilter);
    if (name.isEmpty())
        return;
    // Another extension is kept and added to: "run1.txt" becomes "run1.txt.roi".
    if (getExtension(name) != QLatin1String("roi"))
        name += QStringLiteral(".roi");
    ROIFileNameEd->setText(name);
    if (CerebrixZnView* view = sliceViewOf(doc))
        view->saveFMRROIs(name);
}

void RegionOfInterestFMRDlg::clickedConvertROIsToVOIsBtn()
{
    done(2);
}
