/*
 * Collects file names and leaves them in public members, which the caller reads after the dialog
 * was accepted; no file is opened here. Each browse slot hands the chooser's answer to
 * takeChosenFile, which changes the member and its edit together or not at all. The source mesh
 * name also decides where the search for the mapping file starts. Accepting does not require every
 * field to be filled, so names can still be empty.
 */
#include "surface/alignment/dialogs/copy_poi_labels_dlg.h"

#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/dialogs/chosen_file_field.h"

CopyPOILabelsDlg::CopyPOILabelsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CopyPOILabelsDlgBase(parent, name, modal, flags)
{
    connect(CopyPOIsBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowsePOIFileOfTargetMeshBtn, &QPushButton::clicked, this, &CopyPOILabelsDlg::clickedBrowseTargetMeshPOIFile);
    connect(BrowseSourceMeshBtn, &QPushButton::clicked, this, &CopyPOILabelsDlg::clickedBrowseSourceMesh);
    connect(BrowseSourceMeshSSMBtn, &QPushButton::clicked, this, &CopyPOILabelsDlg::clickedBrowseSourceMeshMappingFile);
}

// Meant for a name the caller already has: unlike the browse slots it stores the name as given,
// without testing the extension or converting backslashes.
void CopyPOILabelsDlg::setSourceMeshFile(const QString& fileName)
{
    m_SourceMeshFileName = fileName;
    SourceMeshFile->setToolTip(fileName);
    SourceMeshFile->setText(getFileNameFromFullFileName(fileName));
}

void CopyPOILabelsDlg::clickedBrowseTargetMeshPOIFile()
{
    // The flag is false by default, so the caller has to set it before the dialog runs or the
    // neurological hint appears at each browse.
    if (!m_RadiologicalConvention)
        showInfoMessageBox(QStringLiteral(
            "INFO - You are currently using a mesh in neurological convention. In order to select the proper hemisphere "
            "for the POI files of the provided atlas brains,\nselect the opposite hemisphere than you see in the surface "
            "module, i.e. if you see the left hemisphere, select a POI file with a \"RH\" in the name and\nif you see "
            "the right hemisphere, select a POI file with a \"LH\" in the name.\n"));
    const QString chosen =
        chooseOpenFileName(this, QStringLiteral("Open POI File"),
                           combinePathAndFileName(PathToCerebrix, QStringLiteral("AtlasBrains")),
                           QStringLiteral("Patches-Of-Interest files (*.poi)"));
    // Cancel yields an empty name, which is refused here, so the POI file chosen before remains.
    takeChosenFile(chosen, QStringLiteral("poi"), m_TargetMeshPOIFileName, TargetMeshPOIFile);
}

void CopyPOILabelsDlg::clickedBrowseSourceMesh()
{
    const QString chosen = chooseOpenFileName(this, QStringLiteral("Open SRF File"), getCurrentDir(),
                                              QStringLiteral("Sphere mesh files (*.srf)"));
    takeChosenFile(chosen, QStringLiteral("srf"), m_SourceMeshFileName, SourceMeshFile);
}

void CopyPOILabelsDlg::clickedBrowseSourceMeshMappingFile()
{
    // The chooser opens in the folder of the source mesh, so choosing the mesh first leads
    // straight to the files beside it.
    const QString chosen = chooseOpenFileName(this, QStringLiteral("Open SSM File"),
                                              getPathFromFullFileName(m_SourceMeshFileName),
                                              QStringLiteral("Aligned sphere mapping files (*.ssm)"));
    takeChosenFile(chosen, QStringLiteral("ssm"), m_SSMFileName, SourceMeshSphereToSphereMappingFile);
}
