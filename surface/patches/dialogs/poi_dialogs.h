#pragma once
// The two modal patch dialogs: DefinePOIDlg asks name, colour, paint entry
// and display options of a new patch; EditPOIDlg edits name, colour, info
// text and reference vertex of one patch, or paints it onto the mesh. The
// dialogs reach the 3D view only through PatchPaintHost.
//
//   DefinePOIDlg dlg(view);
//   dlg.host = paintHostOf(view);
//   dlg.setPaintEntry(3);
//   if (runDialogOver(dlg, view).accepted()) define(dlg.m_NameOfPOI->text(), dlg.colour(), dlg.displayChoice());

#include "ui_define_poi_dlg.h"
#include "ui_edit_poi_dlg.h"

#include <QColor>
#include <QDialog>

#include <functional>

struct PatchPaintHost {
    std::function<void(int entry)> setCurrentPaintEntry;
    std::function<QColor(int entry)> paintBasicColor;
    // Paints patch poi onto the mesh as paint entry poi's region and redraws.
    std::function<void(int poi)> drawPOIAsMeshColor;
    // Replaces patch poi's vertices by paint entry poi's region; unset, the
    // "Set Vertices" button is disabled.
    std::function<void(int poi)> setPOIVertices;
};

class DefinePOIDlg : public QDialog, public Ui::DefinePOIDlg
{
    Q_OBJECT

public:
    explicit DefinePOIDlg(QWidget* parent = nullptr);

    PatchPaintHost host;
    int red = 255, green = 50, blue = 50;

    QColor colour() const { return QColor(red, green, blue); }
    void setColour(const QColor& c);
    // 2 "Show all POIs", 1 "Show new POI", 0 "Do not show POIs".
    int displayChoice() const;

public slots:
    void changedPaintIndex();
    void changedPOIColor();
};

class EditPOIDlg : public QDialog, public Ui::EditPOIDlg
{
    Q_OBJECT

public:
    explicit EditPOIDlg(QWidget* parent = nullptr);

    PatchPaintHost host;
    int poiIndex = -1;
    QString infoTextFolder;  // the folder of the POI file
    bool infoTextChanged = false;
    int red = 255, green = 50, blue = 50;

    QColor colour() const { return QColor(red, green, blue); }
    void setColour(const QColor& c);
    // The reference vertex shown and the mesh's vertex count it must stay under.
    void setLabelVertex(int vertex, int nrOfVertices);
    // The reference vertex after OK: the typed one when it lies on the mesh.
    int labelVertex() const { return m_labelVertex; }
    // The info-text file of the typed name; empty (with the message) when the
    // name would leave the folder.
    QString infoTextPath() const;

public slots:
    void changedPOIColor();
    void changedInfoText() { infoTextChanged = true; }
    bool saveInfoText();
    void renderInfoTextAsHTML();
    void drawPOIAsMeshColor();
    void setPOIVertices();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_labelVertex = -1;
    int m_nrOfVertices = 0;
};
