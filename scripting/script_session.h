#pragma once

// The one script project of the program with its file and its runtime: what
// the main window and the script editor share. Loading reads into a new
// project and runs nothing. A project file that exists but did not load is
// never written over without asking.
//
//   ScriptSession session;
//   session.load(defaultScriptProject);       // empty project on failure, with a warning
//   session.runtime().callFunction("Run");     // evaluates, then saves the project file

#include "scripting/script_runtime.h"

#include <QObject>
#include <QString>

class ScriptSession : public QObject
{
    Q_OBJECT

public:
    explicit ScriptSession(QObject* parent = nullptr);

    ScriptRuntime& runtime() { return *m_runtime; }
    ScriptProject& project() { return m_runtime->project(); }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName);

    // Replaces the project by the file's; on failure the project is empty,
    // takes the file's name, and the reason goes out as a warning. Emits
    // projectReplaced() either way.
    bool load(const QString& fileName);
    // Writes the project to its file; asks first when that file exists but
    // did not load. Failures are shown.
    bool save();
    // Saves under a new name, which becomes the file name.
    bool saveAs(const QString& fileName);
    // Project changes since the last load or save.
    bool hasUnsavedChanges() const;
    // Whether the file may be written without asking.
    bool fileWritable() const { return m_fileWritable; }

signals:
    void fileNameChanged(const QString& fileName);
    void projectReplaced();

private:
    void saveAfterEvaluation();
    bool write(const QString& fileName);

    ScriptRuntime* m_runtime = nullptr;
    QString m_fileName;
    bool m_fileWritable = true;
    quint64 m_savedRevision = 0;
};
