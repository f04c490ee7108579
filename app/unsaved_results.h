#pragma once
// Results a document or a mesh holds that no file holds yet: the volume
// maps and the stimulation protocol of a document (document/unsaved_document_results.h),
// the surface maps and the patches of interest of a mesh. Each becomes one
// Save / Discard / Cancel question; Save writes it to its file, or asks for
// a name when it has none.
//
//   std::vector<ModifiedItem> items;
//   addUnsavedDocumentResults(doc, "quitting Cerebrix ZN", items);
//   addUnsavedMeshResults(view, 0, "closing it", items);

#include "document/unsaved_document_results.h"

class CXZNOpenGLView;

// The surface maps and the patches of interest of one mesh (`maps`,
// `patches`: which of the two are asked about). The questions name the mesh
// by its file when they are asked.
void addUnsavedMeshResults(CXZNOpenGLView* view, int meshIndex, const QString& ending,
                           std::vector<ModifiedItem>& items, bool maps = true, bool patches = true);
