#include "tests/support/source_scan.h"

#include "tests/support/test_paths.h"

#include <QDirIterator>
#include <QFile>

#include <vector>

int forEachProgramSource(const std::function<void(const QString& relative, const QString& code)>& visit)
{
    const QString root = testSourceDir();
    const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    int scanned = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = file.mid(root.size() + 1);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")) ||
            relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1String("fuzz/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            visit(relative, QString());
            continue;
        }
        ++scanned;
        visit(relative, QString::fromUtf8(f.readAll()).remove(lineComment));
    }
    return scanned;
}

QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned)
{
    QStringList matching;
    scanned = forEachProgramSource([&](const QString& relative, const QString& code) {
        if (code.isNull())
            matching << relative + QStringLiteral(" (unreadable)");
        else if (code.contains(pattern))
            matching << relative;
    });
    return matching;
}

std::map<QString, QStringList> namespaceScopeTypeDefinitions(int& scanned)
{
    // Block comments, raw strings, string and character literals go first:
    // their braces and words are no code.
    const QRegularExpression noCode(QStringLiteral(R"re(/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')re"),
                                    QRegularExpression::DotMatchesEverythingOption);
    // A namespace opened, a type defined (its name, then bases up to the
    // brace), or any other brace.
    const QRegularExpression token(QStringLiteral(
        R"re(\bnamespace\s*([A-Za-z_][\w:]*)?\s*\{|\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+)re"
        R"re((?:alignas\([^)]*\)\s*)?(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_][\w:]*)\s*(?:final\s*)?(?::[^;{}()]*)?\{|[{}])re"));
    std::map<QString, QStringList> found;
    scanned = forEachProgramSource([&](const QString& relative, const QString& code) {
        if (code.isNull())
            return;
        QString text = code;
        text.replace(noCode, QStringLiteral(" "));
        // The scopes open at a point: named namespaces hold their name, every
        // other scope (unnamed namespace, type, function, block) an empty one.
        struct Scope { QString name; bool named; };
        std::vector<Scope> scopes;
        for (auto m = token.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch t = m.next();
            if (t.capturedView(0).startsWith(QLatin1String("namespace"))) {
                scopes.push_back({t.captured(1), !t.captured(1).isEmpty()});
            } else if (t.capturedLength(2) > 0) {
                bool atNamespaceScope = true;
                QStringList path;
                for (const Scope& s : scopes) {
                    atNamespaceScope = atNamespaceScope && s.named;
                    path << s.name;
                }
                if (atNamespaceScope && !t.captured(2).contains(QLatin1String("::"))) {
                    path << t.captured(2);
                    QStringList& files = found[path.join(QStringLiteral("::"))];
                    if (!files.contains(relative))
                        files << relative;
                }
                scopes.push_back({QString(), false});
            } else if (t.capturedView(0) == QLatin1String("{")) {
                scopes.push_back({QString(), false});
            } else if (!scopes.empty()) {
                scopes.pop_back();
            }
        }
    });
    return found;
}
