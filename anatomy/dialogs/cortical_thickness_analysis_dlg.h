#pragma once
// The modal thickness analysis dialog of a 3D view. "Measurement" turns the
// Laplace maps of the volume into a thickness surface map of a white-matter
// mesh and saves it; "Group Maps" keeps the group list (per subject a
// thickness SMP, the SSM that maps the common mesh's vertices to the
// subject's mesh, and a group ID; ".ctl" files), averages one group on the
// common mesh (the view's current mesh) and t-tests two groups per vertex;
// "POI Analysis" tabulates the mean thickness per subject and patch of
// interest with its statistics (cortical_thickness_poi_page.cpp).
//
//   CorticalThicknessAnalysisDlg dlg(mainWindow);
//   dlg.setHost(&host);   // the view's adapter
//   const DialogWatch watch(view, &dlg);   // its host is the view
//   (void)runDialogOver(dlg, watch);

#include "ui_cortical_thickness_analysis_dlg.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class ThicknessSurfaceHost;
struct SurfaceMesh;

class CorticalThicknessAnalysisDlg : public QDialog, public Ui::CorticalThicknessAnalysisDlg
{
    Q_OBJECT

public:
    explicit CorticalThicknessAnalysisDlg(QWidget* parent = nullptr);
    ~CorticalThicknessAnalysisDlg() override;

    void setHost(ThicknessSurfaceHost* host) { m_Host = host; }

    QString m_GradientsVMPFileName;
    QString m_SRFFileName;
    QStringList m_SMPFileNames;
    QStringList m_SSMFileNames;
    QStringList m_GroupIDs;
    // Subjects x POIs mean thickness, row by row; empty until a fill succeeds.
    std::vector<float> m_SubjectsPOIsValues;

    void recommendSMPFileName();
    int getSelectedGroupListItemIndex() const;
    void updateGroupIDs();
    void fillPOIComboBoxes();

public slots:
    void clickedBrowseGradientsVMPBtn();
    void clickedBrowseSRFBtn();
    void clickedNearestNeighborInterpolation();
    void clickedTrilinearInterpolation();
    void computeThicknessSMP();
    void addThicknessSMPAndSSMToGroupList();
    void loadGroupList();
    void saveGroupList();
    void clearThicknessGroupList();
    void slotItemClicked(QTreeWidgetItem* item, int column);
    void clickedAverageGroupSMPs();
    void clickedGroupTTest();
    void pageChanged(int index);
    // The POI page.
    void createSubjectsPOIsTable();
    void loadPOIs();
    void fillSubjectsPOIsTable();
    void saveSubjectsPOIsTable();
    void averagePOIsThicknessForGroups();
    void comparePOIMeansBetweenSelectedGroups();
    void comparePOIMeansWithinSelectedGroups();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A name to save under, with ".extension" appended when it has another; empty when cancelled.
    QString chooseSaveName(const QString& caption, const QString& filter, const QString& extension);
    // The common mesh, or null after the information box.
    SurfaceMesh* commonMesh();
    void appendGroupRow(const QString& smp, const QString& ssm, const QString& id, bool centred);
    // Rows of the group list whose ID (as an integer) is g.
    std::vector<int> membersOf(int g) const;
    // Loads row's SMP into the common mesh and its SSM for it; the row's
    // values on the common mesh's vertices (x(v) of the first map at the
    // mapping) in `values`, and the first map's values in `ownValues` when
    // asked. False after the loaders' messages.
    bool loadMember(int row, std::vector<float>* values, std::vector<float>* ownValues = nullptr,
                    std::vector<int>* mapping = nullptr);
    // The subjects table's rows of group g (its column-0 texts as integers).
    std::vector<int> tableRowsOf(int g) const;
    bool tableIsFilled() const;
    void showResultTable(const QString& title, const QStringList& rowTitles, const QStringList& columnTitles,
                         const std::vector<std::vector<float>>& rows);

    ThicknessSurfaceHost* m_Host = nullptr;
};
