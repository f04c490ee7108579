#pragma once
// The 3D view's side of its two movies: the hooks a frame calls (focus,
// viewpoint dialog, snapshot), the screen bitmap's section of the scene
// drawing, the look-up of the active 3D window's view and the clean-up of
// the two movie windows when a view goes.
//
//   installSceneMovies(view);          // once, by the view's constructor
//   CXZNOpenGLView* view = activeOpenGLView();

class CXZNOpenGLView;
class MovieStudio;

void installSceneMovies(CXZNOpenGLView& view);
// The view of the main window's active 3D child window, or null.
CXZNOpenGLView* activeOpenGLView();
// The main window's movie studio, or null.
MovieStudio* movieStudio();
// Deletes the vertex movie dialog and the movie studio (the next use makes new ones).
void deleteMovieWindows();
