#pragma once
// Results a document or a mesh holds that no file holds yet: the volume
// maps and the stimulation protocol of a document, the surface maps and the
// patches of interest of a mesh. Each becomes one Save / Discard / Cancel
// question; Save writes it to its file, or asks for a name when it has none.
//
//   std::vector<ModifiedItem> items;
//   addUnsavedDocumentResults(doc, "quitting Cerebrix ZN", items);
//   addUnsavedMeshResults(view, 0, "closing it", items);

#include "app/close_questions.h"

#include <vector>

class CerebrixZnDoc;
class CXZNOpenGLView;

void addUnsavedDocumentResults(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items);

// The maps a load replaces: volume maps, FMR (slice) maps, native-resolution maps.
enum class DocumentMaps { Volume, Slice, NativeResolution };
// Before a load replaces them: the question the document's close asks about
// those maps when no file holds them; false (cancelled, or a save failed)
// keeps them.
[[nodiscard]] bool mayReplaceDocumentMaps(CerebrixZnDoc* doc, DocumentMaps which);
// Before a load or a new link replaces the document's protocol: the question
// its close asks about a changed protocol (Save writes it where it is linked,
// so this comes before the link changes); false keeps it.
[[nodiscard]] bool mayReplaceDocumentProtocol(CerebrixZnDoc* doc);
// The surface maps and the patches of interest of one mesh (`maps`,
// `patches`: which of the two are asked about). The questions name the mesh
// by its file when they are asked.
void addUnsavedMeshResults(CXZNOpenGLView* view, int meshIndex, const QString& ending,
                           std::vector<ModifiedItem>& items, bool maps = true, bool patches = true);
