#pragma once
// The VRML export options: one of three colour modes (the three boxes act as
// one choice) and the VRML version, which the export does not read (it always
// writes VRML 1.0).

#include "surface/mesh/mesh_exports.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QPushButton;
class QRadioButton;

class ExportVRMLDlg : public QDialog
{
    Q_OBJECT
public:
    ExportVRMLDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags f = {});

    VrmlColors colors() const;

    QCheckBox* m_ExportColorPerVertex = nullptr;
    QCheckBox* m_ExportColorPerFace = nullptr;
    QCheckBox* m_ExportOneColor = nullptr;
    QRadioButton* m_VRML_V1 = nullptr;
    QRadioButton* m_VRML_V2 = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// Runs the dialog; the colour mode, or none when it was cancelled.
std::optional<VrmlColors> askVrmlColors(QWidget* parent);
