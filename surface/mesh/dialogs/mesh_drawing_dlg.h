#pragma once
// The " Mesh Drawing and Deletion" dialog: how a flood fill on the current
// mesh acts (paint with a table entry or the mesh's own colours, or delete),
// which deleted regions stay visible, the paint colour table and the mesh's
// own colours, kept in BCL files. Works on a copy of the values; the opener
// stores them after OK.

#include "surface/scene/scene_option_values.h"
#include "ui_mesh_drawing_dlg.h"

#include <QDialog>

#include <functional>

class MeshDrawingDlg : public QDialog, public Ui::MeshDrawingDlg
{
    Q_OBJECT
public:
    explicit MeshDrawingDlg(QWidget* parent = nullptr);

    // Computes the unfolding vectors at once; "Compute vectors" is disabled while unset.
    std::function<void()> computeUnfoldingVectors;
    // Loading a colour set needs a current mesh.
    bool hasCurrentMesh = true;

    void setValues(const PaintingValues& values);
    PaintingValues values() const;

public slots:
    void slotInitDlg();
    void slotIndexChanged(int v);
    void slotChangeSurfFillcolor1R(int v) { editComponent(0, v); }
    void slotChangeSurfFillcolor1G(int v) { editComponent(1, v); }
    void slotChangeSurfFillcolor1B(int v) { editComponent(2, v); }
    void slotChangeSurfFillcolor2R(int v) { editComponent(3, v); }
    void slotChangeSurfFillcolor2G(int v) { editComponent(4, v); }
    void slotChangeSurfFillcolor2B(int v) { editComponent(5, v); }
    void slotDeletionMode();
    void slotColoringMode();
    void slotFillWithBgndColor();
    void slotComputeUnfoldingVectorPositions();
    void slotFloodfillColorsLoad();
    void slotFloodfillColorsSave();
    void slotChangeColor1() { pickColor(0); }
    void slotChangeColor2() { pickColor(1); }

private:
    // The six components shown: the mesh's own colours or the entry of the spin value.
    BclColorPair& shownPair(int spinValue);
    void editComponent(int component, int value);
    void pickColor(int which);

    BclColorSet m_colors;
    PaintingValues m_values;
};

// Runs the dialog on the values; true after OK (values updated).
bool runMeshDrawingDlg(QWidget* parent, PaintingValues& values, const std::function<void()>& computeVectors);
