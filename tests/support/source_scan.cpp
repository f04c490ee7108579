/*
 * Searches the program's own C++ sources as text. programSourceFiles lists the files, and
 * forEachProgramSource reads each one and passes it through codeOnly, which blanks comments and
 * the contents of literals. The searches for patterns, statements and type definitions work on
 * that result. Blanking keeps length and line breaks, so positions and line numbers in the code
 * are those of the source. A file that cannot be opened is visited with a null string, which each
 * visitor must handle.
 */
#include "tests/support/source_scan.h"

#include "tests/support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The word that ends just before `at` (an identifier or a number's start).
QString wordBefore(const QString& s, qsizetype at)
{
    qsizetype from = at;
    // Apostrophes and dots belong to the word so that a number is taken whole: at the second
    // separator of 1'000'000 the word is 1'000, which still starts with a digit.
    while (from > 0 && (isWordChar(s[from - 1]) || s[from - 1] == u'\'' || s[from - 1] == u'.'))
        --from;
    return s.mid(from, at - from);
}

// Whether the files below `folder` (relative to `root`) are a build tree's.
bool inBuildTree(const QString& root, const QString& relativeFolder, QHash<QString, bool>& known)
{
    // The recursion ends here: "out/a" asks for "out", whose path() is ".". The root itself
    // therefore never counts as a build tree, even with a CMakeCache.txt in it.
    if (relativeFolder.isEmpty() || relativeFolder == u'.')
        return false;
    const auto found = known.constFind(relativeFolder);
    if (found != known.constEnd())
        return *found;
    // A folder whose name starts with a dot is left out in the same way, and so is everything
    // below either kind. Each folder's answer is kept in `known`, so its parents are not checked
    // again for every file.
    const bool build = QFileInfo::exists(root + u'/' + relativeFolder + QStringLiteral("/CMakeCache.txt")) ||
                       relativeFolder.section(u'/', -1).startsWith(u'.') ||
                       inBuildTree(root, QFileInfo(relativeFolder).path(), known);
    known.insert(relativeFolder, build);
    return build;
}

}  // namespace

QString codeOnly(const QString& source)
{
    // The scan reads `source` and writes only to `out`, so blanked characters cannot change what
    // follows. The quotes of a literal stay: f("a;b") becomes f("   ").
    QString out = source;
    const qsizetype n = source.size();
    const auto blank = [&out](qsizetype i) {
        if (out[i] != u'\n')
            out[i] = u' ';
    };
    // Blanks the literal's contents from `i` up to its closing `quote`
    // (escapes passed over; a line break ends an unterminated one) and
    // returns the place after it.
    const auto quoted = [&](qsizetype i, QChar quote) {
        while (i < n && source[i] != quote && source[i] != u'\n') {
            // The backslash and the character after it go together, so an escaped quote does not
            // end the literal. After an escaped line break the literal goes on in the next line.
            if (source[i] == u'\\' && i + 1 < n) {
                blank(i);
                ++i;
            }
            blank(i);
            ++i;
        }
        return i < n && source[i] == quote ? i + 1 : i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && source[i] != u'\n')
                blank(i++);
        } else if (c == u'/' && next == u'*') {
            blank(i), blank(i + 1);
            i += 2;
            while (i < n && !(source[i] == u'*' && i + 1 < n && source[i + 1] == u'/'))
                blank(i++);
            if (i < n) {
                blank(i), blank(i + 1);
                i += 2;
            }
        } else if (c == u'"') {
            const QString prefix = wordBefore(source, i);
            const qsizetype open = source.indexOf(u'(', i + 1);
            // The whole word before the quote must be a raw prefix, so an identifier that merely
            // ends in R does not count. C++ allows at most 16 characters in the delimiter.
            const bool raw = (prefix == u"R" || prefix == u"u8R" || prefix == u"uR" || prefix == u"UR" ||
                              prefix == u"LR") &&
                             open > i && open - i - 1 <= 16;
            if (raw) {
                // For R"re(x)re" the delimiter is "re" and `end` is )re" with 4 characters, so
                // `stop` is close + 3, the closing quote. Delimiters and parentheses are blanked
                // with the contents; without a closing sequence everything to the end is.
                const QString end = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype close = source.indexOf(end, open + 1);
                const qsizetype stop = close < 0 ? n : close + end.size() - 1;   // the closing quote
                for (qsizetype k = i + 1; k < stop; ++k)
                    blank(k);
                i = stop < n ? stop + 1 : n;
            } else {
                i = quoted(i + 1, u'"');
            }
        } else if (c == u'\'') {
            // a digit separator (1'000) is no literal
            const QString word = wordBefore(source, i);
            // For a separator only the apostrophe is passed over. A prefix such as the u in u'x'
            // does not start with a digit, so that is read as a literal.
            i = !word.isEmpty() && word[0].isDigit() ? i + 1 : quoted(i + 1, u'\'');
        } else {
            ++i;
        }
    }
    return out;
}

QStringList programSourceFiles()
{
    const QString root = testSourceDir();
    QStringList files;
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), root, QStringLiteral("ls-files"), QStringLiteral("-z"),
                                      QStringLiteral("--"), QStringLiteral("*.h"), QStringLiteral("*.cpp")});
    // ls-files names tracked files, so a new file counts once it is added to the index. With -z
    // the names end in a zero byte and are not quoted. If git is missing or fails, the folder walk
    // below takes over.
    if (git.waitForFinished(120000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0) {
        for (const QByteArray& f : git.readAllStandardOutput().split('\0'))
            if (!f.isEmpty())
                files << QString::fromUtf8(f);
    } else {
        QHash<QString, bool> buildTrees;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cutting root.size() + 1 characters relies on `root` having no trailing slash.
            const QString relative = it.next().mid(root.size() + 1);
            if (!inBuildTree(root, QFileInfo(relative).path(), buildTrees))
                files << relative;
        }
    }
    QStringList program;
    for (const QString& f : files)
        if (!f.startsWith(QLatin1String("tests/")) && !f.startsWith(QLatin1String("bench/")) &&
            !f.startsWith(QLatin1String("fuzz/")) && QFileInfo::exists(root + u'/' + f))   // deleted, not yet committed
            program << f;
    // Gives the same order whether git or the folder walk supplied the names.
    program.sort();
    return program;
}

int forEachProgramSource(const std::function<void(const QString& relative, const QString& code)>& visit)
{
    const QString root = testSourceDir();
    int scanned = 0;
    for (const QString& relative : programSourceFiles()) {
        QFile f(root + u'/' + relative);
        if (!f.open(QIODevice::ReadOnly)) {
            // Visited but not counted, so the returned number covers only files whose text was
            // read.
            visit(relative, QString());
            continue;
        }
        ++scanned;
        visit(relative, codeOnly(QString::fromUtf8(f.readAll())));
    }
    return scanned;
}

QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned)
{
    QStringList matching;
    scanned = forEachProgramSource([&](const QString& relative, const QString& code) {
        // An unreadable file is listed like a match, so a check that expects an empty list does
        // not pass over it.
        if (code.isNull())
            matching << relative + QStringLiteral(" (unreadable)");
        else if (code.contains(pattern))
            matching << relative;
    });
    return matching;
}

// Expects the output of codeOnly, since a semicolon or brace inside a literal or comment would cut
// a piece too. "if (x) { y(); }" gives "if (x) {" and "y();"; the lone brace is dropped. The
// semicolons in a for header cut as well.
std::vector<SourceStatement> statementsOf(const QString& file, const QString& code)
{
    std::vector<SourceStatement> out;
    const qsizetype n = code.size();
    qsizetype start = 0;
    int line = 1;   // the line `start` is on
    const auto cut = [&](qsizetype end) {   // the piece start .. end - 1
        int first = line;
        for (qsizetype k = start; k < end && code[k].isSpace(); ++k)
            first += code[k] == u'\n';
        const QString text = code.mid(start, end - start).simplified();
        if (!text.isEmpty() && text != u';' && text != u'{' && text != u'}')
            out.push_back({file, first, text});
        for (qsizetype k = start; k < end; ++k)
            line += code[k] == u'\n';
        start = end;
    };
    bool lineStart = true;   // only blanks so far on this line
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'\n') {
            lineStart = true;
        } else if (c == u'#' && lineStart) {
            // a preprocessor line (with its continuations) is a piece of its own
            cut(i);
            qsizetype end = i;
            // A line break after a backslash does not end the directive. Looking at end - 1 stays
            // within it, because code[i] is the '#' and not a line break.
            while (end < n && !(code[end] == u'\n' && code[end - 1] != u'\\'))
                ++end;
            cut(end);
            // Leaves the line break to the loop; it becomes the start of the next piece and is
            // counted there.
            i = end - 1;
        } else if (!c.isSpace()) {
            lineStart = false;
            if (c == u';' || c == u'{' || c == u'}')
                cut(i + 1);
        }
    }
    // Takes what follows the last terminator; an empty rest is dropped by `cut`.
    cut(n);
    return out;
}

std::vector<SourceStatement> programStatements(int& scanned)
{
    std::vector<SourceStatement> all;
    scanned = forEachProgramSource([&all](const QString& relative, const QString& code) {
        if (code.isNull())
            return;
        std::vector<SourceStatement> some = statementsOf(relative, code);
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    });
    return all;
}

// Follows the braces of `text` with a stack and reports types whose enclosing scopes are all named
// namespaces. It needs codeOnly output, as a brace in a string would upset the stack. A forward
// declaration has no brace after its name and does not match.
QStringList namespaceScopeTypesOf(const QString& text)
{
    // A namespace opened, a type defined (its name, then bases up to the
    // brace), an unnamed type a typedef names after its brace, or any other brace.
    static const QRegularExpression token(QStringLiteral(
        R"re(\bnamespace\s*([A-Za-z_][\w:]*)?\s*\{|\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+)re"
        R"re((?:alignas\([^)]*\)\s*)?(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_][\w:]*)\s*(?:final\s*)?(?::[^;{}()]*)?\{|)re"
        R"re((\btypedef\s+(?:struct|class|union|enum)\s*\{)|[{}])re"));
    static const QRegularExpression typedefName(QStringLiteral(R"(\s*([A-Za-z_]\w*))"));
    QStringList found;
    // The scopes open at a point: named namespaces hold their name, every
    // other scope (unnamed namespace, type, function, block) an empty one.
    struct Scope {
        QString name;
        bool named;
        bool namedByTypedef;
    };
    std::vector<Scope> scopes;
    const auto pathHere = [&scopes](QStringList& path) {
        // True at file scope too, where no scope is open and `path` stays empty. Callers use
        // `path` only when the result is true.
        bool atNamespaceScope = true;
        for (const Scope& s : scopes) {
            atNamespaceScope = atNamespaceScope && s.named;
            path << s.name;
        }
        return atNamespaceScope;
    };
    const auto add = [&found](const QString& name) {
        if (!found.contains(name))
            found << name;
    };
    for (auto m = token.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        if (t.capturedView(0).startsWith(QLatin1String("namespace"))) {
            // "namespace a::b {" has one closing brace, so it is one scope with the name "a::b".
            scopes.push_back({t.captured(1), !t.captured(1).isEmpty(), false});
        } else if (t.capturedLength(2) > 0) {
            QStringList path;
            // Looked up before the type's own scope is pushed, which would otherwise hide it. A
            // qualified name such as Outer::Inner is not reported, but its scope is still pushed
            // to keep the braces paired.
            if (pathHere(path) && !t.captured(2).contains(QLatin1String("::")))
                add((path << t.captured(2)).join(QStringLiteral("::")));
            scopes.push_back({QString(), false, false});
        } else if (t.capturedLength(3) > 0) {
            scopes.push_back({QString(), false, true});
        } else if (t.capturedView(0) == QLatin1String("{")) {
            scopes.push_back({QString(), false, false});
        } else if (!scopes.empty()) {
            const bool byTypedef = scopes.back().namedByTypedef;
            // Popped before pathHere so that the typedef's own scope does not count as an
            // enclosing one. In "namespace a { typedef struct { int x; } P; }" the inner closing
            // brace leaves only a, and the name after it gives "a::P".
            scopes.pop_back();
            QStringList path;
            const QRegularExpressionMatch name =
                byTypedef ? typedefName.match(text, t.capturedEnd(0), QRegularExpression::NormalMatch,
                                              QRegularExpression::AnchorAtOffsetMatchOption)
                          : QRegularExpressionMatch();
            if (byTypedef && name.hasMatch() && pathHere(path))
                add((path << name.captured(1)).join(QStringLiteral("::")));
        }
    }
    return found;
}

std::map<QString, QStringList> namespaceScopeTypeDefinitions(int& scanned)
{
    std::map<QString, QStringList> found;
    scanned = forEachProgramSource([&](const QString& relative, const QString& code) {
        if (code.isNull())
            return;
        // One file's names hold no duplicates, so a list with more than one entry means that
        // several files define a type of that qualified name.
        for (const QString& type : namespaceScopeTypesOf(code))
            found[type] << relative;
    });
    return found;
}
