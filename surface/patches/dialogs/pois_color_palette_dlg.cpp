/*
 * Edits a patch palette in two tables, one with the colours and one with a palette index per
 * patch, and carries it between the tables, PPL files and the patch store. The tables are the
 * working state: applying and saving both gather them through tablesToPalette, while loading only
 * rewrites the tables and leaves the patch colours alone until they are set. Each handler that
 * needs the mesh looks it up again through the view host. The patch table must have been filled
 * before a load, since a file's indices are taken only when its row count matches the patch count.
 */
#include "surface/patches/dialogs/pois_color_palette_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"
#include "surface/patches/dialogs/opengl_view_patches.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_palette.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("POI color palette files (*.ppl)");

QTableWidgetItem* numberItem(int value)
{
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A cell's integer; false for an empty cell or text.
bool cellNumber(const QTableWidget* table, int row, int column, int& out)
{
    const QTableWidgetItem* item = table->item(row, column);
    bool ok = false;
    // toInt refuses trailing text, so "12a" fails while " 12 " passes after trimming. A missing
    // item or a failed conversion leaves 0 in out.
    out = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok;
}

void fit(QTableWidget* table)
{
    table->setAlternatingRowColors(true);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

}  // namespace

POIsColorPaletteDlg::POIsColorPaletteDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(NrOfPaletteEntriesSpBx, &QSpinBox::valueChanged, this, &POIsColorPaletteDlg::changedNrOfPaletteEntries);
    connect(LoadPaletteBtn, &QPushButton::clicked, this, &POIsColorPaletteDlg::loadColorPalette);
    connect(SavePaletteBtn, &QPushButton::clicked, this, &POIsColorPaletteDlg::saveColorPalette);
    connect(SetPaletteColorsBtn, &QPushButton::clicked, this, &POIsColorPaletteDlg::setColorPalette);
}

void POIsColorPaletteDlg::fillPOIsColorsTable()
{
    SurfaceMesh* mesh = m_View ? m_View->currentMesh() : nullptr;
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store)
        return;
    POIsColorsTbl->setRowCount(store->m_NrOfPOIs);
    for (int i = 0; i < store->m_NrOfPOIs; ++i) {
        const size_t k = size_t(i);
        POIsColorsTbl->setItem(i, 0, new QTableWidgetItem(store->m_POINames.value(i)));
        POIsColorsTbl->setItem(i, 1, numberItem(store->m_ColorR[k]));
        POIsColorsTbl->setItem(i, 2, numberItem(store->m_ColorG[k]));
        POIsColorsTbl->setItem(i, 3, numberItem(store->m_ColorB[k]));
        // The starting indices cycle through the six palette rows made below: patches 0 to 5 get 1
        // to 6, and patch 6 gets 1 again.
        POIsColorsTbl->setItem(i, 4, numberItem(i % 6 + 1));
    }
    fit(POIsColorsTbl);
    NrOfPaletteEntriesSpBx->setValue(6);
    // The row count is set here as well, because the spin box sends no valueChanged when it
    // already stands at 6.
    PaletteColorsTbl->setRowCount(6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            PaletteColorsTbl->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    fit(PaletteColorsTbl);
}

void POIsColorPaletteDlg::changedNrOfPaletteEntries()
{
    // The old row count marks where filling starts: going from 6 to 8 fills rows 6 and 7 only, so
    // colours already entered stay. When the count shrinks the loop does not run, and the dropped
    // rows come back black if it grows again.
    const int before = PaletteColorsTbl->rowCount();
    PaletteColorsTbl->setRowCount(NrOfPaletteEntriesSpBx->value());
    // New rows start black.
    for (int r = before; r < PaletteColorsTbl->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            PaletteColorsTbl->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
}

bool POIsColorPaletteDlg::tablesToPalette(PoiPalette& out, QString& why) const
{
    // Gathered in a local palette, so out is untouched when a cell fails. Only the number format
    // is checked here; applyPoiPalette can still refuse the values with its own reason.
    PoiPalette p;
    for (int r = 0; r < PaletteColorsTbl->rowCount(); ++r) {
        std::array<int, 3> c{};
        for (int k = 0; k < 3; ++k)
            if (!cellNumber(PaletteColorsTbl, r, k, c[size_t(k)])) {
                // Row numbers in the messages count from 1, as a user reads them.
                why = QStringLiteral("Palette entry %1 is not three numbers.").arg(r + 1);
                return false;
            }
        p.entries.push_back(c);
    }
    for (int r = 0; r < POIsColorsTbl->rowCount(); ++r) {
        int index = 0;
        if (!cellNumber(POIsColorsTbl, r, 4, index)) {
            why = QStringLiteral("The palette index of row %1 is not a number.").arg(r + 1);
            return false;
        }
        p.indices.push_back(index);
    }
    out = std::move(p);
    return true;
}

void POIsColorPaletteDlg::setColorPalette()
{
    SurfaceMesh* mesh = m_View ? m_View->currentMesh() : nullptr;
    MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store)
        return;
    PoiPalette p;
    QString why;
    // The second call runs only if the tables could be read, and both write to the same why, so
    // the message gives the reason of whichever step failed.
    if (!tablesToPalette(p, why) || !applyPoiPalette(*store, p.entries, p.indices, why)) {
        showWarningMessageBox(why + QStringLiteral("\nThe patch colours are unchanged."));
        return;
    }
    // Without a patch window the selecting is skipped, and the overlay is still requested below.
    if (PatchOfInterestDlg* window = patchOfInterestWindow())
        window->selectAllPOIs();
    m_View->setShowTextLabels(false);
    m_View->showSelectedPOIsAsSRFOverlay(mesh);
}

void POIsColorPaletteDlg::saveColorPalette()
{
    // An empty name means the chooser was cancelled.
    QString name = chooseSaveFileName(this, QStringLiteral("Save POI Colors Palette"), getCurrentDir(), kFilter);
    if (name.isEmpty())
        return;
    // The ending is added and not exchanged: "areas.txt" becomes "areas.txt.ppl".
    if (getExtension(name) != QLatin1String("ppl"))
        name += QStringLiteral(".ppl");
    // The working directory moves to the chosen folder before the write, so it stays there even
    // when saving fails.
    QDir::setCurrent(QFileInfo(name).absolutePath());
    PoiPalette p;
    QString why;
    // The file is not touched when the tables hold a cell that is no number, since saveBytesSafely
    // is then not reached.
    if (!tablesToPalette(p, why) || !saveBytesSafely(name, pplText(p), why))
        showWarningMessageBox(QStringLiteral("ERROR: The palette file \"%1\" could not be saved: %2").arg(name, why));
}

void POIsColorPaletteDlg::loadColorPalette()
{
    SurfaceMesh* mesh = m_View ? m_View->currentMesh() : nullptr;
    // Tested before the chooser opens, so the user is not asked for a file that could not be used.
    // The pointers from this test are not used afterwards.
    if (!mesh || !patchesOf(*mesh))
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Load POI Colors Palette"), getCurrentDir(), kFilter);
    // The view (and the patches) may have gone while the chooser was open.
    mesh = m_View && !dialogLetGoOfView(this) ? m_View->currentMesh() : nullptr;
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (name.isEmpty() || !store)
        return;
    QDir::setCurrent(QFileInfo(name).absolutePath());
    QByteArray bytes;
    QString why;
    PoiPalette p;
    // Reading and parsing both have to succeed before a table is changed, so a failed load leaves
    // the entries on screen as they were.
    if (!readRegularFile(name, bytes, why, qint64(1) << 20) || !parsePplText(bytes, p, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: The palette file \"%1\" can not be read: %2").arg(name, why));
        return;
    }
    NrOfPaletteEntriesSpBx->setValue(int(p.entries.size()));
    // Set directly as well, because a spin box limits setValue to its own range and sends no
    // signal for an equal value. The table then has a row for each entry of the file either way.
    PaletteColorsTbl->setRowCount(int(p.entries.size()));
    for (int r = 0; r < int(p.entries.size()); ++r)
        for (int c = 0; c < 3; ++c)
            PaletteColorsTbl->setItem(r, c, numberItem(p.entries[size_t(r)][size_t(c)]));
    PaletteColorsTbl->resizeColumnsToContents();
    // Indices apply in list order, and only to a mesh with as many patches.
    if (int(p.indices.size()) != store->m_NrOfPOIs || POIsColorsTbl->rowCount() != store->m_NrOfPOIs)
        return;
    for (int r = 0; r < store->m_NrOfPOIs; ++r)
        POIsColorsTbl->setItem(r, 4, numberItem(p.indices[size_t(r)]));
}
