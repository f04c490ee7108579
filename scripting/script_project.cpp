/*
 * Holds an ordered list of named scripts and converts it to and from an XML file. Lookups go
 * through indexOf(), and names stay non-empty and unique because adding and renaming refuse
 * anything else; the file reader relies on that by adding its scripts through addScript(). Changes
 * to the list or to a script's code take a fresh revision number from touch(). Reading builds a
 * separate project and hands it over only when the whole file was good, while writing builds the
 * complete bytes first and then saves them.
 */
#include "scripting/script_project.h"

#include "foundation/regular_file.h"

#include "foundation/safe_write.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kRootElement = QStringLiteral("cxzn-script-project");
const QString kScriptElement = QStringLiteral("script");
constexpr qint64 kMaxProjectFileSize = qint64(256) * 1024 * 1024;

quint64 s_lastRevision = 0;

}  // namespace

void ScriptProject::touch()
{
    // The counter is shared by all projects, so two calls never give the same number, even for
    // different projects.
    m_revision = ++s_lastRevision;
}

QStringList ScriptProject::scriptNames() const
{
    QStringList names;
    for (const ScriptSource& s : m_scripts)
        names.append(s.name);
    return names;
}

int ScriptProject::indexOf(const QString& name) const
{
    for (std::size_t i = 0; i < m_scripts.size(); ++i) {
        if (m_scripts[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const ScriptSource* ScriptProject::script(const QString& name) const
{
    const int i = indexOf(name);
    // Points into the vector: adding, removing or reordering scripts can make the pointer invalid.
    return i < 0 ? nullptr : &m_scripts[static_cast<std::size_t>(i)];
}

bool ScriptProject::addScript(const QString& name, const QString& code)
{
    if (name.isEmpty() || indexOf(name) >= 0)
        return false;
    m_scripts.push_back({name, code});
    touch();
    return true;
}

bool ScriptProject::removeScript(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    m_scripts.erase(m_scripts.begin() + i);
    touch();
    return true;
}

bool ScriptProject::setCode(const QString& name, const QString& code)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    ScriptSource& s = m_scripts[static_cast<std::size_t>(i)];
    // Setting the same code again succeeds but keeps the revision, so it does not look like a
    // change.
    if (s.code != code) {
        s.code = code;
        touch();
    }
    return true;
}

void ScriptProject::clear()
{
    m_scripts.clear();
    touch();
}

bool ScriptProject::renameScript(const QString& oldName, const QString& newName)
{
    const int i = indexOf(oldName);
    if (i < 0 || newName.isEmpty())
        return false;
    // Has to come before the duplicate check, which would find the script itself and refuse.
    if (oldName == newName)
        return true;
    if (indexOf(newName) >= 0)
        return false;
    m_scripts[static_cast<std::size_t>(i)].name = newName;
    touch();
    return true;
}

void ScriptProject::reorder(const QStringList& names)
{
    // Listed names come first, in their order, and the scripts not listed follow in their old
    // order, so none is lost. With A, B, C and the names C, X, C, A the result is C, A, B: the
    // unknown X and the second C are skipped.
    std::vector<ScriptSource> ordered;
    std::vector<bool> taken(m_scripts.size(), false);
    for (const QString& name : names) {
        const int i = indexOf(name);
        if (i < 0 || taken[static_cast<std::size_t>(i)])
            continue;
        taken[static_cast<std::size_t>(i)] = true;
        ordered.push_back(m_scripts[static_cast<std::size_t>(i)]);
    }
    for (std::size_t i = 0; i < m_scripts.size(); ++i) {
        if (!taken[i])
            ordered.push_back(m_scripts[i]);
    }
    m_scripts = std::move(ordered);
    touch();
}

namespace {

// Characters an XML file can hold; a file in another encoding may decode to
// others, which no saved copy could keep.
bool fitsXml(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Below 0x20, XML allows only tab, line feed and carriage return.
        if (c < 0x20 ? (c != 0x09 && c != 0x0A && c != 0x0D) : (c == 0xFFFE || c == 0xFFFF))
            return false;
        // A high surrogate counts only with a low one right after it, and the pair is stepped over
        // together; a low one met on its own is therefore unpaired.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool readScriptProjectFile(const QString& path, ScriptProject& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("The script project \"%1\" can not be opened.").arg(path);
        return false;
    }
    // Checked before parsing, since the scripts are read into memory as a whole.
    if (file.size() > kMaxProjectFileSize) {
        why = QStringLiteral("The script project \"%1\" is too large.").arg(path);
        return false;
    }
    const QString notOurs =
        QStringLiteral("The file \"%1\" is not a script project of this program and can not be read.").arg(path);
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != kRootElement) {
        why = notOurs;
        return false;
    }
    bool versionOk = false;
    const int version = xml.attributes().value(QStringLiteral("version")).toInt(&versionOk);
    // A missing or non-numeric version fails the conversion and is treated like a foreign file, as
    // is one below 1.
    if (!versionOk || version < 1) {
        why = notOurs;
        return false;
    }
    if (version > kScriptProjectFileVersion) {
        why = QStringLiteral("The script project \"%1\" has version %2; this program reads version %3.")
                  .arg(path)
                  .arg(version)
                  .arg(kScriptProjectFileVersion);
        return false;
    }
    // Filled in place of `out`, which stays untouched on every failing return.
    ScriptProject read;
    while (xml.readNextStartElement()) {
        if (xml.name() != kScriptElement) {
            // Unknown elements are skipped with all they contain and do not make the file
            // unreadable.
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.attributes().value(QStringLiteral("name")).toString();
        const QString code = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // Leaves the loop for the check below it, which words the message with the line number. It
        // must come before the other checks, as the code read may be incomplete.
        if (xml.hasError())
            break;
        if (!fitsXml(name) || !fitsXml(code)) {
            why = QStringLiteral("The script project \"%1\" holds characters a script project can not keep.").arg(path);
            return false;
        }
        if (!read.addScript(name, code)) {
            // addScript() refuses only an empty or a taken name, so this test is enough to tell
            // the two apart.
            why = name.isEmpty()
                      ? QStringLiteral("The script project \"%1\" holds a script without a name.").arg(path)
                      : QStringLiteral("The script project \"%1\" holds the script \"%2\" twice.").arg(path, name);
            return false;
        }
    }
    // readNextStartElement() also returns false on broken XML, so the end of the loop alone does
    // not prove that the file was complete.
    if (xml.hasError()) {
        why = QStringLiteral("The script project \"%1\" is damaged (line %2: %3).")
                  .arg(path)
                  .arg(xml.lineNumber())
                  .arg(xml.errorString());
        return false;
    }
    out = std::move(read);
    return true;
}

QByteArray scriptProjectFileBytes(const ScriptProject& project)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRootElement);
    xml.writeAttribute(QStringLiteral("version"), QString::number(kScriptProjectFileVersion));
    // Scripts are written in list order, which reading restores by appending.
    for (const ScriptSource& s : project.scripts()) {
        xml.writeStartElement(kScriptElement);
        xml.writeAttribute(QStringLiteral("name"), s.name);
        xml.writeCDATA(s.code);  // splits any "]]>" of the code
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool writeScriptProjectFile(const QString& path, const ScriptProject& project, QString& why)
{
    return saveBytesSafely(path, scriptProjectFileBytes(project), why);
}
