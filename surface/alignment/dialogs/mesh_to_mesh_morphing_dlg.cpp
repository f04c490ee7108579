/*
 * Collects four file names through four browse buttons that share one helper. Each button's slot
 * passes browse its caption, filter and extension together with the member string and the line
 * edit that belong to it. The start button accepts directly, and the caller then reads the public
 * member strings, not the widgets.
 */
#include "surface/alignment/dialogs/mesh_to_mesh_morphing_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/dialogs/chosen_file_field.h"

namespace {
const QString kMeshFilter = QStringLiteral("Folded sphere mesh files (*.srf)");
const QString kSsmFilter = QStringLiteral("Aligned sphere mapping files (*.ssm)");
}  // namespace

MeshToMeshMorphingDlg::MeshToMeshMorphingDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MeshToMeshMorphingDlgBase(parent, name, modal, flags)
{
    // Nothing is checked between the click and accept, so the caller can receive empty names, for
    // instance when no SSM file was chosen.
    connect(StartMorphingBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseMesh1Btn, &QPushButton::clicked, this, &MeshToMeshMorphingDlg::clickedBrowseMesh1);
    connect(BrowseMesh2Btn, &QPushButton::clicked, this, &MeshToMeshMorphingDlg::clickedBrowseMesh2);
    connect(BrowseSSM1Btn, &QPushButton::clicked, this, &MeshToMeshMorphingDlg::clickedBrowseSSM1);
    connect(BrowseSSM2Btn, &QPushButton::clicked, this, &MeshToMeshMorphingDlg::clickedBrowseSSM2);
}

void MeshToMeshMorphingDlg::browse(const QString& caption, const QString& filter, const QString& extension,
                                   QString& field, QLineEdit* edit)
{
    // The chooser's answer goes on unfiltered, including an empty one after a cancel, so
    // takeChosenFile is the one place that decides what happens to the field and its edit.
    takeChosenFile(chooseOpenFileName(this, caption, getCurrentDir(), filter), extension, field, edit);
}

void MeshToMeshMorphingDlg::clickedBrowseMesh1()
{
    browse(QStringLiteral("Select SRF File"), kMeshFilter, QStringLiteral("srf"), m_Mesh1File, m_Mesh1FileName);
}

void MeshToMeshMorphingDlg::clickedBrowseMesh2()
{
    browse(QStringLiteral("Select SRF File"), kMeshFilter, QStringLiteral("srf"), m_Mesh2File, m_Mesh2FileName);
}

void MeshToMeshMorphingDlg::clickedBrowseSSM1()
{
    // Member and line edit must be a matching pair: the caller reads m_SSM1File while the user
    // sees the edit, so crossing the pairs would show one file and use another.
    browse(QStringLiteral("Select SSM File"), kSsmFilter, QStringLiteral("ssm"), m_SSM1File,
           m_SphereToSphereMappingFile1);
}

void MeshToMeshMorphingDlg::clickedBrowseSSM2()
{
    browse(QStringLiteral("Select SSM File"), kSsmFilter, QStringLiteral("ssm"), m_SSM2File,
           m_SphereToSphereMappingFile2);
}
