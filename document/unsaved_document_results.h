#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// Results a document holds that no file holds yet: its volume maps and its
// stimulation protocol. Each becomes one Save / Discard / Cancel question;
// Save writes it to its file, or asks for a name when it has none. Every
// load that replaces them asks first.
//
//   if (!mayReplaceDocumentMaps(&doc, DocumentMaps::Volume)) return 0;

#include "foundation/close_questions.h"
#include "foundation/scoped_grant.h"

#include <QPointer>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class CerebrixZnDoc;
struct ProtocolState;

void addUnsavedDocumentResults(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items);

// The maps a load replaces: volume maps, FMR (slice) maps, native-resolution maps.
enum class DocumentMaps { Volume, Slice, NativeResolution };
// Before a load replaces them: the question the document's close asks about
// those maps when no file holds them; false (cancelled, or a save failed)
// keeps them. Nothing is asked about maps that are only made again from what
// the document keeps: volume maps as the view of the shown native-resolution
// maps made them (markMapsAsView), or, granted by the model's own overlay,
// contrasts of a kept model (markMapsOfModel, MapsReplaceGranted).
[[nodiscard]] bool mayReplaceDocumentMaps(CerebrixZnDoc* doc, DocumentMaps which);
// While it lives, mayReplaceDocumentMaps grants those maps of `doc` unasked:
// the operation holding it asked already, or replaces what no one loses.
class MapsReplaceGranted : public ScopedGrant<MapsReplaceGranted, std::pair<const CerebrixZnDoc*, DocumentMaps>>
{
public:
    MapsReplaceGranted(const CerebrixZnDoc* doc, DocumentMaps which) : ScopedGrant({doc, which}) {}
};
// The volume maps now held are the view of the shown native-resolution maps.
void markMapsAsView(CerebrixZnDoc& doc);
// The native-resolution maps now held are contrasts of `model` (a stamp of the
// document's GLM or ANCOVA); whether they still are, unchanged.
void markMapsOfModel(CerebrixZnDoc& doc, std::size_t model);
[[nodiscard]] bool mapsAreOfModel(const CerebrixZnDoc& doc, std::size_t model);
// A contrast of a kept model made into the native-resolution maps (replacing
// them, or added to them): while it lives, maps that are contrasts of the same
// model go unasked; made() marks the maps the model's when they all are.
class ModelContrastMaps
{
public:
    ModelContrastMaps(CerebrixZnDoc& doc, std::size_t model, bool replaces);
    void made();

private:
    CerebrixZnDoc& m_doc;
    std::size_t m_model;
    bool m_ofModel;
    bool m_replaces;
    std::optional<MapsReplaceGranted> m_granted;
};
// The one way the document's slice maps are replaced: asks what a close asks
// about maps no file holds (false keeps them) and puts `maps` in, one per
// slice. Maps of `model` (a stamp of the document's GLM) replace maps that
// are still a contrast of the same model unasked, and are marked as its.
[[nodiscard]] bool mayReplaceSliceMaps(CerebrixZnDoc& doc, std::optional<std::size_t> model = std::nullopt);
[[nodiscard]] bool replaceSliceMaps(CerebrixZnDoc& doc, std::vector<std::vector<float>> maps,
                                    std::optional<std::size_t> model = std::nullopt);
// Whether those maps hold anything no file holds.
[[nodiscard]] bool hasUnsavedDocumentMaps(const CerebrixZnDoc& doc, DocumentMaps which);
// Leave to clear or read anew one document's stimulation protocol, the one
// way to reach the document's own clear and read: only the question below
// makes a granted one, so no caller goes around it. A declined (or empty)
// leave does nothing and tests false.
//
//   const ProtocolReplace replace = mayReplaceDocumentProtocol(doc);
//   if (!replace) return;          // the user kept the protocol and its link
//   doc->protocolFileName = name;  // the link changes only after the question
//   replace.loadStimulationProtocol(false);
class [[nodiscard]] ProtocolReplace
{
public:
    ProtocolReplace() = default;   // declined
    // False too once the document went or its window closed.
    explicit operator bool() const;
    // The document's own deleteProtocol and loadStimulationProtocol; nothing
    // (false) when declined or without a document.
    void deleteProtocol(bool forgetProtocolFile) const;
    bool loadStimulationProtocol(bool toLog) const;
    // The document as the bare protocol a fill replaces whole (an import,
    // the editor's apply); null when declined or without a document.
    ProtocolState* protocol() const;

private:
    ProtocolReplace(CerebrixZnDoc* doc, bool granted);
    friend ProtocolReplace mayReplaceDocumentProtocol(CerebrixZnDoc* doc);
    // The document it was granted for, while it is open: one whose window
    // closed meanwhile (under the question, or a later one) is left alone.
    CerebrixZnDoc* document() const;
    QPointer<CerebrixZnDoc> m_doc;
    bool m_forDocument = false;
    bool m_granted = false;
};
// Before a load or a new link replaces the document's protocol, or a detach
// clears it: the question its close asks about a changed protocol (Save writes
// it where it is linked, so this comes before the link changes); declined
// keeps it. Granted unasked without a document or a changed protocol.
ProtocolReplace mayReplaceDocumentProtocol(CerebrixZnDoc* doc);
// While it lives, mayReplaceDocumentProtocol grants `doc` unasked: the
// operation holding it has asked that question already.
class ProtocolReplaceGranted : public ScopedGrant<ProtocolReplaceGranted, const CerebrixZnDoc*>
{
public:
    explicit ProtocolReplaceGranted(CerebrixZnDoc* doc) : ScopedGrant(doc) {}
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
