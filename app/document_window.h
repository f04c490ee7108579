#pragma once
// The two kinds of child window of the workspace. An MDIWindow holds one 2D
// document and its slice view; an MDIWindowOpenGL holds a 3D view that may
// belong to the document of a 2D window. Both sit in a workspace frame
// (their parent widget), are told apart with qobject_cast and carry their
// class names as object names.
//
//   MDIWindow* w = mainWindow->newMDIWindow(false);
//   if (w->load(fileName)) { w->adjustMDIWindowSize(); w->show(); }

#include <QPointer>
#include <QSize>
#include <QWidget>

class CerebrixZnDoc;
class CerebrixZnView;
class QTimer;

class MDIWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MDIWindow(QWidget* parent);
    ~MDIWindow() override;

    CerebrixZnDoc* document() const;
    CerebrixZnView* sliceView() const;

    QSize sizeHint() const override;
    [[nodiscard]] bool load(const QString& fileName);
    // Size hint and window size from the document's content size.
    void adjustMDIWindowSize();
    QTimer* resizeTimer() const { return m_resizeTimer; }

    QPointer<CerebrixZnView> view;
    QPointer<CerebrixZnDoc> doc;
    int lastResizeWidth = 0;   // last size asked for while dragged square
    int lastResizeHeight = 0;
    int preferredWidth = 512;
    int preferredHeight = 512;

signals:
    void message(const QString& text, int timeout);

public slots:
    void reTimerTick();
    void updateDirtyRegionInMaximizedMode();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The close box asks about unsaved changes; Cancel keeps the window.
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer* m_resizeTimer = nullptr;
};

class MDIWindowOpenGL : public QWidget
{
    Q_OBJECT

public:
    explicit MDIWindowOpenGL(QWidget* parent);
    ~MDIWindowOpenGL() override;

    QSize sizeHint() const override;
    // The document the 3D view belongs to, or null.
    CerebrixZnDoc* document() const;

    QPointer<QWidget> glView;               // the 3D view, a child widget named "OpenGLView"
    QPointer<CerebrixZnDoc> associatedDoc;  // the document of the 2D window it was made for
    QString text;
    int preferredWidth = 512;
    int preferredHeight = 512;

signals:
    void message(const QString& text, int timeout);

protected:
    // A window whose mesh is being morphed stays open until the run ends.
    void closeEvent(QCloseEvent* event) override;
};

struct MorphingInputs;
class SurfaceScene;
// What the morphing engine reads for a scene: the anatomical volume of the
// document its 3D window belongs to (none when no window holds the scene).
MorphingInputs morphingInputsOfScene(SurfaceScene& scene);
