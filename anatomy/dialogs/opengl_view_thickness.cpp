// The 3D view's cortical thickness analysis: the dialog on the view's current
// mesh and linked document, through the view's surface operations.
#include "anatomy/dialogs/cortical_thickness_analysis_dlg.h"
#include "anatomy/thickness/thickness_surface_host.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/ssm_file.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QPointer>

namespace {

// Connects the dialog to one 3D view. Most calls are passed straight on; those that replace
// meshes, maps or patches first obtain the user's consent, and hold a ReplaceGranted object while
// the load runs.
class OpenGLViewThicknessHost : public ThicknessSurfaceHost
{
public:
    explicit OpenGLViewThicknessHost(CXZNOpenGLView& view) : m_view(view) {}

    SurfaceMesh* currentMesh() override { return m_view.scene().current(); }
    QString currentMeshFileName() override { return m_view.scene().currentFileName; }
    CerebrixZnDoc* linkedDocument() override { return m_view.associatedDoc(); }
    // The mesh load of a run that asked first (mayReplace) replaces unasked.
    bool loadMesh(const QString& fileName) override
    {
        // Constructed only after a consent given in mayReplace. As a local it lasts until
        // slotLoadMesh has returned.
        std::optional<ReplaceGranted> asked;
        if (m_meshesAsked)
            asked.emplace(m_view.scene(), ReplacedContent::Meshes);
        // A consent covers one load; the next loadMesh without a new mayReplace runs without the
        // grant.
        m_meshesAsked = false;
        return m_view.slotLoadMesh(fileName);
    }
    // The maps load asks about the document's maps itself.
    bool mayReplace(bool mesh, bool /*nativeMaps*/) override
    {
        // Without a mesh to replace, nothing is asked, any earlier consent is dropped and the
        // answer is true. With one, the user's answer is both remembered and returned.
        m_meshesAsked = mesh && ::mayReplace(m_view.scene(), ReplacedContent::Meshes);
        return !mesh || m_meshesAsked;
    }
    bool createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear) override
    {
        return m_view.createCortexThicknessSMPUsingLaplaceGradients(useFolded, trilinear);
    }
    // Loads that replace the mesh's maps or patches ask what closing the window asks.
    bool loadSMPs(const QString& fileName) override
    {
        // The question can let the view be closed, so m_alive is tested after it and before m_view
        // is used again.
        if (!::mayReplace(m_view.scene(), ReplacedContent::SurfaceMaps) || !m_alive)
            return false;
        const ReplaceGranted asked(m_view.scene(), ReplacedContent::SurfaceMaps);
        return m_view.loadSMPs(fileName);
    }
    bool saveSMPs(const QString& fileName) override { return m_view.saveSMPs(fileName); }
    void showSMP(int index) override { m_view.showSMP(index); }
    bool overlaySMP() override { return m_view.overlaySMP(); }
    void updateCurrentMesh() override { m_view.updateCurrentMesh(); }
    bool loadPOIFile(const QString& fileName, bool append) override
    {
        SurfaceMesh* mesh = currentMesh();
        // Appending replaces nothing and therefore needs no question.
        if (!mesh || (!append && !::mayReplace(m_view.scene(), ReplacedContent::Patches)))
            return false;
        // While the question was open the view may have gone or switched to another mesh. The old
        // pointer is just compared here and used only if it is still the current one.
        if (!m_alive || currentMesh() != mesh)
            return false;
        const ReplaceGranted asked(*mesh, ReplacedContent::Patches);
        if (!::loadPOIFile(*mesh, fileName, append))
            return false;
        m_view.refreshWindow();
        return true;
    }
    bool readSphereToSphereMappingForSingleStudy(const QString& fileName, SurfaceMesh& mesh) override
    {
        return ::readSphereToSphereMappingForSingleStudy(fileName, mesh);
    }

private:
    CXZNOpenGLView& m_view;
    bool m_meshesAsked = false;
    // Initialized from m_view and therefore declared after it, because members are initialized in
    // declaration order.
    const QPointer<CXZNOpenGLView> m_alive{&m_view};   // a question may outlast the view
};

}  // namespace

// Prepares the dialog with the linked document's map file and the current mesh, then runs it
// modally. Full names go into the members, and the edit fields show the names without folders.
void CXZNOpenGLView::analyzeCortexThickness()
{
    CorticalThicknessAnalysisDlg dlg(cxznMainWnd());
    const DialogWatch watch(this, &dlg);   // its host is this view
    dlg.setObjectName(QStringLiteral("CorticalThicknessAnalysisDlg"));
    OpenGLViewThicknessHost host(*this);
    // The dialog stores just the pointer, so host has to live until runDialogOver returns.
    dlg.setHost(&host);
    dlg.TrilinearIntegrationOp->setChecked(true);
    const CerebrixZnDoc* doc = associatedDoc();
    // A view without a linked document gives an empty name, and the edit field is left as it is.
    dlg.m_GradientsVMPFileName = doc ? doc->cmpFileName : QString();
    if (!dlg.m_GradientsVMPFileName.isEmpty())
        dlg.GradientsVMPFileEd->setText(getFileNameFromFullFileName(dlg.m_GradientsVMPFileName));
    dlg.m_SRFFileName = scene().currentFileName;
    dlg.SRFFileEd->setText(getFileNameFromFullFileName(dlg.m_SRFFileName));
    dlg.recommendSMPFileName();
    (void)runDialogOver(dlg, watch);
}
