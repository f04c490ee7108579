#pragma once

// The script project: an ordered list of uniquely named scripts ("x.qs") with
// their code, and its file. The file is our own versioned XML, one CDATA
// element per script:
//   <cxzn-script-project version="1"><script name="a.qs"><![CDATA[...]]></script></cxzn-script-project>
// Reading fills a new project (the caller swaps it in on success); other
// files are refused with a message.
//
//   ScriptProject project; QString why;
//   if (!readScriptProjectFile(path, project, why)) showWarningMessageBox(why);
//   project.addScript("Script1.qs", "function Run() {}");

#include <QString>
#include <QStringList>

#include <vector>

struct ScriptSource {
    QString name;
    QString code;
};

class ScriptProject
{
public:
    const std::vector<ScriptSource>& scripts() const { return m_scripts; }
    QStringList scriptNames() const;
    int count() const { return static_cast<int>(m_scripts.size()); }
    // Index of the script of that name, -1 when none.
    int indexOf(const QString& name) const;
    const ScriptSource* script(const QString& name) const;

    // False (nothing changed) when the name is empty or held already.
    bool addScript(const QString& name, const QString& code);
    bool removeScript(const QString& name);
    // False when there is no such script.
    bool setCode(const QString& name, const QString& code);
    void clear();
    // Gives a script a new name in its place; false when the old name is
    // missing or the new one is empty or held by another script.
    bool renameScript(const QString& oldName, const QString& newName);
    // Puts the named scripts first, in the given order; unknown names are
    // skipped, scripts not named keep their order after them.
    void reorder(const QStringList& names);

    // A new number, unique in the process, after every change (also in a
    // project read afresh); the runtime re-evaluates a changed project.
    quint64 revision() const { return m_revision; }

private:
    void touch();
    std::vector<ScriptSource> m_scripts;
    quint64 m_revision = 0;
};

inline constexpr int kScriptProjectFileVersion = 1;

// Fills out (cleared first) from the file; false with the reason in why.
[[nodiscard]] bool readScriptProjectFile(const QString& path, ScriptProject& out, QString& why);
// The file's bytes for a project.
QByteArray scriptProjectFileBytes(const ScriptProject& project);
// Writes through a temporary file, so a failed save keeps the old file.
[[nodiscard]] bool writeScriptProjectFile(const QString& path, const ScriptProject& project, QString& why);
