// The 3D view's side of its movies: the two menu slots that open the movie
// windows, the hooks a frame calls, the screen bitmap drawn in its slot of
// the scene, and the clean-up of the movie windows when a view goes.
#include "surface/movies/opengl_view_movies.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/settings_globals.h"
#include "app/workspace_zn.h"
#include "foundation/feedback.h"
#include "surface/movies/movie_frames.h"
#include "surface/movies/movie_playback.h"
#include "surface/movies/movie_studio.h"
#include "surface/movies/scene_movie.h"
#include "surface/movies/vertex_movie_dlg.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/scene_renderer.h"

#include <QMdiArea>

#include <GL/gl.h>

namespace {

// The screen bitmap of the scene movie: a 512 x 512 texture made from the
// view's buffer whenever a frame asks, on one quad placed in the scene or,
// for the player's state with the 2D flag, in front of the camera.
class ScreenBitmapSection : public SceneRenderSection
{
public:
    explicit ScreenBitmapSection(SceneMovies& movies) : m_movies(movies) {}
    ~ScreenBitmapSection() override
    {
        if (m_texture)
            glDeleteTextures(1, &m_texture);   // the renderer goes with the context current
    }
    SceneSectionSlot slot() const override { return SceneSectionSlot::ScreenBitmap; }
    // The size test guards two later reads: upload() hands the raw buffer to OpenGL, which takes
    // 512 * 512 * 4 = 1048576 bytes without checking, and draw() dereferences the optional quad.
    // Nothing is drawn in selection passes.
    bool wanted(const SectionContext& c) const override
    {
        return !c.selecting && m_movies.screenBitmapQuad.has_value() &&
               m_movies.screenBitmap.size() == size_t(kScreenBitmapSize) * kScreenBitmapSize * 4;
    }
    void draw(const SectionContext& c) override;

private:
    void upload();
    void drawQuad(const ScreenBitmapQuad& q) const;

    SceneMovies& m_movies;
    GLuint m_texture = 0;
    // Stamp of the buffer contents last uploaded; draw() compares it with the movie's stamp to
    // decide whether the texture is stale.
    std::uint64_t m_stamp = 0;
};

// Needs the view's context current. The texture name is generated once and reused, so later
// uploads replace the image instead of piling up textures.
void ScreenBitmapSection::upload()
{
    if (!m_texture)
        glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps. As only level 0 is supplied, the texture would
    // be incomplete without this and the quad would show no image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kScreenBitmapSize, kScreenBitmapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_movies.screenBitmap.data());
    m_stamp = m_movies.screenBitmapStamp;
}

// Draws a square of side q.size at -q.distance along the axis it faces: z for the screen plane, x
// in the scene. The left/right shift therefore acts on x in the first case and on z in the second.
// Lighting and texture are combined by GL_MODULATE, so the diffuse colour is white to leave the
// bitmap's colours untinted.
void ScreenBitmapSection::drawQuad(const ScreenBitmapQuad& q) const
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float white[4] = {1, 1, 1, 1}, ambient[4] = {0, 0, 0, 1};
    // With colour tracking on, the material follows the current colour, so white has to be set
    // through glColor; otherwise the material is set directly.
    if (g_SurfModuleColorTracking)
        glColor4fv(white);
    else
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    const float h = q.size / 2;
    glPushMatrix();
    if (q.screenPlane) {
        glTranslatef(q.leftRightShift, q.upDownShift, 0);
        glBegin(GL_QUADS);
        // Columns are s, t, x, y. The buffer's first row (t = 0) lands on the upper edge: for a
        // size of 200, h is 100 and texel corner (0, 0) goes to (-100, 100).
        const float corners[4][4] = {{0, 0, -h, h}, {1, 0, h, h}, {1, 1, h, -h}, {0, 1, -h, -h}};
        for (const auto& k : corners) {
            glTexCoord2f(k[0], k[1]);
            glNormal3f(0, 0, 1);
            glVertex3f(k[2], k[3], -q.distance);
        }
    } else {
        glTranslatef(0, q.upDownShift, q.leftRightShift);
        glBegin(GL_QUADS);
        // Columns are s, t, y, z: s runs along z and t along y, with x fixed at -distance.
        const float corners[4][4] = {{0, 0, -h, -h}, {1, 0, -h, h}, {1, 1, h, h}, {0, 1, h, -h}};
        for (const auto& k : corners) {
            glTexCoord2f(k[0], k[1]);
            glNormal3f(1, 0, 0);
            glVertex3f(-q.distance, k[2], k[3]);
        }
    }
    glEnd();
    glPopMatrix();
}

// Relies on wanted() having accepted the frame. Without a studio window the quad is placed in the
// scene.
void ScreenBitmapSection::draw(const SectionContext& c)
{
    if (!m_texture || m_stamp != m_movies.screenBitmapStamp)
        upload();
    const ScreenBitmapQuad& q = *m_movies.screenBitmapQuad;
    const MovieStudio* studio = movieStudio();
    const bool screenSpace =
        studio && screenBitmapInScreenPlane(m_movies.sceneMovie.get(), studio->currentPlayState);
    if (!screenSpace) {
        glPushMatrix();
        drawQuad(q);
        glPopMatrix();
        return;
    }
    const SceneRenderState& s = *c.state;
    const ViewingParams& v = c.scene->view;
    // The orthographic half width is 100000 divided by the longer viewport side, which is kept at
    // 1 or more to avoid dividing by zero. A 1000 x 800 viewport with aspectRatio 1.25 gives w =
    // 100, so x spans -100 to 100 and y spans -80 to 80.
    const double m = std::max(1, std::max(s.viewportWidth, s.viewportHeight));
    const double w = 100000.0 / m, aspect = s.aspectRatio > 0 ? s.aspectRatio : 1.0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-w, w, -w / aspect, w / aspect, v.frustumNear, v.frustumFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Acts on the modelview matrix, so the mode switch must come first; the surrounding push and
    // pop keep the change from later drawing.
    undoViewTransform(v, 100);
    drawQuad(q);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Popping the projection left that stack selected; modelview is made current again for
    // whatever draws next.
    glMatrixMode(GL_MODELVIEW);
}

// Where the two movie windows open: the workspace's top-left corner on the screen.
QPoint workspaceCorner(const CerebrixZn& main)
{
    const QWidget* area = main.workspaceZN();
    // Falls back to the main window's own corner when there is no workspace.
    return area ? area->mapToGlobal(QPoint(0, 0)) : main.mapToGlobal(QPoint(0, 0));
}

}  // namespace

// Call once per view, since a second call would connect the mesh signal again. The hooks capture
// the view by reference and must not run after it is destroyed.
void installSceneMovies(CXZNOpenGLView& view)
{
    SceneMovies& movies = SceneMovies::of(view.scene());
    movies.hooks.takeFocus = [&view] { view.setFocus(Qt::OtherFocusReason); };
    movies.hooks.viewpointChanged = [&view] { view.updateViewpointDlg(); };
    movies.hooks.saveSnapshot = [&view](const QString& name) { return view.saveSnapshot(name); };
    view.renderer().addSection(std::make_unique<ScreenBitmapSection>(movies));
    // The view is also the context object, so Qt drops this connection with it. Both windows get
    // the view along with the index, because they may be working on a different one.
    QObject::connect(&view, &CXZNOpenGLView::meshGoingAway, &view, [&view](int index) {
        CerebrixZn* main = cxznMainWnd();
        if (!main)
            return;
        if (auto* dlg = qobject_cast<VertexMovieDlg*>(main->followedDialog(FollowedDialog::VertexMovie)))
            dlg->meshGoingAway(&view, index);
        if (MovieStudio* studio = movieStudio())
            studio->meshGoingAway(&view, index);
    });
}

// Null when there is no main window or workspace, or when the active child is not a 3D window.
CXZNOpenGLView* activeOpenGLView()
{
    CerebrixZn* main = cxznMainWnd();
    auto* window = main && main->workspaceZN() ? qobject_cast<MDIWindowOpenGL*>(main->workspaceZN()->activeChildWindow())
                                               : nullptr;
    return window ? openGLViewOf(window->glView) : nullptr;
}

// Looked up afresh on each call, so callers hold no pointer that deleteMovieWindows() could leave
// dangling.
MovieStudio* movieStudio()
{
    CerebrixZn* main = cxznMainWnd();
    return main ? qobject_cast<MovieStudio*>(main->followedDialog(FollowedDialog::MovieStudio)) : nullptr;
}

void deleteMovieWindows()
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    for (FollowedDialog d : {FollowedDialog::VertexMovie, FollowedDialog::MovieStudio}) {
        QWidget* w = main->followedDialog(d);
        // Unregistered before deletion, so a lookup made while the window is being destroyed finds
        // null rather than a half-destroyed object. A window never opened is null, which delete
        // accepts.
        main->setFollowedDialog(d, nullptr);
        delete w;
    }
}

void CXZNOpenGLView::slotCallVertexMovieDlg()
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    auto* dlg = qobject_cast<VertexMovieDlg*>(main->followedDialog(FollowedDialog::VertexMovie));
    if (!dlg) {
        dlg = new VertexMovieDlg(main);
        CerebrixZn::FollowedDialogHooks hooks;
        hooks.refresh = [dlg](bool) { dlg->updateDlgVars(); };
        main->setFollowedDialog(FollowedDialog::VertexMovie, dlg, std::move(hooks));
        // These defaults are set only on creation; reopening a hidden dialog keeps the user's
        // choices.
        dlg->IncludePositionOption->setChecked(false);
        dlg->IncludeColorOption->setChecked(true);
        dlg->NrOfDefaultMorphStepsSp->setRange(1, 10000);
        dlg->NrOfDefaultMorphStepsSp->setValue(30);
        dlg->StatesTableWdg->clear();
        dlg->initDlg();
        dlg->updateDlgVars();
        dlg->move(workspaceCorner(*main));
        dlg->show();
        return;
    }
    // Only a hidden dialog is moved to the corner; a visible one stays where the user put it.
    if (dlg->isHidden()) {
        dlg->move(workspaceCorner(*main));
        dlg->show();
    }
    dlg->updateDlgVars();
}

void CXZNOpenGLView::on_callMovieStudio()
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    MovieStudio* studio = movieStudio();
    if (!studio) {
        studio = new MovieStudio(main);
        // The view is set before initDlg() and updateDlgVars() run. Later calls reuse the studio
        // without setting it again, and refresh with false instead of true.
        studio->setView(this);
        CerebrixZn::FollowedDialogHooks hooks;
        hooks.refresh = [studio](bool) { studio->updateDlgVars(false); };
        main->setFollowedDialog(FollowedDialog::MovieStudio, studio, std::move(hooks));
        studio->initDlg();
        studio->updateDlgVars(true);
        studio->move(workspaceCorner(*main));
        studio->show();
        return;
    }
    if (studio->isHidden()) {
        studio->move(workspaceCorner(*main));
        studio->show();
    }
    studio->updateDlgVars(false);
}
