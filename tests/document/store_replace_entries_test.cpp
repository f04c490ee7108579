// The stores of work a user can leave unsaved that are cleared or replaced
// as a whole only through their one asking entry: the stimulation protocol,
// the VOI list and the slice maps. Where the compiler closes the raw replace
// (private members that only the leave the question makes reaches), the
// check is on the types; where it can not (a document's own members, the
// public slice-map store), no other program source may reach it. A store
// that gets a raw way around its entry fails its row.
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "protocols/protocol_editor.h"
#include "protocols/protocol_imports.h"
#include "protocols/prt_file.h"
#include "roi/voi_file.h"
#include "roi/voi_list.h"
#include "tests/support/source_scan.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

template <typename Doc>
constexpr bool kRawProtocolClear = requires(Doc& d) { d.deleteProtocol(true); };
template <typename Doc>
constexpr bool kRawProtocolRead = requires(Doc& d) { d.loadStimulationProtocol(true); };
template <typename Doc>
constexpr bool kRawProtocolImport =
    requires(Doc& d, float& tr) { importPRTFromTDATFile(QString(), d, tr); } ||
    requires(Doc& d, const RtpRunInfo& run) { importPRTFromRTPFile(QString(), d, run); } ||
    requires(Doc& d) { importVantrelSessionFile(QString(), d); } || requires(Doc& d) { importREFFile(QString(), d); };
template <typename Doc>
constexpr bool kRawProtocolFill = requires(Doc& d, const PrtProtocol& prt) { applyPrtProtocol(prt, d); } ||
                                 requires(Doc& d, const ProtocolEditor& e, float& tr) { e.applyTo(d, tr); };
template <typename List>
constexpr bool kRawVoiClear = requires(List& l) { l.clearVois(); };
template <typename List>
constexpr bool kRawVoiCopyOver = requires(List& a, const List& b) { a = b; };
template <typename List>
constexpr bool kRawVoiMoveOver = requires(List& a, List&& b) { a = static_cast<List&&>(b); };
template <typename Leave>
constexpr bool kLeaveMadeByHand = requires(CerebrixZnDoc* d) { Leave(d, true); };
template <typename Leave>
constexpr bool kVoiLeaveMadeByHand = requires(VoiList& l) { Leave(l); };

// The detectors see the raw members where they are open.
struct OpenStores : ProtocolState {
    void deleteProtocol(bool);
    bool loadStimulationProtocol(bool);
    void clearVois();
};
static_assert(kRawProtocolClear<OpenStores> && kRawProtocolRead<OpenStores> && kRawProtocolImport<OpenStores> &&
              kRawProtocolFill<OpenStores> &&
              kRawVoiClear<OpenStores> && kRawVoiCopyOver<OpenStores> && kRawVoiMoveOver<OpenStores>);

struct StoreRow {
    const char* store;
    // The raw replaces the compiler must refuse outside the entry.
    std::vector<std::pair<const char*, bool>> reachable;
    // What no other program source may do, with a line it must catch and one it must not.
    const char* rawPattern;
    std::vector<const char*> caught;
    const char* notCaught;
    QStringList entryFiles;
};

std::vector<StoreRow> storeRows()
{
    return {
        {"stimulation protocol",
         {{"CerebrixZnDoc::deleteProtocol", kRawProtocolClear<CerebrixZnDoc>},
          {"CerebrixZnDoc::loadStimulationProtocol", kRawProtocolRead<CerebrixZnDoc>},
          {"a ProtocolReplace made by hand", kLeaveMadeByHand<ProtocolReplace>},
          {"an import into a document, not through its asking method", kRawProtocolImport<CerebrixZnDoc>},
          {"a file's or the editor's protocol put into a document", kRawProtocolFill<CerebrixZnDoc>}},
         // A document member calling the raw clear or read itself, or a document taken as its bare protocol.
         R"(CerebrixZnDoc::[\s\S]*(?:\bthis\s*->\s*|(?<![\w.>:]))(deleteProtocol|loadStimulationProtocol)\s*\(|)"
         R"(static_cast<\s*ProtocolState\s*[&*]\s*>)",
         {"bool CerebrixZnDoc::readLinkedVTCFile(int m)\n{\n    deleteProtocol(false);\n",
          "void CerebrixZnDoc::f()\n{\n    this->loadStimulationProtocol(true);\n",
          "importREFFile(name, static_cast<ProtocolState&>(*this));",
          "ProtocolState* bare = static_cast<ProtocolState*>(doc);"},
         "bool CerebrixZnDoc::readLinkedVTCFile(int m)\n{\n    replace.deleteProtocol(false);\n",
         {QStringLiteral("document/document_protocol.cpp"),           // the raw read, which clears first
          QStringLiteral("document/unsaved_document_results.cpp")}},   // the leave
        {"VOI list",
         {{"VoiList::clearVois", kRawVoiClear<VoiList>},
          {"a VoiList copied over another", kRawVoiCopyOver<VoiList>},
          {"a VoiList moved over another", kRawVoiMoveOver<VoiList>},
          {"a VoisReplace made by hand", kVoiLeaveMadeByHand<VoisReplace>}},
         // The parser, the list's other friend, is called by the asking load alone.
         R"(\bparseVoiText\s*\()", {"const VoiLoadResult r = parseVoiText(text, folder, append, list);"},
         "const VoiLoadResult r = loadVOIFile(list, name, false);",
         {QStringLiteral("roi/voi_file.cpp"), QStringLiteral("roi/voi_file.h"),
          QStringLiteral("roi/voi_list.h")}},   // the load, and the friend declaration
        {"slice maps",
         {},
         R"(\bsliceMaps\s*(=[^=]|\.\s*(swap|assign|clear|resize|emplace_back|push_back|erase|insert)\s*\()|)"
         R"(swap\(\s*[\w.>-]*\bsliceMaps\b|std::move\(\s*[\w.>-]*\bsliceMaps\s*\))",
         {"d.sliceMaps.swap(maps);", "doc.sliceMaps = std::move(m);"}, "if (doc.sliceMaps == kept)",
         {QStringLiteral("maps/document_slice_maps.cpp")}},   // replaceSliceMaps itself
    };
}

}  // namespace

TEST(StoreReplaceEntries, NoRawReplaceOfAStoreIsReachableAroundItsEntry)
{
    for (const StoreRow& row : storeRows()) {
        SCOPED_TRACE(row.store);
        for (const auto& [what, reachable] : row.reachable)
            EXPECT_FALSE(reachable) << what << " is reachable from outside the entry";
        const QRegularExpression raw(QString::fromLatin1(row.rawPattern));
        ASSERT_TRUE(raw.isValid()) << raw.errorString().toStdString();
        for (const char* line : row.caught)
            ASSERT_TRUE(QString::fromLatin1(line).contains(raw)) << line;
        ASSERT_FALSE(QString::fromLatin1(row.notCaught).contains(raw));
        int scanned = 0;
        QStringList takers = programSourcesMatching(raw, scanned);
        takers.removeIf([&row](const QString& file) { return row.entryFiles.contains(file); });
        EXPECT_GT(scanned, 500);
        EXPECT_TRUE(takers.isEmpty()) << takers.join(QStringLiteral(", ")).toStdString();
    }
}
