/*
 * Turns a document's maps and stimulation protocol that no file holds into Save questions, and
 * asks them before a load replaces those results. The helpers build one ModifiedItem per kind of
 * result, whose callback finds a file name, writes the data and reports success.
 * addUnsavedDocumentResults only collects these items for its caller, while the two mayReplace
 * functions collect and ask at once. Stamps kept in the document tell whether the maps are still
 * those marked as a view or as a model's contrasts, which lets some replacements go unasked. A
 * document can close during a question, so it is held by QPointer and checked again afterwards.
 */
#include "document/unsaved_document_results.h"

#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/map_store_ops.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

bool hasUnsavedDocumentMaps(const CerebrixZnDoc& doc, DocumentMaps which)
{
    // The document is two map stores at once, MapStoreAR and MapStoreNR; the casts choose the one
    // that is examined.
    switch (which) {
    case DocumentMaps::Volume:
        return hasUnsavedMaps(static_cast<const MapStoreAR&>(doc));
    case DocumentMaps::Slice:
        return doc.hasUnsavedSliceMaps();
    case DocumentMaps::NativeResolution:
        return hasUnsavedMaps(static_cast<const MapStoreNR&>(doc));
    }
    return false;
}

namespace {

// The volume maps are still the view of the native-resolution maps they were made as.
bool mapsAreView(const CerebrixZnDoc& doc)
{
    // Without a stamp there is no view. Otherwise the stamp is taken afresh and compared, so maps
    // whose stamp has changed since markMapsAsView lose the exemption.
    return doc.vmpViewStamp && *doc.vmpViewStamp == volumeMapsStamp(static_cast<const MapStoreAR&>(doc));
}

QString documentFolder(const CerebrixZnDoc& doc)
{
    return doc.ProjectFolder.isEmpty() ? getCurrentDir() : doc.ProjectFolder;
}

// Where a kind of map is written: the document field naming its file (none:
// always asked), the proposal's ending after the document's name, and the
// chooser's texts.
struct MapFileTarget {
    // A pointer to member rather than a copied name, so the callback reads the field as it stands
    // when Save is chosen, not when the question was built.
    QString CerebrixZnDoc::*file;
    const char* proposalEnding;
    const char* caption;
    const char* filter;
    const char* suffix;
};

// One question for the unsaved maps of one kind: Save writes them to their
// file, or to a name asked for beside the document (named by a save before).
ModifiedItem unsavedMapsItem(CerebrixZnDoc* doc, const QString& what, const QString& ending, const MapFileTarget& t,
                             void (*save)(CerebrixZnDoc&, const QString&), bool (*unsaved)(const CerebrixZnDoc&))
{
    // The callback captures this guard instead of the raw pointer, because it may run after the
    // document was destroyed; it then reports a failed save.
    QPointer<CerebrixZnDoc> guarded = doc;
    const QString named = what.arg(doc->DocumentName);
    return {doc->DocumentName, unsavedResultsQuestion(named, ending), [guarded, t, save, unsaved] {
                if (!guarded)
                    return false;
                // For a document run1.vmr the base is run1, so the proposals are run1.vmp for
                // volume maps and run1_maps.vmp for native-resolution maps.
                const QString base = removeExtension(guarded->DocumentName);
                const QString name =
                    unsavedResultTarget(t.file ? (*guarded).*(t.file) : QString(), documentFolder(*guarded),
                                        base + QLatin1String(t.proposalEnding), QLatin1String(t.caption),
                                        QLatin1String(t.filter), QLatin1String(t.suffix));
                if (name.isEmpty())
                    return false;
                save(*guarded, name);
                // The save function returns nothing, so success is judged by whether the maps
                // still count as unsaved.
                return !unsaved(*guarded);
            },
            unsavedResultInLine(named)};
}

// The question about one kind of unsaved maps of the document, if it has them.
void addUnsavedMapsOf(CerebrixZnDoc* doc, DocumentMaps which, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!hasUnsavedDocumentMaps(*doc, which))
        return;
    switch (which) {
    case DocumentMaps::Volume:
        items.push_back(unsavedMapsItem(
            doc, QStringLiteral("The volume maps of \"%1\""), ending, {&CerebrixZnDoc::vmpFileName, ".vmp",
            "Save VMP File", "Volume map files (*.vmp)", "vmp"},
            [](CerebrixZnDoc& d, const QString& name) { d.saveVMPs(name); },
            [](const CerebrixZnDoc& d) { return hasUnsavedMaps(static_cast<const MapStoreAR&>(d)); }));
        break;
    case DocumentMaps::Slice:
        items.push_back(unsavedMapsItem(
            doc, QStringLiteral("The maps of \"%1\""), ending,
            {nullptr, ".map", "Save FMR Map File", "FMR maps (*.map)", "map"},
            [](CerebrixZnDoc& d, const QString& name) { d.saveFMRMaps(name); },
            [](const CerebrixZnDoc& d) { return d.hasUnsavedSliceMaps(); }));
        break;
    case DocumentMaps::NativeResolution:
        items.push_back(unsavedMapsItem(
            doc, QStringLiteral("The native-resolution maps of \"%1\""), ending,
            {&CerebrixZnDoc::cmpFileName, "_maps.vmp", "Save VMP File", "Volume map files (*.vmp)", "vmp"},
            [](CerebrixZnDoc& d, const QString& name) { d.saveCMPs(name); },
            [](const CerebrixZnDoc& d) { return hasUnsavedMaps(static_cast<const MapStoreNR&>(d)); }));
        break;
    }
}

// The question about the document's changed stimulation protocol, if it has one.
void addUnsavedProtocolOf(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!hasUnsavedProtocol(*doc))
        return;
    QPointer<CerebrixZnDoc> guarded = doc;
    items.push_back(
        {doc->DocumentName,
         QStringLiteral("The stimulation protocol of \"%1\" has been modified. Do you want to save it before %2?")
             .arg(doc->DocumentName, ending),
         [guarded] {
             if (!guarded)
                 return false;
             const QString base = removeExtension(guarded->DocumentName);
             // A linked name is taken against the project's folder; a new protocol gets a name.
             const QString linked = guarded->protocolFileName;
             const bool named = !linked.isEmpty() && linked != QLatin1String("<none>");
             // unsavedResultTarget accepts only an absolute current name, so a link relative to
             // the project is resolved first; left relative, it would bring up the chooser.
             const QString resolved = named ? resolveInProjectFolder(linked, documentFolder(*guarded)) : QString();
             const QString name = unsavedResultTarget(resolved, documentFolder(*guarded),
                                                      base + QStringLiteral(".prt"), QStringLiteral("Save PRT File"),
                                                      QStringLiteral("Stimulation protocol files (*.prt)"),
                                                      QStringLiteral("prt"));
             if (name.isEmpty())
                 return false;
             // The placeholder name below goes into this local protocol only; the document's own
             // experiment name stays empty.
             PrtProtocol prt = prtProtocolFromState(*guarded);
             if (prt.experimentName.isEmpty())
                 prt.experimentName = QStringLiteral("<untitled>");
             QString why;
             if (!writePrtFile(name, prt, why)) {
                 showWarningMessageBox(QStringLiteral("WARNING: Can not open protocol file: %1").arg(name));
                 return false;
             }
             if (!named) {
                 guarded->protocolFileName = name;
                 guarded->setModifiedFlag(true);   // the project now links the protocol
             }
             // Reached only after a successful write, so a cancelled or failed save leaves the
             // protocol marked as changed.
             markProtocolSaved(*guarded);
             return true;
         },
         QStringLiteral("the stimulation protocol of \"%1\"").arg(doc->DocumentName)});
}

}  // namespace

QString unsavedResultTarget(const QString& current, const QString& folder, const QString& proposal,
                            const QString& caption, const QString& filter, const QString& suffix)
{
    if (!current.isEmpty() && QFileInfo(current).isAbsolute() && QFileInfo(selectPath(current)).isDir())
        return current;
    // The suffix must be passed in lower case and without its dot, as the typed one is lowered
    // before comparing. With "vmp", run1 becomes run1.vmp, run1.VMP stays, and run1.v2 becomes
    // run1.v2.vmp.
    QString name = chooseSaveFileName(nullptr, caption, combinePathAndFileName(folder, proposal), filter);
    if (!name.isEmpty() && QFileInfo(name).suffix().toLower() != suffix)
        name += QLatin1Char('.') + suffix;
    return name;
}

QString unsavedResultsQuestion(const QString& what, const QString& ending)
{
    return QStringLiteral("%1 have not been saved. Do you want to save them before %2?").arg(what, ending);
}

QString unsavedResultInLine(const QString& what)
{
    // The empty case is split off because front() needs at least one character.
    return what.isEmpty() ? what : QString(what.front().toLower()) + what.mid(1);
}

bool mayReplaceDocumentMaps(CerebrixZnDoc* doc, DocumentMaps which)
{
    if (!doc)
        return true;
    // Tested before the grant, so a living MapsReplaceGranted does not reopen a document whose
    // window has closed.
    if (isDocumentClosedUnderCommand(doc))
        return false;   // its window closed: nothing of it is replaced
    if (MapsReplaceGranted::holds({doc, which}))
        return true;
    if (which == DocumentMaps::Volume && mapsAreView(*doc))
        return true;
    const QPointer<CerebrixZnDoc> guard(doc);
    std::vector<ModifiedItem> items;
    addUnsavedMapsOf(doc, which, QStringLiteral("replacing them"), items);
    const bool answered = askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - nothing was replaced."));
    // A yes alone is not enough: the document may have been destroyed, or its window closed, while
    // the question was open.
    return answered && guard && !isDocumentClosedUnderCommand(guard.data());
}

void markMapsAsView(CerebrixZnDoc& doc)
{
    // Call this after the view's maps are in place, since the stamp describes the maps held at
    // this moment.
    doc.vmpViewStamp = volumeMapsStamp(static_cast<const MapStoreAR&>(doc));
}

void markMapsOfModel(CerebrixZnDoc& doc, std::size_t model)
{
    doc.cmpModel = model;
    doc.cmpModelMapsStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(doc));
}

bool mapsAreOfModel(const CerebrixZnDoc& doc, std::size_t model)
{
    // An empty store never counts as the model's, whatever its stamp. Otherwise both the model and
    // the unchanged maps must match.
    return doc.cmpNrOfMaps > 0 && doc.cmpModel == model &&
           doc.cmpModelMapsStamp == volumeMapsStamp(static_cast<const MapStoreNR&>(doc));
}

// Whether the held maps belong to the model is settled here, before the new contrast alters them
// and their stamp no longer matches. The document is kept by reference and must outlive this
// object.
ModelContrastMaps::ModelContrastMaps(CerebrixZnDoc& doc, std::size_t model, bool replaces)
    : m_doc(doc), m_model(model), m_ofModel(mapsAreOfModel(doc, model)), m_replaces(replaces)
{
    if (m_ofModel)
        m_granted.emplace(&doc, DocumentMaps::NativeResolution);
}

// Call once the new contrast is in the maps, because marking stamps them as they are then. If a
// contrast of model 9 is added to maps of model 7, neither condition holds and the mixed set stays
// unmarked.
void ModelContrastMaps::made()
{
    // The grant ends here rather than with the object, so a later replacement asks again.
    m_granted.reset();
    if (m_replaces || m_ofModel)
        markMapsOfModel(m_doc, m_model);
}

ProtocolReplace mayReplaceDocumentProtocol(CerebrixZnDoc* doc)
{
    if (isDocumentClosedUnderCommand(doc))
        return {};   // its window closed: nothing of it is replaced
    // Without a document the leave is granted but empty: it tests true, yet its methods do
    // nothing.
    if (!doc || ProtocolReplaceGranted::holds(doc))
        return {doc, true};
    // Guarded before the question: the document's window may close under it.
    const QPointer<CerebrixZnDoc> guard(doc);
    std::vector<ModifiedItem> items;
    addUnsavedProtocolOf(doc, QStringLiteral("replacing it"), items);
    const bool answered = askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - nothing was replaced."));
    if (!guard)
        return {};
    return {guard.data(), answered};
}

// m_forDocument remembers that a document was given. Once that document is destroyed m_doc turns
// null, and the leave would otherwise look like one granted without a document.
ProtocolReplace::ProtocolReplace(CerebrixZnDoc* doc, bool granted)
    : m_doc(doc), m_forDocument(doc != nullptr), m_granted(granted)
{
}

ProtocolReplace::operator bool() const
{
    return m_granted && (!m_forDocument || document());
}

CerebrixZnDoc* ProtocolReplace::document() const
{
    // Evaluated anew on each use, so a leave that was valid when granted stops working as soon as
    // the window closes.
    return m_granted && m_doc && !isDocumentClosedUnderCommand(m_doc.data()) ? m_doc.data() : nullptr;
}

void ProtocolReplace::deleteProtocol(bool forgetProtocolFile) const
{
    if (CerebrixZnDoc* doc = document())
        doc->deleteProtocol(forgetProtocolFile);
}

bool ProtocolReplace::loadStimulationProtocol(bool toLog) const
{
    CerebrixZnDoc* doc = document();
    // False covers a declined leave, a missing document and a failed read alike.
    return doc && doc->loadStimulationProtocol(toLog);
}

ProtocolState* ProtocolReplace::protocol() const
{
    CerebrixZnDoc* doc = document();
    // The pointer is the document itself seen as its protocol part, not a copy, so it must not be
    // kept beyond the document's life.
    return doc ? static_cast<ProtocolState*>(doc) : nullptr;
}

void addUnsavedDocumentResults(CerebrixZnDoc* doc, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!doc)
        return;
    // Items are appended in a fixed order, maps first and protocol last, behind whatever the
    // caller's list already holds; kinds with nothing unsaved add none.
    for (const DocumentMaps which : {DocumentMaps::Volume, DocumentMaps::Slice, DocumentMaps::NativeResolution})
        addUnsavedMapsOf(doc, which, ending, items);
    addUnsavedProtocolOf(doc, ending, items);
}

