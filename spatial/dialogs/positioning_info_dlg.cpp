#include "spatial/dialogs/positioning_info_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/modal_dialog_run.h"
#include "foundation/dialog_watch.h"

#include <algorithm>

namespace {

struct FloatEntry {
    const char* name;
    float PositionBlock::*field;
};

// In the order shown.
constexpr FloatEntry kFloatEntries[] = {
    {"Slice1CenterX", &PositionBlock::Slice1CenterX}, {"Slice1CenterY", &PositionBlock::Slice1CenterY},
    {"Slice1CenterZ", &PositionBlock::Slice1CenterZ}, {"SliceNCenterX", &PositionBlock::SliceNCenterX},
    {"SliceNCenterY", &PositionBlock::SliceNCenterY}, {"SliceNCenterZ", &PositionBlock::SliceNCenterZ},
    {"RowDirX", &PositionBlock::RowDirX},             {"RowDirY", &PositionBlock::RowDirY},
    {"RowDirZ", &PositionBlock::RowDirZ},             {"ColDirX", &PositionBlock::ColDirX},
    {"ColDirY", &PositionBlock::ColDirY},             {"ColDirZ", &PositionBlock::ColDirZ},
};

QString shown(float v)
{
    return QString::number(double(v), 'g', 6);
}

}   // namespace

PositioningInfoDlg::PositioningInfoDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : PositioningInfoDlgBase(parent, name, modal, flags)
{
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ChangeValueBtn, &QPushButton::clicked, this, &PositioningInfoDlg::clickedChangeValueBtn);
}

PositionBlock* PositioningInfoDlg::record() const
{
    if (!m_doc)
        return nullptr;
    return isDocumentKind(m_doc->TypeExtension, DocumentKind::VMR) ? &m_doc->AnatomicalPosition : &m_doc->FunctionalPosition;
}

void PositioningInfoDlg::fillListView()
{
    PosInfoListView->setAllColumnsShowFocus(true);
    PosInfoListView->setSortingEnabled(false);
    PosInfoListView->setColumnCount(2);
    PosInfoListView->setHeaderLabels({QStringLiteral("Entry"), QStringLiteral("Value")});
    PosInfoListView->setColumnWidth(0, 120);
    PosInfoListView->setColumnWidth(1, 80);
    PosInfoListView->clear();
    const PositionBlock* r = record();
    if (!r)
        return;
    for (const FloatEntry& e : kFloatEntries)
        new QTreeWidgetItem(PosInfoListView, {QLatin1String(e.name), shown(r->*e.field)});
    new QTreeWidgetItem(PosInfoListView, {QStringLiteral("Coordinate system"), QString::number(r->CoordinateSystem)});
}

void PositioningInfoDlg::clickedChangeValueBtn()
{
    QTreeWidgetItem* item = PosInfoListView->currentItem();
    const PositionBlock* shownRecord = record();
    if (!item || !shownRecord)
        return;
    for (const FloatEntry& e : kFloatEntries) {
        if (item->text(0) != QLatin1String(e.name))
            continue;
        InputRequest request;
        request.kind = InputRequest::Kind::Number;
        request.title = kCerebrixTitle;
        request.label = QStringLiteral("New value");
        request.value = std::clamp(double(shownRecord->*e.field), -1000.0, 1000.0);
        request.minimum = -1000.0;
        request.maximum = 1000.0;
        request.decimals = 9;
        const std::optional<QVariant> value = runInputBoxOver(this, request);
        // The document may have gone with its window while the value was asked for.
        PositionBlock* r = !value || dialogLetGoOfView(this) ? nullptr : record();
        if (!r)
            return;
        r->*e.field = float(value->toDouble());
        item->setText(1, shown(r->*e.field));
        return;
    }
}

void runPositioningInfoDlg(QWidget* parent, CerebrixZnDoc& doc, bool focusClose)
{
    PositioningInfoDlg dlg(parent, "PositioningInfoDlg", true);
    dlg.setDocument(&doc);
    dlg.fillListView();
    if (focusClose)
        dlg.CloseBtn->setFocus();
    (void)runDialogOver(dlg, &doc);   // Change Value writes into doc while it runs
}
