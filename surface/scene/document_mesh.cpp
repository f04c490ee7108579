#include "document/cerebrix_zn_doc.h"
#include "surface/scene/surface_scene.h"

namespace {
SceneOfViewLookup& lookup()
{
    static SceneOfViewLookup l;
    return l;
}
}  // namespace

void setSceneOfViewLookup(SceneOfViewLookup l)
{
    lookup() = std::move(l);
}

SurfaceScene* sceneOfView(QObject* view)
{
    return view && lookup() ? lookup()(view) : nullptr;
}

bool CerebrixZnDoc::saveMesh(const QString& fileName)
{
    if (TypeExtension != QLatin1String(".vmr") || fileName.isEmpty() || !Has3DView)
        return false;
    SurfaceScene* scene = sceneOfView(Linked3DView.data());
    return scene && scene->saveMesh(fileName, true);
}
