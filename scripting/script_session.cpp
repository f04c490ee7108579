/*
 * Keeps one script project in step with its file by comparing revisions: m_savedRevision holds the
 * project's revision at the last load or successful write, and a difference means unsaved changes.
 * m_fileWritable guards a file that exists but could not be read: the save after an evaluation
 * skips it, and save() asks first.
 */
#include "scripting/script_session.h"

#include "foundation/feedback.h"

#include <QFileInfo>

ScriptSession::ScriptSession(QObject* parent) : QObject(parent), m_runtime(new ScriptRuntime(this))
{
    m_savedRevision = project().revision();
    connect(m_runtime, &ScriptRuntime::projectEvaluated, this, &ScriptSession::saveAfterEvaluation);
}

void ScriptSession::setFileName(const QString& fileName)
{
    if (m_fileName == fileName)
        return;
    m_fileName = fileName;
    emit fileNameChanged(fileName);
}

bool ScriptSession::load(const QString& fileName)
{
    ScriptProject read;
    QString why;
    const bool ok = readScriptProjectFile(fileName, read, why);
    if (!ok) {
        qWarning("%s", qUtf8Printable(why));
        read = ScriptProject();
        read.clear();  // a new revision, so the runtime evaluates afresh
    }
    project() = std::move(read);
    // A missing file may be made; one that exists but did not load is kept.
    m_fileWritable = ok || !QFileInfo::exists(fileName);
    // Read after the move, so the empty project of a failed load does not count as an unsaved
    // change.
    m_savedRevision = project().revision();
    setFileName(fileName);
    // Sent last, so receivers find the project, its file name and m_fileWritable already updated.
    emit projectReplaced();
    return ok;
}

bool ScriptSession::save()
{
    if (!m_fileWritable &&
        !showYesNoMessageBox(QStringLiteral("The script project \"%1\" could not be read when it was loaded.\n"
                                            "Replace it with the scripts shown in the editor?")
                                 .arg(m_fileName)))
        return false;
    return write(m_fileName);
}

bool ScriptSession::saveAs(const QString& fileName)
{
    // Writing comes first, so a failure leaves the old file name in force.
    if (!write(fileName))
        return false;
    setFileName(fileName);
    return true;
}

bool ScriptSession::hasUnsavedChanges() const
{
    return m_runtime->project().revision() != m_savedRevision;
}

void ScriptSession::saveAfterEvaluation()
{
    // Opens no dialog; a failed write leaves m_savedRevision alone, so the next evaluation tries
    // again.
    if (m_fileWritable && hasUnsavedChanges() && !m_fileName.isEmpty()) {
        QString why;
        if (writeScriptProjectFile(m_fileName, project(), why))
            m_savedRevision = project().revision();
        else
            qWarning("%s", qUtf8Printable(why));
    }
}

bool ScriptSession::write(const QString& fileName)
{
    QString why;
    if (!writeScriptProjectFile(fileName, project(), why)) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: The script project could not be saved.\n") + why);
        return false;
    }
    // The file now holds this project, so later saves need no question.
    m_fileWritable = true;
    m_savedRevision = project().revision();
    return true;
}
