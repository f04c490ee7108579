/*
 * Reads the XML update lists for the program and the user's guide, and decides from them what has
 * to be updated. Both readers check the size, parse, check the root element and then collect file
 * records, stopping at the first record without a usable checksum, size and download. For the
 * program, the installed version is then compared with the list to choose the kind of update, and
 * the same version picks the files. The folder and name helpers turn text from the list into local
 * targets and answer with an empty string when they refuse it. Nothing here downloads or writes
 * files.
 */
#include "updater/update_list.h"
#include "foundation/regular_file.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

namespace {

// The text of the first child when it is a text node; no value otherwise.
bool elementValue(const QDomElement& element, QString& value)
{
    const QDomNode first = element.firstChild();
    // On false, value is left untouched, so a caller's default survives an empty element such as
    // <size/>, or one whose first child is another element.
    if (first.isNull() || !first.isText())
        return false;
    value = first.toText().data();
    return true;
}

bool isSha256(const QString& text)
{
    // Exactly 64 hex digits in either case are accepted. Callers trim the text first and store it
    // in lower case, so later comparisons need not deal with case.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(text).hasMatch();
}

bool readSize(const QString& text, qint64& size)
{
    bool ok = false;
    // The whole trimmed text must be a decimal number that fits 64 bits: " 2048 " gives 2048,
    // while "2 KB", "-1" and an overflowing number fail and leave size unchanged. Zero is
    // accepted.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < 0)
        return false;
    size = value;
    return true;
}

UpdateFileRecord readFile(const QDomElement& file, bool& verifiable)
{
    // Child elements may come in any order and unknown ones are ignored. The record is returned
    // even when incomplete, so the caller has to look at verifiable before using it.
    UpdateFileRecord record;
    bool haveHash = false;
    bool haveSize = false;
    for (QDomElement e = file.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString value;
        const bool has = elementValue(e, value);
        const QString tag = e.tagName();
        if (tag == QLatin1String("download")) {
            if (has)
                record.download = value;
        } else if (tag == QLatin1String("install-folder")) {
            // "$CXZN$" stands for the install folder itself and is stored as an empty string,
            // which resolveTargetFolder maps to the install root.
            if (has)
                record.installFolder = value == QLatin1String("$CXZN$") ? QString() : value;
        } else if (tag == QLatin1String("last-updated")) {
            if (has)
                record.lastUpdated = value;
        } else if (tag == QLatin1String("action")) {
            if (has)
                record.action = value;
        } else if (tag == QLatin1String("sha256")) {
            // The flag is set anew for each occurrence, so when the element is repeated the last
            // one decides: a good checksum followed by a malformed one makes the record
            // unverifiable.
            haveHash = has && isSha256(value.trimmed());
            if (haveHash)
                record.sha256 = value.trimmed().toLower();
        } else if (tag == QLatin1String("size")) {
            haveSize = has && readSize(value, record.size);
        }
    }
    verifiable = haveHash && haveSize && !record.download.isEmpty();
    return record;
}

// The "file" records of a "file-list"; false when one cannot be verified.
bool readFileList(const QDomElement& fileList, QList<UpdateFileRecord>& files, QString& error)
{
    for (QDomElement f = fileList.firstChildElement(QStringLiteral("file")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("file"))) {
        bool verifiable = false;
        // The record is appended before it is checked, so after a false return the list still
        // holds the rejected one. Callers must give up the whole list then, as both readers do by
        // returning Unverifiable.
        files.append(readFile(f, verifiable));
        if (!verifiable) {
            error = QStringLiteral("The update list gives no checksum and size for a file.");
            return false;
        }
    }
    return true;
}

bool parseXml(const QByteArray& xml, QDomDocument& doc, QString& error)
{
    QString message;
    int line = 0;
    int column = 0;
    if (doc.setContent(xml, true, &message, &line, &column))
        return true;
    error = QStringLiteral("%1 in line: %2 column: %3").arg(message).arg(line).arg(column);
    return false;
}

bool tooLarge(const QByteArray& xml, QString& error)
{
    // A list of exactly the maximum size still passes. This runs before parsing, so an oversized
    // document never reaches the XML parser.
    if (xml.size() <= kMaxUpdateListBytes)
        return false;
    error = QStringLiteral("The update list has %1 bytes, more than the %2 an update list may have; it is refused.")
                .arg(xml.size())
                .arg(kMaxUpdateListBytes);
    return true;
}

} // namespace

ListReadResult readProgramUpdateList(const QByteArray& xml, ProgramUpdateList& list, QString& error)
{
    // Cleared first, so an early return cannot leave values from a previous read in the list.
    list = ProgramUpdateList();
    if (tooLarge(xml, error))
        return ListReadResult::TooLarge;
    QDomDocument doc(QStringLiteral("ProgramUpdateFiles"));
    if (!parseXml(xml, doc, error))
        return ListReadResult::ParseError;
    const QDomElement root = doc.documentElement();
    // No error text is set for a wrong root, so callers have to tell this case by the result
    // value.
    if (root.tagName() != QLatin1String("cxzn-update"))
        return ListReadResult::WrongRoot;
    // A list without a section for this platform is reported apart from one that offers no update,
    // and the message names the sections it does have.
    if (root.firstChildElement(QStringLiteral("Linux")).isNull()) {
        QStringList sections;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            sections << QStringLiteral("\"%1\"").arg(e.tagName());
        error = QStringLiteral("The update list has no section for this platform (\"Linux\")%1.")
                    .arg(sections.isEmpty() ? QString()
                                            : QStringLiteral("; it has %1").arg(sections.join(QStringLiteral(", "))));
        return ListReadResult::NoSection;
    }
    bool installerHash = false;
    bool installerSize = false;
    // Several "Linux" sections are read as one: their file records add up, while a single value
    // given again replaces the earlier one.
    for (QDomElement section = root.firstChildElement(QStringLiteral("Linux")); !section.isNull();
         section = section.nextSiblingElement(QStringLiteral("Linux"))) {
        for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            QString value;
            const bool has = elementValue(e, value);
            if (tag == QLatin1String("file-list")) {
                if (!readFileList(e, list.files, error))
                    return ListReadResult::Unverifiable;
                continue;
            }
            // An element without text is skipped, so it neither clears a value read earlier nor
            // counts as given.
            if (!has)
                continue;
            if (tag == QLatin1String("update-available"))
                list.updateAvailable = value;
            else if (tag == QLatin1String("minimum-from-version"))
                list.minimumFromVersion = value;
            else if (tag == QLatin1String("update-to-version"))
                list.updateToVersion = value;
            else if (tag == QLatin1String("update-to-build-nr"))
                list.updateToBuildNr = value;
            else if (tag == QLatin1String("short-release-notes"))
                list.shortReleaseNotes = value;
            else if (tag == QLatin1String("release-notes-file"))
                list.releaseNotesFile = value;
            else if (tag == QLatin1String("last-full-install"))
                list.lastFullInstall = value;
            else if (tag == QLatin1String("last-full-install-sha256")) {
                // An invalid checksum is still stored, but the flag makes the check after the loop
                // reject the list if it names an installer.
                installerHash = isSha256(value.trimmed());
                list.lastFullInstallSha256 = value.trimmed().toLower();
            } else if (tag == QLatin1String("last-full-install-size"))
                installerSize = readSize(value, list.lastFullInstallSize);
        }
    }
    // Checked after all sections, because the installer's name, checksum and size may come in any
    // order. A list that names no installer needs neither of the other two.
    if (!list.lastFullInstall.isEmpty() && !(installerHash && installerSize)) {
        error = QStringLiteral("The update list gives no checksum and size for the installer.");
        return ListReadResult::Unverifiable;
    }
    return ListReadResult::Ok;
}

ProgramDecision decideProgramUpdate(const ProgramUpdateList& list, const UpdateVersion& installed, int installedBuild)
{
    // Only the exact text "yes" offers an update; an empty or differently written value counts as
    // none.
    if (list.updateAvailable != QLatin1String("yes"))
        return ProgramDecision::NoUpdateAvailable;
    // A missing or unreadable build number becomes 0, which cannot exceed an installed build of 0
    // or more, so it does not trigger a rebuild.
    const int toBuild = list.updateToBuildNr.isEmpty() ? 0 : list.updateToBuildNr.toInt(nullptr, 10);
    const UpdateVersion to = versionFromString(list.updateToVersion);
    const UpdateVersion minimum = versionFromString(list.minimumFromVersion);
    // The minimum is tested first because an installation below it must not take the incremental
    // path. With minimum 2.0.0 and target 2.3.0, an installed 1.9.0 gives FullInstall, 2.1.0 gives
    // Increment, and 2.3.0 gives Rebuild only if the listed build is higher, otherwise Current.
    if (versionGreater(minimum, installed))
        return ProgramDecision::FullInstall;
    if (versionGreater(to, installed))
        return ProgramDecision::Increment;
    if (versionEqual(to, installed) && toBuild > installedBuild)
        return ProgramDecision::Rebuild;
    return ProgramDecision::Current;
}

QString expandInstallFolderMacros(const QString& folder, const QString& pluginsFolder, const QString& scriptsFolder)
{
    QString text = folder;
    const QString plugins = QStringLiteral("$PluginsFolder$");
    const QString scripts = QStringLiteral("$ScriptsFolder$");
    // A macro counts only at the start of the text: with plugins folder "/home/u/p",
    // "$PluginsFolder$/x" becomes "/home/u/p/x". This has to happen before resolveTargetFolder,
    // which would take the unexpanded text for a relative path and place it below the install
    // root.
    if (text.startsWith(plugins))
        text.replace(plugins, pluginsFolder);
    if (text.startsWith(scripts))
        text.replace(scripts, scriptsFolder);
    return text;
}

QList<UpdateFileRecord> selectProgramFiles(const QList<UpdateFileRecord>& files, const UpdateVersion& installed,
                                           bool rebuild, const QString& pluginsFolder, const QString& scriptsFolder)
{
    QList<UpdateFileRecord> selected;
    for (const UpdateFileRecord& file : files) {
        const UpdateVersion last = versionFromString(file.lastUpdated);
        // An increment takes files changed after the installed version; a rebuild keeps the
        // version, so it takes those stamped with exactly that version. With 2.1.0 installed, a
        // file last updated in 2.1.1 belongs to an increment and one from 2.1.0 to a rebuild.
        const bool take = rebuild ? versionEqual(last, installed) : versionGreater(last, installed);
        if (!take)
            continue;
        // The copy gets the expanded folder; the caller's list keeps its macros.
        UpdateFileRecord chosen = file;
        chosen.installFolder = expandInstallFolderMacros(file.installFolder, pluginsFolder, scriptsFolder);
        selected.append(chosen);
    }
    return selected;
}

namespace {

bool hasParentStep(const QString& path)
{
    // Compares whole path parts, split at either kind of slash, so "a/../b" is caught while "a..b"
    // is an ordinary name.
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return parts.contains(QStringLiteral(".."));
}

bool inside(const QString& path, const QString& folder)
{
    // An unset plugins or scripts folder contains nothing; without this test an empty setting
    // would be treated as a real folder.
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(folder);
    // The added slash keeps neighbours apart: "/opt/znx" is not inside "/opt/zn", but "/opt/zn/x"
    // is. The path must already be cleaned by the caller.
    return path == clean || path.startsWith(clean + QLatin1Char('/'));
}

} // namespace

QString resolveTargetFolder(const QString& installFolder, const QString& installRoot, const QString& pluginsFolder,
                            const QString& scriptsFolder)
{
    // Parent steps are refused before cleanPath runs, since cleaning would resolve them and hide
    // them from this test.
    if (hasParentStep(installFolder) || installFolder.contains(QLatin1Char('\\')))
        return QString();
    const QString root = QDir::cleanPath(installRoot);
    if (installFolder.isEmpty())
        return root;
    // A colon anywhere also makes the path count as absolute, so a drive-style path is not
    // appended to the root but must pass the folder tests below.
    const bool absolute = installFolder.startsWith(QLatin1Char('/')) || installFolder.contains(QLatin1Char(':'));
    if (!absolute)
        return QDir::cleanPath(root + QLatin1Char('/') + installFolder);
    const QString clean = QDir::cleanPath(installFolder);
    // An absolute target has to be one of the three known folders or lie below one; otherwise the
    // empty result tells the caller it was refused.
    if (inside(clean, root) || inside(clean, pluginsFolder) || inside(clean, scriptsFolder))
        return clean;
    return QString();
}

QString localFileName(const QString& download)
{
    // Keeps what follows the last slash: "a/b/pack.zip" gives "pack.zip", and "a/b/" gives an
    // empty name, which is refused.
    const QString name = download.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}

ListReadResult readGuideUpdateList(const QByteArray& xml, GuideUpdateList& list, QString& error)
{
    list = GuideUpdateList();
    if (tooLarge(xml, error))
        return ListReadResult::TooLarge;
    QDomDocument doc(QStringLiteral("HelpUpdateFiles"));
    if (!parseXml(xml, doc, error))
        return ListReadResult::ParseError;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("cxzn-update-help"))
        return ListReadResult::WrongRoot;
    // Unlike the program list, the guide list has no platform sections; its version and "WebHelp"
    // parts sit directly below the root.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("users-guide-version")) {
            elementValue(e, list.usersGuideVersion);
        } else if (e.tagName() == QLatin1String("WebHelp")) {
            for (QDomElement fl = e.firstChildElement(QStringLiteral("file-list")); !fl.isNull();
                 fl = fl.nextSiblingElement(QStringLiteral("file-list")))
                if (!readFileList(fl, list.files, error))
                    return ListReadResult::Unverifiable;
        }
    }
    return ListReadResult::Ok;
}

UpdateVersion readInstalledGuideVersion(const QString& installFolder, QString& error)
{
    QFile file(QDir(installFolder).filePath(QStringLiteral("UsersGuide/Content/UsersGuideVersionInfo.xml")));
    // Files above 1 MiB (1 << 20 bytes) are not accepted. A file that cannot be opened gives a
    // default version and leaves error unchanged; only a parse failure fills it.
    if (!openRegularFile(file, qint64(1) << 20))
        return {};
    QDomDocument doc(QStringLiteral("UsersGuideVersionInfo"));
    if (!parseXml(file.readAll(), doc, error))
        return {};
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("version-info"))
        return {};
    // The root's first child node is passed over.
    const QDomNode second = root.firstChild().nextSibling();
    QString text;
    // The version is accepted only as the root's second child node; in any other position text
    // stays empty.
    if (second.isElement() && second.toElement().tagName() == QLatin1String("users-guide-version"))
        elementValue(second.toElement(), text);
    return versionFromString(text);
}
