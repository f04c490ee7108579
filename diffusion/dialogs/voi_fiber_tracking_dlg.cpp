/*
 * Collects the user's choices for fibre tracking from VOIs; the tracking itself is left to the
 * caller. prepareDlg() needs a document and a VOI list and fills the From list, each item carrying
 * its VOI index. The mode buttons then enable one of the two lists: seeding works from the From
 * list, while the pairing modes fill the To list with one item per pair. After acceptance
 * trackingMode(), seedVOIs() and selectedPairs() read their answers straight from the widgets.
 */
#include "diffusion/dialogs/voi_fiber_tracking_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "roi/voi_file.h"
#include "roi/voi_list.h"
#include "ui_voi_fiber_tracking_dlg.h"

#include <QPixmap>

namespace {

QIcon swatch(const ColorRGB& c)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor(c.r, c.g, c.b));
    return QIcon(pixmap);
}

}  // namespace

VOIFiberTrackingDlg::VOIFiberTrackingDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::VOIFiberTrackingDlg>())
{
    m_ui->setupUi(this);
    setModal(true);
    connect(m_ui->TrackFromVOIsOp, &QRadioButton::clicked, this, &VOIFiberTrackingDlg::clickedFromVOIs);
    connect(m_ui->TrackFromVOIsToVOIsOp, &QRadioButton::clicked, this, &VOIFiberTrackingDlg::clickedFromVOIsToVOIs);
    connect(m_ui->TrackFromVOIsToVOIsAndBackOp, &QRadioButton::clicked, this,
            &VOIFiberTrackingDlg::clickedFromVOIsToVOIsAndBack);
    connect(m_ui->LoadVOIsBtn, &QPushButton::clicked, this, &VOIFiberTrackingDlg::loadVOIs);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->TrackFromSelectedVOIsBtn, &QPushButton::clicked, this, &QDialog::accept);
    // setFixedSize() pins both the minimum and the maximum size, so raising the maximum afterwards
    // lets the dialog grow but not shrink below its hint.
    setFixedSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
}

VOIFiberTrackingDlg::~VOIFiberTrackingDlg() = default;

void VOIFiberTrackingDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// A list given to setVoiList() wins over the main window's. The result is null when there is
// neither, so callers test it first.
VoiList* VOIFiberTrackingDlg::voiList() const
{
    if (m_vois)
        return m_vois;
    CerebrixZn* main = cxznMainWnd();
    return main ? &main->voiList : nullptr;
}

VoiTrackingMode VOIFiberTrackingDlg::trackingMode() const
{
    if (m_ui->TrackFromVOIsToVOIsOp->isChecked())
        return VoiTrackingMode::Pairs;
    if (m_ui->TrackFromVOIsToVOIsAndBackOp->isChecked())
        return VoiTrackingMode::PairsAndBack;
    return VoiTrackingMode::FromVOIs;
}

std::vector<int> VOIFiberTrackingDlg::seedVOIs() const
{
    std::vector<int> seeds;
    const bool all = m_ui->UseAllVOIsOp->isChecked();
    for (int i = 0; i < m_ui->FromVOIsLsWdg->count(); ++i) {
        const QListWidgetItem* item = m_ui->FromVOIsLsWdg->item(i);
        // The stored VOI index is returned rather than the row, because the two can differ once
        // items have been moved between the lists.
        if (all || item->isSelected())
            seeds.push_back(item->data(Qt::UserRole).toInt());
    }
    return seeds;
}

std::optional<std::vector<bool>> VOIFiberTrackingDlg::selectedPairs() const
{
    if (!m_ui->UseSelectedVOIsOp->isChecked())
        return std::nullopt;
    // Entries start as false and follow the rows, which fillPairs() adds in pair order. With rows
    // 0 and 2 of three selected, the result is true, false, true.
    std::vector<bool> selected(size_t(m_ui->ToVOIsLsWdg->count()));
    for (int i = 0; i < m_ui->ToVOIsLsWdg->count(); ++i)
        selected[size_t(i)] = m_ui->ToVOIsLsWdg->item(i)->isSelected();
    return selected;
}

void VOIFiberTrackingDlg::prepareDlg()
{
    const VoiList* list = voiList();
    if (!m_doc || !list)
        return;
    m_ui->FromVOIsLsWdg->clear();
    m_ui->ToVOIsLsWdg->clear();
    for (int i = 0; i < list->nrOfVOIs; ++i) {
        auto* item = new QListWidgetItem(swatch(voiColor(*list, i)), list->voiNames.value(i), m_ui->FromVOIsLsWdg);
        item->setData(Qt::UserRole, i);
    }
}

void VOIFiberTrackingDlg::loadVOIs()
{
    VoiList* list = voiList();
    if (!list)
        return;
    QString name = chooseOpenFileName(this, QStringLiteral("Open VOI File"), getCurrentDir(),
                                      QStringLiteral("VOI files (*.voi)"));
    if (name.isEmpty())
        return;
    if (getExtension(name) != QLatin1String("voi"))
        name += QStringLiteral(".voi");
    if (!mayReplaceVOIs(*list))
        return;
    showBusyCursor();
    // Named so that it lives until the function returns; a temporary would be gone before
    // loadVOIFile() runs.
    const VoisReplaceGranted asked(*list);
    const bool read = loadVOIFile(*list, name, false);
    hideBusyCursor();
    if (!read) {
        list->voiFileName.clear();
        return;
    }
    list->voiFileName = name;
    list->voiModified = false;
    prepareDlg();
}

void VOIFiberTrackingDlg::clickedFromVOIs()
{
    m_ui->ToVOIsLsWdg->clear();
    m_ui->ToVOIsLsWdg->setEnabled(false);
    m_ui->FromVOIsLsWdg->setEnabled(true);
}

void VOIFiberTrackingDlg::clickedFromVOIsToVOIs()
{
    fillPairs(VoiTrackingMode::Pairs);
}

void VOIFiberTrackingDlg::clickedFromVOIsToVOIsAndBack()
{
    fillPairs(VoiTrackingMode::PairsAndBack);
}

void VOIFiberTrackingDlg::fillPairs(VoiTrackingMode mode)
{
    const VoiList* list = voiList();
    if (!list || list->nrOfVOIs < 2)
        return;
    // From three VOIs on, the choice switches to selected pairs; with two it stays as the user
    // left it. Fewer than two make no pair, so the lists are not touched.
    if (list->nrOfVOIs > 2)
        m_ui->UseSelectedVOIsOp->setChecked(true);
    m_ui->ToVOIsLsWdg->clear();
    m_ui->ToVOIsLsWdg->setEnabled(true);
    m_ui->FromVOIsLsWdg->setEnabled(false);
    for (const VoiPair& p : voiTrackingPairs(list->nrOfVOIs, mode))
        new QListWidgetItem(swatch(voiPairColor(voiColor(*list, p.seed), voiColor(*list, p.target))),
                            QStringLiteral("%1 - %2").arg(list->voiNames.value(p.seed), list->voiNames.value(p.target)),
                            m_ui->ToVOIsLsWdg);
}

void VOIFiberTrackingDlg::moveSelected(QListWidget* from, QListWidget* to)
{
    // selectedItems() returns a list of its own, so removing items does not disturb the loop.
    // takeItem() releases the item from its old list before addItem() gives it a new owner.
    for (QListWidgetItem* item : from->selectedItems())
        to->addItem(from->takeItem(from->row(item)));
}

void VOIFiberTrackingDlg::moveSelectedVOIsToRight()
{
    moveSelected(m_ui->FromVOIsLsWdg, m_ui->ToVOIsLsWdg);
}

void VOIFiberTrackingDlg::moveSelectedVOIsToLeft()
{
    moveSelected(m_ui->ToVOIsLsWdg, m_ui->FromVOIsLsWdg);
}
