// The 3D view's TMS neuronavigation: the commands that forward to the
// scene's neuronavigation state and write into the open panel, the replay
// through the installed digitizer source, the panel's opener, and the three
// drawing sections (target point, pen, coil) with the distance read-out.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "emeg/dipole_tables.h"
#include "emeg/neuronavigation/digitizer_source.h"
#include "emeg/neuronavigation/neuronavigation_dlg.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "emeg/neuronavigation/target_point.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/scene_renderer.h"

#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QScreen>

#include <GL/gl.h>

namespace {

// Finds the one panel through the main window, whichever view it is bound to. The result is null
// before the panel is first opened and when there is no main window, so each caller tests it.
NeuronavigationDlg* panelOf()
{
    CerebrixZn* main = cxznMainWnd();
    return main ? main->neuronavigationDlg.data() : nullptr;
}

// A picture of the coil folder beside the program, else the copy held in the program.
QImage coilPicture(const char* name)
{
    const QString file = QString::fromLatin1(name);
    const QString beside = combinePathAndFileName(combinePathAndFileName(PathToCerebrix, kCoilPictureFolder), file);
    QImage image;
    // A file that exists but cannot be decoded falls through to the built-in copy. If that fails
    // too, the returned image is null, which switchCoilType tests for.
    if (!PathToCerebrix.isEmpty() && QFile::exists(beside) && image.load(beside))
        return image;
    image.load(QStringLiteral(":/neuronavigation/") + file);
    return image;
}

// Takes components from 0 to 255, so 51 becomes 0.2, and fixes alpha at 1. While colour tracking
// is on, the colour goes through glColor and the material argument plays no part; otherwise it is
// written to that material property on both faces.
void useColor(const std::array<int, 3>& c, GLenum material)
{
    const float rgba[4] = {float(c[0]) / 255.f, float(c[1]) / 255.f, float(c[2]) / 255.f, 1.f};
    if (g_SurfModuleColorTracking)
        glColor4fv(rgba);
    else
        glMaterialfv(GL_FRONT_AND_BACK, material, rgba);
}

// Vertex k takes three floats from index 3k in both arrays, so the normals must hold as many
// entries as the positions. An empty batch draws nothing.
void drawBatch(GLenum mode, const TriangleBatch& b)
{
    glBegin(mode);
    for (int k = 0; k < b.vertexCount(); ++k) {
        glNormal3fv(&b.normals[size_t(k) * 3]);
        glVertex3fv(&b.positions[size_t(k) * 3]);
    }
    glEnd();
}

void drawCylinder(const CylinderBatch& c)
{
    for (const TriangleBatch& strip : c.quadStrips)
        drawBatch(GL_QUAD_STRIP, strip);
    drawBatch(GL_TRIANGLES, c.cap);
}

// A render mode above 1 draws outlines; 1 or lower fills. Culling goes off so that the inner side
// of a tube is drawn too, and restoreCulling puts the view's own choice back when the section
// ends.
void pointState(int renderMode)
{
    glPolygonMode(GL_FRONT_AND_BACK, renderMode > 1 ? GL_LINE : GL_FILL);
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glLineWidth(1.0f);
}

void restoreCulling(const ViewingParams& v)
{
    glLineWidth(1.0f);
    if (v.cullBackFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

C3dVector mirrored(C3dVector p, bool mirrorZ)
{
    if (mirrorZ)
        p.z = -p.z;
    return p;
}

// A cylinder of the dipole drawing from `start` along `direction`.
void drawAlong(const C3dVector& start, const C3dVector& direction, const CylinderBatch& c)
{
    // The translation is issued before the rotation, so the cylinder turns about its own start
    // point and not about the scene's origin. When orientZOnto reports no rotation, the cylinder
    // is drawn along +z as it was built.
    glPushMatrix();
    glTranslatef(start.x, start.y, start.z);
    const AxisRotation r = orientZOnto({direction.x, direction.y, direction.z});
    if (r.rotate)
        glRotatef(r.angle, r.axis[0], r.axis[1], r.axis[2]);
    drawCylinder(c);
    glPopMatrix();
}

// The coil picture's texture: one GL name, freed with the context current.
class CoilTexture
{
public:
    CoilTexture() = default;
    CoilTexture(const CoilTexture&) = delete;
    CoilTexture& operator=(const CoilTexture&) = delete;
    CoilTexture(CoilTexture&& o) noexcept : m_name(std::exchange(o.m_name, 0)) {}
    CoilTexture& operator=(CoilTexture&& o) noexcept
    {
        // The swap hands the old name to the moved-from object, whose destructor frees it, so no
        // name is lost or deleted twice.
        std::swap(m_name, o.m_name);
        return *this;
    }
    ~CoilTexture()
    {
        if (m_name && QOpenGLContext::currentContext())
            glDeleteTextures(1, &m_name);
    }
    // Makes the GL name at the first upload and writes later pictures into the same name, so a
    // context must be current. The vector must hold kCoilTextureSize squared times 4 bytes,
    // because glTexImage2D reads that many through a bare pointer.
    void upload(const std::vector<unsigned char>& texels)
    {
        if (!m_name)
            glGenTextures(1, &m_name);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, kCoilTextureSize, kCoilTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
    }
    GLuint name() const { return m_name; }

private:
    GLuint m_name = 0;
};

// Draws one slot from the scene's neuronavigation state. It keeps a reference and reads the state
// again at each draw, so a changed value needs no notice to the section, but the state object has
// to outlive it. The instances share one sphere, while each has its own texture name and
// generation.
class NeuronavigationSection : public SceneRenderSection
{
public:
    NeuronavigationSection(SceneSectionSlot slot, Neuronavigation& n, std::shared_ptr<const DipoleSphere> sphere)
        : m_slot(slot), m_n(n), m_sphere(std::move(sphere))
    {
    }
    SceneSectionSlot slot() const override { return m_slot; }
    bool wanted(const SectionContext& c) const override
    {
        if (m_slot == SceneSectionSlot::TargetPoints)
            return !m_n.targetPoints.empty();
        // Target points were answered above, so they are wanted in selection passes as well. The
        // pen and the coil are left out there, and while slotDefineTargetPoint picks, so that they
        // cannot cover the mesh under the cursor.
        if (c.selecting || m_n.picking)
            return false;
        // The coil's own beam is drawn with the coil in the remaining slot, not here. A
        // showDigitizerPen of 0 or 1 means hidden.
        if (m_slot == SceneSectionSlot::CoilBeam)   // the pen
            return m_n.showDigitizerPen > 1;
        return m_n.showCoilModel || m_n.showCoilImage || m_n.showCoilBeam;
    }
    void draw(const SectionContext& c) override
    {
        const ViewingParams& v = c.scene->view;
        if (m_slot == SceneSectionSlot::TargetPoints)
            drawTargets(c);
        else if (m_slot == SceneSectionSlot::CoilBeam)
            drawPen(c.mirrorZ);
        else
            drawCoil(v, c.mirrorZ);
        restoreCulling(v);
    }

private:
    void drawTargets(const SectionContext& c)
    {
        // Targets are stored in mesh coordinates and drawn relative to the mesh centre: with a
        // centre of 128 on each axis, a target at (138, 128, 128) is drawn at (10, 0, 0). The pen
        // and the coil are drawn without this shift, so their positions must already be relative
        // to the centre.
        const SurfaceMesh* mesh = c.scene->currentMesh >= 0 ? &c.scene->meshes[size_t(c.scene->currentMesh)] : nullptr;
        const C3dVector centre = mesh ? C3dVector(mesh->centerX, mesh->centerY, mesh->centerZ)
                                      : C3dVector(128.f, 128.f, 128.f);
        for (const DipoleRecord& t : m_n.targetPoints) {
            // Flags of 0 hide a target without removing it from the list.
            if (t.flags == 0)
                continue;
            const C3dVector p = mirrored(t.position - centre, c.mirrorZ);
            useColor({t.red, t.green, t.blue}, GL_AMBIENT_AND_DIFFUSE);
            glPushMatrix();
            glTranslatef(p.x, p.y, p.z);
            drawBatch(GL_TRIANGLES, m_sphere->scaled(t.size));
            glPopMatrix();
        }
    }
    void drawPen(bool mirrorZ)
    {
        pointState(m_n.digitizerRenderMode);
        const PenTip& pen = m_n.pen;
        const C3dVector d = mirrored(pen.digitizerDirection, mirrorZ);
        const float cone = m_n.digitizerTipConeLength, r = m_n.digitizerTipRadius;
        // Both parts are placed backwards from the tip. With a tip distance of 100, a marker
        // distance of 50 and a cone of 20, back is 150: the shaft starts 150 behind the tip and is
        // 130 long, ending where the cone begins, and the cone covers the last 20.
        const float back = pen.distanceToDigitizerTip + pen.digitizerMarkerDistance;
        useColor(m_n.digitizerTipColor, GL_AMBIENT_AND_DIFFUSE);
        drawAlong(mirrored(pen.digitizerTip - pen.digitizerDirection * cone, mirrorZ), d,
                  dipoleCylinder(r, 0.1, cone, 20, 1, false));
        useColor(m_n.digitizerColor, GL_AMBIENT_AND_DIFFUSE);
        drawAlong(mirrored(pen.digitizerTip - pen.digitizerDirection * back, mirrorZ), d,
                  dipoleCylinder(r, r, back - cone, 20, 1, false));
    }
    void drawCoil(const ViewingParams& v, bool mirrorZ)
    {
        pointState(m_n.coilRenderMode);
        useColor(m_n.coilColor, GL_DIFFUSE);
        C3dMatrix m = m_n.coilMatrix();
        if (mirrorZ) {   // the mirrored scene: z of positions and directions negated
            C3dMatrix s;
            s.Scale(1.f, 1.f, -1.f);
            m = s * m * s;
        }
        // OpenGL reads a matrix column by column, so element (r, col) goes to index col * 4 + r.
        // The x translation at (0, 3) lands at index 12.
        float columnMajor[16];
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                columnMajor[col * 4 + r] = m(r, col);
        glPushMatrix();
        glMultMatrixf(columnMajor);
        if (m_n.showCoilModel)
            for (const CoilWing& w : coilWings(m_n.coil, m_n.coilRenderMode)) {
                drawBatch(GL_QUAD_STRIP, w.wall);
                drawBatch(GL_TRIANGLES, w.top);
                drawBatch(GL_TRIANGLES, w.bottom);
            }
        if (m_n.showCoilBeam) {
            useColor(m_n.coilBeamColor, GL_DIFFUSE);
            // The beam is drawn from its far end towards the coil: the origin moves back by the
            // beam length, the cylinder starts there with the end radius and reaches the coil with
            // the begin radius. The opposite translation afterwards is needed because the picture
            // is placed from the coil's origin.
            glTranslatef(0.f, 0.f, -m_n.coilBeamLength);
            drawCylinder(dipoleCylinder(m_n.coilBeamEndRadius, m_n.coilBeamBeginRadius, m_n.coilBeamLength, 20, 1,
                                        false));
            glTranslatef(0.f, 0.f, m_n.coilBeamLength);
        }
        if (m_n.showCoilImage && !m_n.coilTextureImage.empty())
            drawPicture(v);
        glPopMatrix();
    }
    void drawPicture(const ViewingParams& v)
    {
        // Uploads only when the picture has changed since this section last drew it, which
        // switchCoilType signals by raising coilTextureGeneration. The upload waits until here
        // because it needs the current GL context that drawing has.
        if (m_generation != m_n.coilTextureGeneration) {
            m_texture.upload(m_n.coilTextureImage);
            m_generation = m_n.coilTextureGeneration;

        }
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Fragments with an alpha of 0.5 or less are dropped before they reach the depth buffer,
        // so the clear parts of the picture do not hide things drawn later behind them. What
        // passes is blended by its alpha.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        glBindTexture(GL_TEXTURE_2D, m_texture.name());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // The texture is multiplied by the lit colour, so a white material lets the picture's own
        // colours through with only the shading added.
        const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        if (g_SurfModuleColorTracking)
            glColor4fv(white);
        else
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        const CoilPictureQuad q = coilPictureQuad(m_n.coil);
        const float a = q.halfSide;
        glPushMatrix();
        glTranslatef(q.offset.x, q.offset.y, q.offset.z);
        // Texture row 0 lies along the edge at y = +a and the last row along y = -a, so the
        // picture's rows run towards negative y. With a halfSide of 40 the square is 80 wide.
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0);
        glVertex3f(-a, a, 0);
        glTexCoord2f(0, 1);
        glVertex3f(-a, -a, 0);
        glTexCoord2f(1, 1);
        glVertex3f(a, -a, 0);
        glTexCoord2f(1, 0);
        glVertex3f(a, a, 0);
        glEnd();
        glPopMatrix();
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glFrontFace(GL_CCW);
        glDisable(GL_TEXTURE_2D);
        (void)v;
    }

    SceneSectionSlot m_slot;
    Neuronavigation& m_n;
    std::shared_ptr<const DipoleSphere> m_sphere;
    CoilTexture m_texture;
    int m_generation = -1;
};

}  // namespace

Neuronavigation& CXZNOpenGLView::neuronavigation()
{
    return Neuronavigation::of(m_scene);
}

// Gives the panel only when it is bound to this view, so a view that is not the bound one does not
// write its tip, markers or samples into it. Use panelOf where any open panel will do.
NeuronavigationPanel* CXZNOpenGLView::neuronavigationPanel()
{
    NeuronavigationDlg* dlg = panelOf();
    return dlg && dlg->glView == this ? dlg : nullptr;
}

void CXZNOpenGLView::installNeuronavigationSections()
{
    Neuronavigation& n = neuronavigation();
    auto sphere = std::make_shared<const DipoleSphere>(2);
    for (SceneSectionSlot slot : {SceneSectionSlot::TargetPoints, SceneSectionSlot::CoilBeam, SceneSectionSlot::Coil})
        m_renderer->addSection(std::make_unique<NeuronavigationSection>(slot, n, sphere));
    // A Ctrl click alone on the mesh makes the picked vertex the target while a panel exists.
    m_input->pickVertex = [this] {
        const int v = getSelectedVertexUsingUnprojection();
        if (m_input->pressModifiers == Qt::ControlModifier && panelOf() && v >= 0)
            defineNeuronavigationTargetPointFromVertex(v);
        // The normal vertex handling follows in either case, also when the pick gives a negative
        // index.
        processSelectedVertex(v);
    };
}

void CXZNOpenGLView::initTMSNeuronavigationVariables()
{
    Neuronavigation& n = neuronavigation();
    // Assigns into the existing object instead of replacing it, because the drawing sections hold
    // a reference to it.
    n = Neuronavigation();
}

// ---- Set-up and movie ----

void CXZNOpenGLView::buildRoleToChannelMap()
{
    Neuronavigation& n = neuronavigation();
    if (n.hasSetup)
        n.setup.buildRoleToChannelMap();
}

bool CXZNOpenGLView::saveDigitizerChannelSetup(QString fileName)
{
    QString why;
    if (writeDcpFile(fileName, neuronavigation().setup.channels, why))
        return true;
    showWarningMessageBox(why);
    return false;
}

bool CXZNOpenGLView::loadDigitizerChannelSetup(QString fileName)
{
    std::vector<DigitizerChannel> read;
    QString why;
    // The file is read into a local list first, and a failed read stops before loadSetup is
    // called. Either step leaves its reason in why for the one warning.
    if (!readDcpFile(fileName, read, why) || !neuronavigation().loadSetup(std::move(read), dipoleTables().dipoles, why)) {
        showWarningMessageBox(why);
        return false;
    }
    showMarkerDisplayInPanel();
    return true;
}

bool CXZNOpenGLView::loadDigitizedMarkerPointsMovie(QString fileName)
{
    if (!m_scene.current())
        return false;
    MarkerMovie movie;
    QString why;
    Neuronavigation& n = neuronavigation();
    // A failure with an empty why returns false without a message, so the caller cannot count on
    // the user having been told.
    if (!readDmpFile(fileName, movie, why) || !n.loadMovie(movie, dipoleTables().dipoles, why)) {
        if (!why.isEmpty())
            showWarningMessageBox(why);
        return false;
    }
    // This has to come before the movie is moved into the replay source below, which takes its
    // contents away. The state's own movie, which runDigitizedPointsMovie plays, is filled by
    // loadMovie above.
    if (NeuronavigationPanel* p = neuronavigationPanel(); p && movie.version == 2)
        p->setFiducialSamples(movie.fiducialSamples);
    setDigitizerSource(std::make_unique<DmpReplaySource>(std::move(movie), n.penButtonChannel));
    showMarkerDisplayInPanel();
    return true;
}

bool CXZNOpenGLView::initDigitizedMarkerDisplay(int sampleIndex)
{
    if (!neuronavigation().initDigitizedMarkerDisplay(sampleIndex, dipoleTables().dipoles))
        return false;
    showMarkerDisplayInPanel();
    return true;
}

void CXZNOpenGLView::showMarkerDisplayInPanel()
{
    const Neuronavigation& n = neuronavigation();
    if (NeuronavigationPanel* p = neuronavigationPanel()) {
        p->checkShowOptions(n.showDigitizerPen > 1, n.showCoilModel, n.showCoilImage, n.showCoilBeam);
        p->showTip(n.pen.digitizerTip);
    }
}

// Shows one sample: the state works out the marker positions, the marks are placed again, and the
// bound panel gets the rows. When the state refuses the sample, marks and panel stay as they were.
void CXZNOpenGLView::updateDigitizedPoint(int sampleIndex)
{
    Neuronavigation& n = neuronavigation();
    if (!n.updateDigitizedPoint(sampleIndex, dipoleTables().dipoles))
        return;
    n.placeMarks(dipoleTables().dipoles);
    if (NeuronavigationPanel* p = neuronavigationPanel()) {
        // A marker that was not seen in this sample is skipped, so its row keeps the last position
        // shown. The panel counts samples from 1, so index 0 is shown as 1.
        for (int c = 0; c < n.channelCount(); ++c)
            if (markerSeen(n.markerPos[size_t(c)].x))
                p->showMarkerRow(c, n.markerPos[size_t(c)]);
        p->showCurrentSample(sampleIndex + 1);
    }
}

void CXZNOpenGLView::determineHeadMarkerCoordSystem(int)
{
    neuronavigation().determineHeadMarkerCoordSystem();
}

void CXZNOpenGLView::computePositionOfDigitizerTip(int)
{
    Neuronavigation& n = neuronavigation();
    n.computePositionOfDigitizerTip();
    if (NeuronavigationPanel* p = neuronavigationPanel())
        p->showTip(n.pen.digitizerTip);
}

void CXZNOpenGLView::computePositionOfCoil(int)
{
    neuronavigation().computePositionOfCoil(dipoleTables().dipoles);
}

// Plays the loaded movie in a loop on this thread, handing each sample's raw triples to the state
// as a live frame would. Pending events are processed between samples, so the user can close the
// view or load something else while it runs.
void CXZNOpenGLView::runDigitizedPointsMovie()
{
    const QPointer<CXZNOpenGLView> self(this);
    const int samples = neuronavigation().movie.samples;
    for (int s = 0; s < samples; ++s) {
        Neuronavigation& n = neuronavigation();
        // The movie may have been replaced while events ran. If 500 samples were counted at the
        // start and a movie of 200 is loaded at sample 300, the loop ends here instead of reading
        // past the new data. A longer movie does not extend the loop.
        if (s >= n.movie.samples)
            return;
        n.currentDigitizedSample = s;
        std::vector<C3dVector> triples(size_t(n.movie.channels));
        for (int c = 0; c < n.movie.channels; ++c)
            triples[size_t(c)] = n.movie.raw(s, c);
        n.showRawTriples(triples, dipoleTables().dipoles);
        if (NeuronavigationPanel* p = neuronavigationPanel())
            p->showTip(n.pen.digitizerTip);
        // The distances are renewed before the repaint, so the read-out painted in the view
        // belongs to the same sample as the coil.
        updateTargetPointDistanceInfo();
        processPendingEvents();
        if (!self)   // the window went meanwhile
            return;
        refreshWindow();
    }
}

void CXZNOpenGLView::setDigitizerSource(std::unique_ptr<DigitizerSource> source)
{
    // Takes ownership and destroys the previous source, which also ends its connections. A null
    // pointer just removes the source.
    m_digitizerSource = std::move(source);
    if (!m_digitizerSource)
        return;
    connect(m_digitizerSource.get(), &DigitizerSource::frameArrived, this, &CXZNOpenGLView::showDigitizerFrame);
    // The recording flag is global, so the button is refreshed on whichever panel is open, not
    // only on one bound to this view.
    connect(m_digitizerSource.get(), &DigitizerSource::finished, this, [this] {
        ZebrisIsRecording = false;
        if (NeuronavigationDlg* dlg = panelOf())
            dlg->updateRecordImageState();
    });
}

// Starts the installed source unless there is none or it is already running. The pen button
// channel is handed over before the start. A text in why is only information: once the user has
// closed the message, the recording still goes ahead.
void CXZNOpenGLView::runZebrisDigitizerForNeuronavigation()
{
    if (!m_digitizerSource || m_digitizerSource->isRunning())
        return;
    Neuronavigation& n = neuronavigation();
    QString why;
    m_digitizerSource->setPenButtonChannel(n.penButtonChannelForRecording(why));
    // A recording starts with the button up.
    n.penButton.penButtonDown = n.penButton.penButtonWasDown = n.penButton.penButtonCancelled = false;
    if (!why.isEmpty()) {
        const QPointer<CXZNOpenGLView> self(this);
        showInfoMessageBox(why);
        // The message box runs its own event loop, in which the view can be destroyed, the source
        // removed or the recording switched off, so all three are tested again before the start.
        if (!self || !m_digitizerSource || !ZebrisIsRecording)
            return;
    }
    m_digitizerSource->start();
}

void CXZNOpenGLView::stopDigitizerSource()
{
    if (m_digitizerSource)
        m_digitizerSource->stop();
}

// Handles one live frame: positions first, then the button, then distances and repaint. With this
// order a pen action finds the tip of this very frame already in the state.
void CXZNOpenGLView::showDigitizerFrame(const std::vector<C3dVector>& triples, bool penButtonDown)
{
    Neuronavigation& n = neuronavigation();
    n.showRawTriples(triples, dipoleTables().dipoles);
    if (NeuronavigationPanel* p = neuronavigationPanel())
        p->showTip(n.pen.digitizerTip);
    // Every change of the button, and every frame while it is held (a long press cancels).
    if (penButtonDown != n.penButton.penButtonDown || penButtonDown) {
        // Keeps the last two button states so that the check can tell press, hold and release
        // apart. For frames up, down, down, up, up it is called on the second, third and fourth,
        // with was/down pairs of false/true, true/true and true/false.
        n.penButton.penButtonWasDown = n.penButton.penButtonDown;
        n.penButton.penButtonDown = penButtonDown;
        checkStickButton();
    }
    updateTargetPointDistanceInfo();
    refreshWindow();
}

void CXZNOpenGLView::checkStickButton()
{
    Neuronavigation& n = neuronavigation();
    NeuronavigationDlg* dlg = panelOf();
    // The check is called without a panel too, and is told so by its first argument; the action it
    // returns is then dropped.
    const PenAction a = n.penButton.check(dlg != nullptr, n.currentFiducialIndex);
    if (dlg)
        dlg->applyPenAction(a);
}

// ---- Coil ----

void CXZNOpenGLView::switchCoilType(int coilType)
{
    NeuronavigationDlg* dlg = panelOf();
    if (!dlg || coilType < 0 || coilType >= kCoilModelCount)
        return;
    const CoilModelShape& spec = coilModels()[size_t(coilType)];
    const QImage texture = coilPicture(spec.texturePicture);
    if (texture.isNull()) {
        showWarningMessageBox(QStringLiteral("INFO - Could not read \"%1\" image file.").arg(QLatin1String(spec.texturePicture)));
        return;
    }
    Neuronavigation& n = neuronavigation();
    n.coil.coilImageWidth = float(texture.width());
    n.coil.coilImageHeight = float(texture.height());
    n.coilTextureImage = coilTexture(texture);
    // Raising the number is what makes the coil section upload the new picture at its next draw;
    // no GL call is made here.
    ++n.coilTextureGeneration;
    const QImage panelPicture = coilPicture(spec.panelPicture);
    if (panelPicture.isNull()) {
        showWarningMessageBox(QStringLiteral("INFO - Could not read \"%1\" image file.").arg(QLatin1String(spec.panelPicture)));
        return;
    }
    n.coil.applyModel(coilType);
    dlg->showCoilPicture(panelPicture);
    if (CerebrixZn* main = cxznMainWnd())
        main->currentCoilType = coilType;
}

void CXZNOpenGLView::fitCoilToDigitizedPoints()
{
    if (!m_scene.current())
        return;
    const PointRegistration r = neuronavigation().fitCoilToDigitizedPoints();
    if (!reportRegistration(r))
        return;
    refreshWindow();
}

// Logs every line of the result whatever the outcome, then tells the user about a failure. Too few
// points counts as information, any other failure as a warning. Callers go on only when it returns
// true.
bool CXZNOpenGLView::reportRegistration(const PointRegistration& r)
{
    for (const QString& line : r.log)
        appendLogLine(line);
    switch (r.status) {
    case PointRegistration::Status::Fitted:
        return true;
    case PointRegistration::Status::TooFewPoints:
        showInfoMessageBox(r.message);
        return false;
    default:
        showWarningMessageBox(r.message);
        return false;
    }
}

// ---- Registration and targets ----

void CXZNOpenGLView::fitDigitizedFiducialsToMesh()
{
    const SurfaceMesh* mesh = m_scene.current();
    const HeadFiducials& meshFiducials = dipoleTables().fiducials;
    // Only a missing mesh together with complete fiducials ends the call here. With incomplete
    // fiducials it goes on to the fit, using a zero centre if there is no mesh, and reports what
    // the fit returns.
    if (!mesh && meshFiducials.allDefined())
        return;
    const C3dVector centre = mesh ? C3dVector(mesh->centerX, mesh->centerY, mesh->centerZ) : C3dVector(0.f, 0.f, 0.f);
    Neuronavigation& n = neuronavigation();
    const PointRegistration r = n.fitDigitizedFiducialsToMesh(meshFiducials, centre, dipoleTables().dipoles);
    if (!reportRegistration(r))
        return;
    // The fit changes how digitizer positions map onto the mesh, so markers, pen tip and coil of
    // the current sample are worked out again before the repaint.
    updateDigitizedPoint(n.currentDigitizedSample);
    computePositionOfDigitizerTip(n.currentDigitizedSample);
    computePositionOfCoil(n.currentDigitizedSample);
    refreshWindow();
}

void CXZNOpenGLView::applyCoregistrationMatrixToDipoles()
{
    neuronavigation().placeMarks(dipoleTables().dipoles);
}

void CXZNOpenGLView::defineNeuronavigationTargetPointFromVertex(int vertexIndex)
{
    const SurfaceMesh* mesh = m_scene.current();
    if (!mesh || vertexIndex < 0 || vertexIndex >= mesh->nrOfVertices)
        return;
    const size_t v = size_t(vertexIndex);
    // The new target replaces the whole list, so there is one target at most after a pick. The
    // panel numbers targets from 1, hence the 1 below. No repaint is asked for here.
    neuronavigation().targetPoints = {targetPointRecord(C3dVector(mesh->vertexX[v], mesh->vertexY[v], mesh->vertexZ[v]))};
    if (NeuronavigationPanel* p = panelOf())
        p->selectTarget(1);
}

void CXZNOpenGLView::slotDefineTargetPoint()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    Neuronavigation& n = neuronavigation();
    DipoleTables& dipoles = dipoleTables();
    const bool showDipoles = dipoles.showDipoles;
    // Dipoles, pen and coil are kept out of the picking pass so that the vertex found lies on the
    // mesh and not on something drawn in front of it. Both switches are put back before the result
    // is tested, so a missed pick cannot leave them changed.
    dipoles.showDipoles = false;
    n.picking = true;
    const int vertex = getSelectedVertexUsingUnprojection();
    n.picking = false;
    dipoles.showDipoles = showDipoles;
    if (vertex < 0 || vertex >= mesh->nrOfVertices)
        return;
    const size_t v = size_t(vertex);
    // While the linked mesh is shown, the target takes the linked position of the vertex, which is
    // where the user clicked. An index beyond the linkedX array falls back to the mesh's own
    // coordinates.
    const bool folded = mesh->linkedMeshOn && v < mesh->linkedX.size();
    n.targetPoints = {targetPointRecord(folded ? C3dVector(mesh->linkedX[v], mesh->linkedY[v], mesh->linkedZ[v])
                                               : C3dVector(mesh->vertexX[v], mesh->vertexY[v], mesh->vertexZ[v]))};
    if (NeuronavigationDlg* dlg = panelOf())
        dlg->TargetPointSpBx->setValue(1);
    refreshWindow();
}

void CXZNOpenGLView::updateTargetPointDistanceInfo()
{
    NeuronavigationPanel* p = panelOf();
    if (!p)
        return;
    const SurfaceMesh* mesh = m_scene.current();
    // The fallback centre is the one drawTargets uses, so the distances fit the picture on the
    // screen without a mesh too.
    const C3dVector centre = mesh ? C3dVector(mesh->centerX, mesh->centerY, mesh->centerZ)
                                  : C3dVector(128.f, 128.f, 128.f);
    Neuronavigation& n = neuronavigation();
    if (!n.updateTargetPointDistanceInfo(p->selectedTarget(), centre))
        return;
    p->showDistances(roundedDistance(n.coilTargetDistance), roundedDistance(n.beamTargetDistance));
}

void CXZNOpenGLView::paintNeuronavigationTexts()
{
    // Asks the scene for the component itself and accepts that there may be none, in which case
    // nothing is painted. Selection passes get no text either.
    Neuronavigation* n = m_scene.component<Neuronavigation>();
    if (!n || n->targetPoints.empty() || !m_canvas || m_scene.render.selecting())
        return;
    const QFont font(QApplication::font().family(), 12, QFont::Bold);
    const QFontMetrics metrics(font);
    // The beam label sets the column for both values. With a text height of 20 the baselines lie
    // at 22 and 47 in a picture 52 high.
    const int h = metrics.height(), w = metrics.horizontalAdvance(QStringLiteral("Beam-Target Distance: "));
    // Drawn into a picture first: the glyphs then do not depend on the GL state the scene left.
    QImage texts(w + 10 + metrics.horizontalAdvance(QStringLiteral("-00000")), 2 * h + 12,
                 QImage::Format_ARGB32_Premultiplied);
    texts.fill(Qt::transparent);
    {
        QPainter p(&texts);
        p.setFont(font);
        p.setPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f));
        p.drawText(10, h + 2, QStringLiteral("Coil-Target Distance: "));
        p.drawText(10, 2 * h + 7, QStringLiteral("Beam-Target Distance: "));
        p.drawText(w + 10, h + 2, QString::number(roundedDistance(n->coilTargetDistance)));
        // Only the beam distance is coloured by its value; the labels and the coil distance keep
        // the grey pen.
        const auto c = beamDistanceColor(n->beamTargetDistance);
        p.setPen(QColor::fromRgbF(c[0], c[1], c[2]));
        p.drawText(w + 10, 2 * h + 7, QString::number(roundedDistance(n->beamTargetDistance)));
    }
    QPainter painter(m_canvas);
    painter.drawImage(0, 0, texts);
}

// ---- The panel ----

void CXZNOpenGLView::callDigitizerNeuronavigationDlg()
{
    CerebrixZn* main = cxznMainWnd();
    if (!m_scene.current() || !main)
        return;
    // Puts the panel at the main window's left edge, level with the central area and as high as
    // that area, but no lower than its contents need: an area of 900 with a minimum of 700 gives
    // 900, an area of 500 gives 700.
    auto place = [main](QWidget* dlg) {
        const QWidget* area = main->centralWidget();
        const int top = area ? area->mapToGlobal(QPoint(0, 0)).y() : main->geometry().top();
        dlg->move(main->geometry().left(), top);
        const int height = area ? area->frameGeometry().height() : dlg->height();
        dlg->resize(dlg->width(), std::max(height, dlg->minimumSizeHint().height()));
    };
    NeuronavigationDlg* dlg = main->neuronavigationDlg;
    Neuronavigation& n = neuronavigation();
    // The command works as a toggle. A visible panel is hidden, even if it is bound to another
    // view; a hidden one is bound to this view if needed and shown again. Only the first call
    // builds the panel.
    if (dlg) {
        if (dlg->isVisible()) {
            dlg->hide();
            return;
        }
        if (dlg->glView != this) {
            // Another view (the last one may have closed): the panel shows this one's state.
            dlg->bindView(this);
            if (!n.hasSetup)
                n.installDefaultSetup();
            dlg->showViewState();
            {
                // Signals are held back so that setting the index does not start a coil change of
                // its own; the direct call below then loads the coil for this view.
                const QSignalBlocker block(dlg->CoilSelectionBox);
                dlg->CoilSelectionBox->setCurrentIndex(main->currentCoilType);
            }
            switchCoilType(main->currentCoilType);
        }
        place(dlg);
        dlg->show();
        return;
    }
    dlg = new NeuronavigationDlg(main);
    dlg->setObjectName(QStringLiteral("NeuronavigationDlg"));
    dlg->bindView(this);
    // The pointer has to be set before switchCoilType is called below, because that finds the
    // panel through panelOf and returns at once without one.
    main->neuronavigationDlg = dlg;
    {
        // The boxes are filled from the state with signals blocked, so that no handler can write a
        // rounded value back over the exact one.
        const QSignalBlocker a(dlg->DistanceToDigitizerTipSpBx), b(dlg->PenButtonChannelSpBx),
            c(dlg->PenButtonCancelIntervalSpBx);
        dlg->DistanceToDigitizerTipSpBx->setValue(roundHalfUp(n.pen.distanceToDigitizerTip));
        // Channels count from 0 in the state and from 1 in the panel, so index 7 shows as 8.
        dlg->PenButtonChannelSpBx->setValue(n.penButtonChannel + 1);
        dlg->PenButtonCancelIntervalSpBx->setValue(n.penButton.penButtonCancelDuration);
    }
    n.installDefaultSetup();
    dlg->initSetupTable();
    dlg->clickedRenderStickFilled();
    dlg->clickedRenderCoilFilled();
    dlg->ShowCoilModelOption->setChecked(n.showCoilModel);
    QPixmap swatch(22, 14);
    swatch.fill(QColor(n.digitizerColor[0], n.digitizerColor[1], n.digitizerColor[2]));
    dlg->DititizerColorBtn->setIcon(QIcon(swatch));
    // The first icon keeps its own picture when the pixmap is filled again, since Qt pixmaps are
    // copied on write.
    swatch.fill(QColor(n.coilBeamColor[0], n.coilBeamColor[1], n.coilBeamColor[2]));
    dlg->BeamColorBtn->setIcon(QIcon(swatch));
    {
        const QSignalBlocker a(dlg->BeamBeginRadiusSpBx), b(dlg->BeamEndRadiusSpBx), c(dlg->BeamLengthSpBx);
        dlg->BeamBeginRadiusSpBx->setValue(roundHalfUp(n.coilBeamBeginRadius));
        dlg->BeamEndRadiusSpBx->setValue(roundHalfUp(n.coilBeamEndRadius));
        dlg->BeamLengthSpBx->setValue(roundHalfUp(n.coilBeamLength));
    }
    dlg->CoilSelectionBox->clear();
    for (const CoilModelShape& m : coilModels())
        dlg->CoilSelectionBox->addItem(QString::fromLatin1(m.name));
    {
        QLineEdit* const fields[] = {dlg->ScaleZebrisXCoordinatesValue, dlg->ScaleZebrisYCoordinatesValue,
                                     dlg->ScaleZebrisZCoordinatesValue};
        const float factors[] = {n.scale.x, n.scale.y, n.scale.z};
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker block(fields[i]);
            // A scale factor is shown as a percentage above or below 1, so 1.02 appears as 2 and
            // 0.95 as -5. Six digits hide the rounding noise of the float.
            fields[i]->setText(QString::number((double(factors[i]) - 1.0) * 100.0, 'g', 6));
        }
    }
    // Adding the first item has already made entry 0 current, so setting index 0 sends no change
    // signal. The direct call below loads the coil whatever the index is.
    dlg->CoilSelectionBox->setCurrentIndex(main->currentCoilType);
    switchCoilType(main->currentCoilType);
    // 0 stands for no target and 1 for the single target the list holds after a pick.
    dlg->TargetPointSpBx->setRange(0, 1);
    dlg->RecordBtn->setText(QString());
    dlg->updateRecordImageState();
    place(dlg);
    dlg->SetupTab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The Ignored policies keep the size hints of these two pages out of the layout, so the panel
    // opens at the size the setup page needs.
    dlg->RecordingTab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    dlg->FiducialsTab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (dlg->layout())
        dlg->layout()->activate();
    dlg->setMaximumSize(32000, 32000);
    dlg->show();
    slotSceneOverviewDlg();
}
