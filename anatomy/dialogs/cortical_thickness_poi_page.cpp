// The "POI Analysis" page of the thickness analysis dialog: the subjects x
// POIs table of mean thickness, its ".dat" file and the group statistics in
// table windows.
#include "anatomy/dialogs/cortical_thickness_analysis_dlg.h"

#include "anatomy/thickness/thickness_statistics.h"
#include "anatomy/thickness/thickness_surface_host.h"
#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "plots/data_table_dlg.h"
#include "surface/patches/mesh_patches.h"

#include <QHeaderView>

namespace {

// Shared by the three statistics slots, which show it when tableIsFilled() is false.
const QString kFillFirst = QStringLiteral("INFO - Before using this function, click the \"Fill Thickness Table\" button "
                                          "to compute the entries of the data table.");

}  // namespace

// Rebuilds both POI choices from the patches of the current mesh. Without a mesh or patches they
// stay empty, so their current index is -1, which comparePOIMeansWithinSelectedGroups refuses.
void CorticalThicknessAnalysisDlg::fillPOIComboBoxes()
{
    SelectPOI1CmBx->clear();
    SelectPOI2CmBx->clear();
    SurfaceMesh* mesh = m_Host ? m_Host->currentMesh() : nullptr;
    const MeshPatchesOfInterest* pois = mesh ? patchesOf(*mesh) : nullptr;
    if (!pois)
        return;
    // The shorter of count and name list decides. Entries are added without gaps, so a combo index
    // equals the POI's index and thereby its column in m_SubjectsPOIsValues.
    for (int j = 0; j < pois->m_NrOfPOIs && j < pois->m_POINames.size(); ++j) {
        SelectPOI1CmBx->addItem(pois->m_POINames[j]);
        SelectPOI2CmBx->addItem(pois->m_POINames[j]);
    }
    // With at least two POIs, two different ones are preselected, so the paired comparison does
    // not start out comparing a patch with itself.
    if (SelectPOI1CmBx->count() >= 2) {
        SelectPOI1CmBx->setCurrentIndex(0);
        SelectPOI2CmBx->setCurrentIndex(1);
    }
}

// Lays out one row per entry of the group list and one column per named POI after the group
// column. Cell texts are set for column 0 alone; the thickness cells are written by
// fillSubjectsPOIsTable.
void CorticalThicknessAnalysisDlg::createSubjectsPOIsTable()
{
    const int subjects = int(m_GroupIDs.size());
    if (subjects == 0)
        return;
    SurfaceMesh* mesh = m_Host ? m_Host->currentMesh() : nullptr;
    const MeshPatchesOfInterest* pois = mesh ? patchesOf(*mesh) : nullptr;
    if (!pois)
        return;
    // Three named POIs give p = 3 and four table columns. Table column c therefore belongs to POI
    // c - 1.
    const int p = std::min<int>(pois->m_NrOfPOIs, int(pois->m_POINames.size()));
    QTableWidget* table = SubjectsPOIsThicknessTableWdg;
    table->setRowCount(subjects);
    table->setColumnCount(p + 1);
    QStringList header{QStringLiteral("Group")};
    header << pois->m_POINames.mid(0, p);
    table->setHorizontalHeaderLabels(header);
    QStringList rows;
    for (int s = 0; s < subjects; ++s) {
        // The table owns its items and deletes the one it replaces. The statistics later read
        // group membership from this text, through tableRowsOf, and not from m_GroupIDs.
        table->setItem(s, 0, new QTableWidgetItem(m_GroupIDs[s]));
        rows << QStringLiteral("S%1").arg(s + 1);
    }
    table->setVerticalHeaderLabels(rows);
    adjustSize();
}

void CorticalThicknessAnalysisDlg::loadPOIs()
{
    enteringModalDlg();
    const QString name = chooseOpenFileName(this, QStringLiteral("Open POI File"), getCurrentDir(),
                                            QStringLiteral("POI Definition Files (*.poi)"));
    leavingModalDlg();
    // The name is tested first, so a cancelled file choice ends without a message; commonMesh()
    // shows its own box when there is no mesh.
    if (name.isEmpty() || !commonMesh())
        return;
    // Passing false for append replaces the mesh's present patches. The host may refuse, and then
    // the table and the combo boxes keep their old contents.
    if (!m_Host->loadPOIFile(name, false))
        return;
    createSubjectsPOIsTable();
    fillPOIComboBoxes();
}

// Computes the mean thickness of each subject in each POI by loading the subjects' maps one after
// the other into the common mesh. The result is built in a local vector and becomes visible to the
// statistics only when the loop has gone through all subjects.
void CorticalThicknessAnalysisDlg::fillSubjectsPOIsTable()
{
    const int subjects = int(m_GroupIDs.size());
    if (subjects == 0) {
        showInfoMessageBox(QStringLiteral("INFO - You must first load thickness maps (SMPs) in the \"Group Maps\" tab "
                                          "before using this function."),
                           this);
        return;
    }
    SurfaceMesh* mesh = commonMesh();
    if (!mesh)
        return;
    const MeshPatchesOfInterest* pois = patchesOf(*mesh);
    if (!pois) {
        showInfoMessageBox(
            QStringLiteral("INFO - No POIs defined, use the \"Load POIs...\" button to load POIs from disk."), this);
        return;
    }
    const int p = std::min<int>(pois->m_NrOfPOIs, int(pois->m_POINames.size()));
    QTableWidget* table = SubjectsPOIsThicknessTableWdg;
    table->setRowCount(subjects);
    table->setColumnCount(p + 1);
    adjustSize();
    // Emptied before the first load: if a later subject fails, tableIsFilled() stays false and no
    // statistics run on values from an earlier fill.
    m_SubjectsPOIsValues.clear();
    // Row by row with p values per subject: for p = 3, the second subject (s = 1) and third POI (j
    // = 2) use index 1 * 3 + 2 = 5. Entries that are skipped below keep 0.
    std::vector<float> values(size_t(subjects) * size_t(p), 0.0f);
    const float lower = float(POIVertexInclusionThresholdSpBx->value());
    const float upper = float(POIVertexInclusionUpperThresholdSpBx->value());
    std::vector<float> own;
    std::vector<int> mapping;
    showBusyCursor();
    for (int s = 0; s < subjects; ++s) {
        // A subject that does not load leaves the table unfilled.
        if (!loadMember(s, nullptr, &own, &mapping)) {
            hideBusyCursor();
            // Column 0 keeps its group IDs. takeItem passes ownership to the caller, hence the
            // delete, which does nothing for a cell without an item.
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 1; c < table->columnCount(); ++c)
                    delete table->takeItem(r, c);
            return;
        }
        // loadMember works through the host and changes what the mesh carries, so mesh and patches
        // are fetched again instead of reusing the pointers from before the load.
        mesh = m_Host->currentMesh();
        pois = mesh ? patchesOf(*mesh) : nullptr;
        // p stays as it was before the loop because it is the row stride of values; the patch
        // count is compared again in case the patches now differ.
        for (int j = 0; pois && j < p && j < pois->m_NrOfPOIs; ++j) {
            // The offset and count arrays may be shorter than the POI count. Once j is past their
            // end, so are the following ones, hence break and not continue.
            if (size_t(j) >= pois->m_VertexOffsets.size() || size_t(j) >= pois->m_NrOfVertices.size())
                break;
            // A negative offset is taken as 0 before the conversion to an unsigned type, where it
            // would turn into a huge index.
            const size_t offset = size_t(std::max(0, pois->m_VertexOffsets[size_t(j)]));
            const int count = pois->m_NrOfVertices[size_t(j)];
            // An empty patch or one reaching past the vertex list is skipped. With offset 90,
            // count 20 and 100 listed vertices, 110 > 100 leaves the entry at 0.
            if (count <= 0 || offset + size_t(count) > pois->m_Vertices.size())
                continue;
            // The patch lists vertices of the common mesh, while own holds the values of the
            // subject's first map. The mapping connects the two, so one patch definition serves
            // subjects with different meshes.
            values[size_t(s) * size_t(p) + size_t(j)] =
                poiMeanThickness(own, mapping, pois->m_Vertices.data() + offset, count, lower, upper);
        }
    }
    hideBusyCursor();
    // From here on tableIsFilled() can hold, since the size is subjects * p and the table has p +
    // 1 columns.
    m_SubjectsPOIsValues = std::move(values);
    for (int s = 0; s < subjects; ++s)
        for (int j = 0; j < p; ++j)
            table->setItem(s, j + 1,
                           new QTableWidgetItem(QString::number(double(m_SubjectsPOIsValues[size_t(s * p + j)]), 'g', 6)));
}

// Ties the stored values to the present layout. Twelve values fit 4 subjects x 3 POIs; if the
// table is laid out again with 5 POIs, 12 differs from 20 and it counts as unfilled. A table
// without columns gives -1 here and fails the lower bound.
bool CorticalThicknessAnalysisDlg::tableIsFilled() const
{
    const int rows = SubjectsPOIsThicknessTableWdg->rowCount(), columns = SubjectsPOIsThicknessTableWdg->columnCount() - 1;
    return rows >= 1 && columns >= 1 && m_SubjectsPOIsValues.size() == size_t(rows) * size_t(columns);
}

void CorticalThicknessAnalysisDlg::saveSubjectsPOIsTable()
{
    // Unlike the statistics slots, saving returns without a message when there is nothing to save.
    if (!tableIsFilled())
        return;
    const QString name =
        chooseSaveName(QStringLiteral("Save DAT File"), QStringLiteral("Table text files (*.dat)"), QStringLiteral("dat"));
    if (name.isEmpty())
        return;
    const int rows = SubjectsPOIsThicknessTableWdg->rowCount(), columns = SubjectsPOIsThicknessTableWdg->columnCount() - 1;
    QString why;
    // saveBytesSafely puts the reason of a failure into why, which the warning shows after the
    // file name.
    if (!saveBytesSafely(name, subjectsPOIsTableText(m_SubjectsPOIsValues, rows, columns), why))
        showWarningMessageBox(QStringLiteral("ERROR - Can not write thickness table file \"%1\":\n%2.").arg(name, why),
                              this);
}

// Finds a group's rows by reading column 0 as an integer, ignoring surrounding blanks: " 2 "
// belongs to group 2. A missing cell or a text that is no number counts as group 0.
std::vector<int> CorticalThicknessAnalysisDlg::tableRowsOf(int g) const
{
    std::vector<int> rows;
    for (int r = 0; r < SubjectsPOIsThicknessTableWdg->rowCount(); ++r) {
        const QTableWidgetItem* item = SubjectsPOIsThicknessTableWdg->item(r, 0);
        if ((item ? item->text().trimmed().toInt() : 0) == g)
            rows.push_back(r);
    }
    return rows;
}

// Opens the result in a window of its own that does not block. Its parent is the main window where
// there is one, so closing the analysis dialog does not destroy it; WA_DeleteOnClose frees it when
// the user closes it.
void CorticalThicknessAnalysisDlg::showResultTable(const QString& title, const QStringList& rowTitles,
                                                   const QStringList& columnTitles,
                                                   const std::vector<std::vector<float>>& rows)
{
    QWidget* owner = cxznMainWnd();
    auto* dlg = new DataTableDlg(owner ? owner : parentWidget());
    dlg->setObjectName(QStringLiteral("DataTableDlg"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->hasRowLabels = true;
    dlg->setWindowTitle(title);
    dlg->TableWdg->setRowCount(int(rows.size()));
    dlg->TableWdg->setColumnCount(int(columnTitles.size()));
    dlg->TableWdg->setVerticalHeaderLabels(rowTitles);
    dlg->setDlgsTableHeaderLabels(columnTitles);
    // Two significant digits are shown: 2.847 appears as "2.8" and 0.0312 as "0.031". The subjects
    // table uses six.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            dlg->TableWdg->setItem(int(r), int(c), new QTableWidgetItem(QString::number(double(rows[r][c]), 'g', 2)));
    dlg->show();
}

namespace {

// Column j of the values over the given table rows.
std::vector<float> columnOf(const std::vector<float>& values, int columns, const std::vector<int>& rows, int j)
{
    std::vector<float> x;
    x.reserve(rows.size());
    // With 3 columns, rows {0, 2} and j = 1 this picks indices 1 and 7. There is no range check,
    // so callers test tableIsFilled() first and pass rows from tableRowsOf.
    for (int r : rows)
        x.push_back(values[size_t(r) * size_t(columns) + size_t(j)]);
    return x;
}

// Skips the group column. A column without a header still adds an empty title, which keeps title j
// in line with value column j.
QStringList poiTitles(const QTableWidget* table)
{
    QStringList titles;
    for (int c = 1; c < table->columnCount(); ++c) {
        const QTableWidgetItem* h = table->horizontalHeaderItem(c);
        titles << (h ? h->text() : QString());
    }
    return titles;
}

}  // namespace

// Collects the distinct groups, summarizes each POI over the rows of each group, and shows one row
// of means per group, with the standard deviations below if asked for.
void CorticalThicknessAnalysisDlg::averagePOIsThicknessForGroups()
{
    if (!tableIsFilled()) {
        showInfoMessageBox(kFillFirst, this);
        return;
    }
    const bool withSD = IncludeSDevInAverageTableOp->isChecked();
    const int columns = SubjectsPOIsThicknessTableWdg->columnCount() - 1;
    // Groups in the order of their first row.
    std::vector<int> groups;
    for (int r = 0; r < SubjectsPOIsThicknessTableWdg->rowCount(); ++r) {
        const QTableWidgetItem* item = SubjectsPOIsThicknessTableWdg->item(r, 0);
        // The text is read the same way as in tableRowsOf, so a group found here has at least one
        // row there. IDs 2, 1, 2 give the groups 2 and 1.
        const int g = item ? item->text().trimmed().toInt() : 0;
        if (std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    std::vector<std::vector<float>> means, sds;
    QStringList meanTitles, sdTitles;
    for (int g : groups) {
        const std::vector<int> rows = tableRowsOf(g);
        // One group that is too small ends the whole command, including for groups already
        // summarized; no partial table appears.
        if (rows.size() < 2) {
            showInfoMessageBox(QStringLiteral("INFO - At least two subjects needed per group for averaging!"), this);
            return;
        }
        std::vector<float> m, sd;
        for (int j = 0; j < columns; ++j) {
            const SampleSummary s = summarize(columnOf(m_SubjectsPOIsValues, columns, rows, j));
            m.push_back(s.mean);
            sd.push_back(s.sd);
        }
        means.push_back(std::move(m));
        sds.push_back(std::move(sd));
        meanTitles << QStringLiteral("Mean G%1").arg(g);
        sdTitles << QStringLiteral("SDev G%1").arg(g);
    }
    if (withSD) {
        // Means and deviations are kept apart until here so that the deviations follow as a block:
        // Mean G1, Mean G2, SDev G1, SDev G2. The titles have to be joined in the same order.
        means.insert(means.end(), sds.begin(), sds.end());
        meanTitles << sdTitles;
    }
    showResultTable(QStringLiteral(" Average Cortical Thickness of Patches-Of-Interest"), meanTitles,
                    poiTitles(SubjectsPOIsThicknessTableWdg), means);
}

// Runs one independent t-test per POI between the subjects of the two chosen groups. The tests are
// separate; the p values are shown as each test returns them.
void CorticalThicknessAnalysisDlg::comparePOIMeansBetweenSelectedGroups()
{
    if (!tableIsFilled()) {
        showInfoMessageBox(kFillFirst, this);
        return;
    }
    const std::vector<int> rows1 = tableRowsOf(SelectGroup1POIsSpBx->value());
    const std::vector<int> rows2 = tableRowsOf(SelectGroup2POIsSpBx->value());
    if (rows1.size() < 2 || rows2.size() < 2) {
        showInfoMessageBox(QStringLiteral("INFO - At least two subjects needed per group for t-Test!"), this);
        return;
    }
    const int columns = SubjectsPOIsThicknessTableWdg->columnCount() - 1;
    // One inner vector per statistic, each growing by one entry per POI, so the result is already
    // in the table's row order. The order in cells has to match the row titles passed below.
    std::vector<std::vector<float>> out(5);
    for (int j = 0; j < columns; ++j) {
        const TTestResult t = independentTTest(columnOf(m_SubjectsPOIsValues, columns, rows1, j),
                                               columnOf(m_SubjectsPOIsValues, columns, rows2, j));
        const float cells[] = {t.mean1, t.mean2, t.standardError, t.t, t.p};
        for (size_t k = 0; k < 5; ++k)
            out[k].push_back(cells[k]);
    }
    // G1 and G2 in the titles stand for the first and second choice: with groups 3 and 5 selected,
    // "Mean G1" is the mean of group 3.
    showResultTable(QStringLiteral(" Group differences of Cortical Thickness of Patches-Of-Interest"),
                    {QStringLiteral("Mean G1"), QStringLiteral("Mean G2"), QStringLiteral("StdErr"), QStringLiteral("t"),
                     QStringLiteral("p")},
                    poiTitles(SubjectsPOIsThicknessTableWdg), out);
}

void CorticalThicknessAnalysisDlg::comparePOIMeansWithinSelectedGroups()
{
    if (!tableIsFilled()) {
        showInfoMessageBox(kFillFirst, this);
        return;
    }
    const int columns = SubjectsPOIsThicknessTableWdg->columnCount() - 1;
    // The combo indices are used as value columns. They are -1 for an empty box, and can exceed
    // the table when it has fewer POI columns than the boxes have entries.
    const int a = SelectPOI1CmBx->currentIndex(), b = SelectPOI2CmBx->currentIndex();
    if (a < 0 || b < 0 || a >= columns || b >= columns) {
        showInfoMessageBox(QStringLiteral("INFO - Choose the two POIs to compare (load POIs with the \"Load POIs...\" "
                                          "button first)."),
                           this);
        return;
    }
    const int g = SelectGroupComparePOIsSpBx->value();
    const std::vector<int> rows = tableRowsOf(g);
    if (rows.size() < 2) {
        showInfoMessageBox(QStringLiteral("INFO - At least two subjects needed for t-Test!"), this);
        return;
    }
    // Both columns are taken over the same rows in the same order, so the k-th values belong to
    // the same subject, as a paired test requires.
    const TTestResult t = pairedTTest(columnOf(m_SubjectsPOIsValues, columns, rows, a),
                                      columnOf(m_SubjectsPOIsValues, columns, rows, b));
    const QStringList names = poiTitles(SubjectsPOIsThicknessTableWdg);
    // A single row for the group with the five results as columns, the other way round from the
    // comparison between groups.
    showResultTable(QStringLiteral(" Comparison of Cortical Thickness between two Patches-Of-Interest"),
                    {QStringLiteral("G%1").arg(g)},
                    {QStringLiteral("Mean of POI: %1").arg(names.value(a)), QStringLiteral("Mean of POI: %1").arg(names.value(b)),
                     QStringLiteral("StdErr   "), QStringLiteral("t        "), QStringLiteral("p        ")},
                    {{t.mean1, t.mean2, t.standardError, t.t, t.p}});
}
