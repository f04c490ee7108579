#pragma once
// Results a document holds that no file holds yet: its volume maps and its
// stimulation protocol. Each becomes one Save / Discard / Cancel question;
// Save writes it to its file, or asks for a name when it has none. Every
// load that replaces them asks first.
//
//   if (!mayReplaceDocumentMaps(&doc, DocumentMaps::Volume)) return 0;

#include "foundation/close_questions.h"

#include <vector>

class CerebrixZnDoc;

void addUnsavedDocumentResults(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items);

// The maps a load replaces: volume maps, FMR (slice) maps, native-resolution maps.
enum class DocumentMaps { Volume, Slice, NativeResolution };
// Before a load replaces them: the question the document's close asks about
// those maps when no file holds them; false (cancelled, or a save failed)
// keeps them.
[[nodiscard]] bool mayReplaceDocumentMaps(CerebrixZnDoc* doc, DocumentMaps which);
// Whether those maps hold anything no file holds.
[[nodiscard]] bool hasUnsavedDocumentMaps(const CerebrixZnDoc& doc, DocumentMaps which);
// Before a load or a new link replaces the document's protocol: the question
// its close asks about a changed protocol (Save writes it where it is linked,
// so this comes before the link changes); false keeps it.
[[nodiscard]] bool mayReplaceDocumentProtocol(CerebrixZnDoc* doc);
// While it lives, mayReplaceDocumentProtocol grants `doc` unasked: the
// operation holding it has asked that question already.
class ProtocolReplaceGranted
{
public:
    explicit ProtocolReplaceGranted(CerebrixZnDoc* doc);
    ~ProtocolReplaceGranted();
    ProtocolReplaceGranted(const ProtocolReplaceGranted&) = delete;
    ProtocolReplaceGranted& operator=(const ProtocolReplaceGranted&) = delete;

private:
    CerebrixZnDoc* m_doc;
};

// Shared by the questions about other unsaved results (meshes):
// the file a Save writes: `current` when it names a file in an existing
// folder, else a name the user gives (proposed beside `folder`, `suffix`
// added); empty when the chooser was cancelled.
QString unsavedResultTarget(const QString& current, const QString& folder, const QString& proposal,
                            const QString& caption, const QString& filter, const QString& suffix);
// "<what> have not been saved. Do you want to save them before <ending>?"
QString unsavedResultsQuestion(const QString& what, const QString& ending);
// "The maps of ..." as it stands inside a line.
QString unsavedResultInLine(const QString& what);
