#pragma once
// Files a project creation writes, kept under temporary names in their
// folder until the whole run succeeded: commitAll() puts them in place,
// discardAll() (or the destructor) removes them, so a failed or cancelled run
// leaves neither new files nor half-replaced old ones.
//
//   StagedFiles out;
//   QIODevice* f = out.begin("/t/run1.stc", why);   // write into f
//   ... if (ok) ok = out.commitAll(why);

#include <QString>

#include <memory>
#include <vector>

class QFile;
class QIODevice;

class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // A new temporary file in the folder of finalPath, open for writing; null
    // (with why) when the folder takes no file. The previous one is closed.
    QIODevice* begin(const QString& finalPath, QString& why);
    // Room for `bytes` bytes in the current file, taken at once where the
    // system allows (the file's size is not changed): a full disk is met
    // before the writing, and the writing costs less.
    void reserve(long long bytes);
    // Whole content at once.
    [[nodiscard]] bool add(const QString& finalPath, const QByteArray& bytes, QString& why);
    // Closes the current file; false when its data could not all be written.
    [[nodiscard]] bool finish(QString& why);
    // Renames every file over its final name; the committed names are kept in committed().
    [[nodiscard]] bool commitAll(QString& why);
    void discardAll();
    const std::vector<QString>& committed() const { return m_committed; }

private:
    struct Entry {
        QString finalPath;
        QString tempPath;
    };
    std::vector<Entry> m_entries;
    std::unique_ptr<QFile> m_current;
    std::vector<QString> m_committed;
};
