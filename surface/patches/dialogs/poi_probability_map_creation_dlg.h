#pragma once
// Lists the area names of a mesh's subject-named patches and makes one
// probability map per chosen area on the view.
//
//   POIProbabilityMapCreationDlg dlg(window);
//   dlg.m_View = view; dlg.m_MeshIndex = view->currentMeshIndex();
//   dlg.FirstSubjThenAreaOp->setChecked(true);
//   dlg.fillPOITable();
//   const DialogWatch watch(view, &dlg);   // it closes with the view
//   (void)runDialogOver(dlg, watch);

#include "ui_poi_probability_map_creation_dlg.h"

#include <QDialog>
#include <QPointer>

class CXZNOpenGLView;
struct SurfaceMesh;

class POIProbabilityMapCreationDlg : public QDialog, public Ui::POIProbabilityMapCreationDlg
{
    Q_OBJECT

public:
    explicit POIProbabilityMapCreationDlg(QWidget* parent = nullptr);

    QPointer<CXZNOpenGLView> m_View;
    int m_MeshIndex = -1;

public slots:
    void fillPOITable();
    void calculateProbabilityMaps();
    void adjustToNamingScheme() { fillPOITable(); }

private:
    SurfaceMesh* mesh() const;
};
