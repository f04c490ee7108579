#pragma once
// Results a document or a mesh holds that no file holds yet: the volume
// maps and the stimulation protocol of a document (document/unsaved_document_results.h),
// the surface maps, patches of interest, time course and sphere-to-sphere
// mapping of a mesh, and the fibres tracked in a 3D view. Each becomes one
// Save / Discard / Cancel question; Save writes it to its file, or asks for
// a name when it has none.
//
//   std::vector<ModifiedItem> items;
//   addUnsavedDocumentResults(doc, "quitting Cerebrix ZN", items);
//   addUnsavedMeshResults(view, 0, "closing it", items);

#include "document/unsaved_document_results.h"
#include "surface/scene/surface_scene.h"

#include <optional>

class CXZNOpenGLView;

// The surface maps, patches of interest, time course and sphere-to-sphere
// mapping of one mesh (`only`: just that store). The questions name the mesh
// by its file when they are asked.
void addUnsavedMeshResults(CXZNOpenGLView* view, int meshIndex, const QString& ending,
                           std::vector<ModifiedItem>& items, std::optional<ReplacedContent> only = std::nullopt);
// The tracked fibres of the view's scene that no file holds.
void addUnsavedFibres(CXZNOpenGLView* view, const QString& ending, std::vector<ModifiedItem>& items);
