#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// VOI text files: version 3 written, versions 0 to 3 read (0 like 1), into a
// fresh list or appended to one. The reader takes values by position, not by
// keyword; every count is checked against the text that is left, and a
// refused file leaves the list as it was.
//
//   if (loadVOIFile(list, path, false)) ...    // messages through the feedback helpers
//   saveVOIFile(list, path);

#include "foundation/close_questions.h"
#include "foundation/scoped_grant.h"
#include "roi/voi_list.h"

#include <QByteArray>
#include <QString>

#include <functional>

enum class VoiLoadStatus {
    Loaded,      // the list holds the file's VOIs
    Empty,       // the file holds no VOI: information, list unchanged, true
    Refused,     // warning, list unchanged (but see the naming check), false
};

struct VoiLoadResult {
    VoiLoadStatus status = VoiLoadStatus::Refused;
    QString message;   // the text of the box to show, empty for none
};

// Reads the file text into `list`. folder: where relative VTC paths are
// looked for (the VOI file's folder). A VTC path that can not be opened is dropped.
VoiLoadResult parseVoiText(const QByteArray& text, const QString& folder, bool append, VoiList& list);

// The one load of a VOI file: a load that replaces a modified list asks
// first (mayReplaceVOIs; false keeps the list). Opens, parses and reports;
// true when loaded (or the file holds no VOI).
// The process's current folder becomes the file's folder.
bool loadVOIFile(VoiList& list, const QString& fileName, bool append);

// Text of the whole list in version 3.
QByteArray voiFileText(const VoiList& list);

// Writes the list (replacing the file only once all was written); an empty
// name writes nothing. On success voiFileName is the name and voiModified clear.
bool saveVOIFile(VoiList& list, const QString& fileName);
// Asks for the name ("Save VOI File", ".voi" added), then saveVOIFile; false
// when cancelled or not written.
bool saveVOIFileAs(VoiList& list);

// The question about VOI definitions no file holds (`ending`: "quitting
// Cerebrix ZN", "replacing them"); `save` writes them.
ModifiedItem unsavedVoisItem(const QString& ending, std::function<bool()> save);
// Leave to clear the whole list, the one way to reach its clear: only the
// question below makes a granted one. A declined leave does nothing and
// tests false.
//
//   const VoisReplace replace = mayReplaceVOIs(list);
//   if (!replace) return;   // the user kept the list
//   replace.clearVois();
class [[nodiscard]] VoisReplace
{
public:
    VoisReplace() = default;   // declined
    explicit operator bool() const { return m_list != nullptr; }
    // The list's own clearVois; nothing when declined.
    void clearVois() const;

private:
    explicit VoisReplace(VoiList& list) : m_list(&list) {}
    friend VoisReplace mayReplaceVOIs(VoiList& list);
    VoiList* m_list = nullptr;
};
// Before a load replaces the list or a command clears it: when it is marked
// modified, what the close asks about it, Save through saveVOIFileAs;
// declined (cancelled, or the save failed) keeps it.
VoisReplace mayReplaceVOIs(VoiList& list);
// While it lives, mayReplaceVOIs grants `list` unasked: the operation holding
// it asked already.
class VoisReplaceGranted : public ScopedGrant<VoisReplaceGranted, const VoiList*>
{
public:
    explicit VoisReplaceGranted(const VoiList& list) : ScopedGrant(&list) {}
};
