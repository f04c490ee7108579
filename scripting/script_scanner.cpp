#include "scripting/script_scanner.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

enum class Prev { None, Word, Keyword, Value, Close, Semicolon, CloseBrace, Punct };

// Keywords after which an expression starts (so "/" opens a regular
// expression and "function" is an expression).
bool isExpressionKeyword(const QString& word)
{
    static const QSet<QString> kWords{QStringLiteral("return"), QStringLiteral("typeof"),  QStringLiteral("instanceof"),
                                      QStringLiteral("in"),     QStringLiteral("of"),      QStringLiteral("new"),
                                      QStringLiteral("delete"), QStringLiteral("void"),    QStringLiteral("throw"),
                                      QStringLiteral("case"),   QStringLiteral("do"),      QStringLiteral("else"),
                                      QStringLiteral("yield"),  QStringLiteral("await"),   QStringLiteral("export"),
                                      QStringLiteral("default")};
    return kWords.contains(word);
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

class Lexer
{
public:
    explicit Lexer(const QString& code) : m_s(code), m_n(code.size()) {}

    ScriptScan run()
    {
        while (m_i < m_n)
            step();
        return std::move(m_scan);
    }

private:
    QChar at(qsizetype i) const { return i < m_n ? m_s[i] : QChar(); }

    void advance()
    {
        if (m_s[m_i] == u'\n')
            ++m_line;
        ++m_i;
    }

    bool skipSpaceAndComments()
    {
        bool skipped = false;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c.isSpace()) {
                advance();
            } else if (c == u'/' && at(m_i + 1) == u'/') {
                while (m_i < m_n && m_s[m_i] != u'\n')
                    ++m_i;
            } else if (c == u'/' && at(m_i + 1) == u'*') {
                m_i += 2;
                while (m_i < m_n && !(m_s[m_i] == u'*' && at(m_i + 1) == u'/'))
                    advance();
                m_i = qMin(m_i + 2, m_n);
            } else {
                break;
            }
            skipped = true;
        }
        return skipped;
    }

    void skipQuoted(QChar quote)
    {
        ++m_i;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == u'\\') {
                ++m_i;
                if (m_i < m_n)
                    advance();
            } else if (c == quote) {
                ++m_i;
                return;
            } else if (c == u'\n') {
                return;  // unterminated: the engine reports it
            } else {
                ++m_i;
            }
        }
    }

    void skipRegex()
    {
        ++m_i;
        bool inClass = false;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == u'\n')
                return;
            ++m_i;
            if (c == u'\\') {
                if (m_i < m_n && m_s[m_i] != u'\n')
                    ++m_i;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                break;
            }
        }
        while (m_i < m_n && isIdentPart(m_s[m_i]))
            ++m_i;  // flags
    }

    // Template text up to its end or to the "${" of an expression.
    void skipTemplateText()
    {
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == u'\\') {
                ++m_i;
                if (m_i < m_n)
                    advance();
            } else if (c == u'`') {
                ++m_i;
                return;
            } else if (c == u'$' && at(m_i + 1) == u'{') {
                m_i += 2;
                m_templateDepths.push_back(m_depth);
                ++m_depth;
                return;
            } else {
                advance();
            }
        }
    }

    QString readWord()
    {
        const qsizetype start = m_i;
        while (m_i < m_n && isIdentPart(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    bool regexAllowed() const
    {
        return m_prev == Prev::None || m_prev == Prev::Punct || m_prev == Prev::Semicolon ||
               m_prev == Prev::CloseBrace || m_prev == Prev::Keyword;
    }

    bool declarationAllowed() const
    {
        return m_depth == 0 && m_prev != Prev::Punct && m_prev != Prev::Keyword;
    }

    void step()
    {
        if (skipSpaceAndComments())
            return;
        const QChar c = m_s[m_i];
        // A loop keyword is a loop head only when "(" follows it.
        const bool loopKeyword = m_pendingLoop != 0;
        m_pendingLoop = 0;
        const bool afterDot = m_afterDot;
        m_afterDot = c == u'.';
        if (c == u'(' && loopKeyword) {
            m_loopStack.push_back({m_pendingIsFor, m_i, 0, {}});
            m_loopDepths.push_back(m_depth + 1);
        } else if (c == u';' && !m_loopDepths.empty() && m_loopDepths.back() == m_depth) {
            m_loopStack.back().semicolons.push_back(m_i);
        } else if (c == u')' && !m_loopDepths.empty() && m_loopDepths.back() == m_depth) {
            m_loopStack.back().close = m_i;
            m_scan.loops.push_back(std::move(m_loopStack.back()));
            m_loopStack.pop_back();
            m_loopDepths.pop_back();
        }
        if (c == u'"' || c == u'\'') {
            skipQuoted(c);
            m_prev = Prev::Value;
        } else if (c == u'`') {
            ++m_i;
            skipTemplateText();
            m_prev = Prev::Value;
        } else if (c == u'/') {
            if (regexAllowed()) {
                skipRegex();
                m_prev = Prev::Value;
            } else {
                ++m_i;
                m_prev = Prev::Punct;
            }
        } else if (isIdentStart(c)) {
            const int line = m_line;
            const QString word = readWord();
            if (word == QLatin1String("function") && declarationAllowed()) {
                readDeclaration(line);
            } else {
                m_prev = isExpressionKeyword(word) ? Prev::Keyword : Prev::Word;
                if (!afterDot && (word == QLatin1String("while") || word == QLatin1String("for"))) {
                    m_pendingLoop = 1;
                    m_pendingIsFor = word == QLatin1String("for");
                }
            }
        } else if (c.isDigit()) {
            readWord();
            m_prev = Prev::Value;
        } else if (c == u'{' || c == u'(' || c == u'[') {
            ++m_depth;
            ++m_i;
            m_prev = Prev::Punct;
        } else if (c == u'}' || c == u')' || c == u']') {
            ++m_i;
            if (c == u'}' && !m_templateDepths.empty() && m_templateDepths.back() == m_depth - 1) {
                m_templateDepths.pop_back();
                --m_depth;
                skipTemplateText();
                m_prev = Prev::Value;
                return;
            }
            if (m_depth == 0) {
                if (m_scan.unbalancedCloseLine == 0)
                    m_scan.unbalancedCloseLine = m_line;
            } else {
                --m_depth;
            }
            m_prev = c == u'}' ? Prev::CloseBrace : Prev::Close;
        } else if (c == u';') {
            ++m_i;
            m_prev = Prev::Semicolon;
        } else if (c == u'.' && m_prev != Prev::Punct) {
            ++m_i;
            m_prev = Prev::Punct;
        } else {
            ++m_i;
            m_prev = Prev::Punct;
        }
    }

    // After the keyword "function" of a top-level declaration: the optional
    // "*", the name and the parameter list. The body is left to step().
    void readDeclaration(int line)
    {
        m_prev = Prev::Word;
        skipSpaceAndComments();
        if (at(m_i) == u'*') {
            ++m_i;
            skipSpaceAndComments();
        }
        if (m_i >= m_n || !isIdentStart(m_s[m_i]))
            return;
        ScriptFunction f;
        f.name = readWord();
        f.line = line;
        skipSpaceAndComments();
        if (at(m_i) != u'(')
            return;
        ++m_i;
        int depth = 0;
        QString current;
        const auto finishParameter = [&] {
            QString p = current.trimmed();
            const qsizetype eq = p.indexOf(u'=');
            if (eq >= 0)
                p = p.left(eq).trimmed();
            if (!p.isEmpty())
                f.parameters.append(p);
            current.clear();
        };
        while (m_i < m_n) {
            if (skipSpaceAndComments()) {
                current += u' ';
                continue;
            }
            const QChar c = m_s[m_i];
            if (c == u'"' || c == u'\'') {
                const qsizetype start = m_i;
                skipQuoted(c);
                current += m_s.mid(start, m_i - start);
                continue;
            }
            ++m_i;
            if (c == u'(' || c == u'[' || c == u'{') {
                ++depth;
            } else if (c == u')' || c == u']' || c == u'}') {
                if (depth == 0 && c == u')')
                    break;
                --depth;
            } else if (c == u',' && depth == 0) {
                finishParameter();
                continue;
            }
            current += c;
        }
        finishParameter();
        m_scan.functions.push_back(std::move(f));
        m_prev = Prev::Close;
    }

    const QString& m_s;
    const qsizetype m_n;
    qsizetype m_i = 0;
    int m_line = 1;
    int m_depth = 0;
    Prev m_prev = Prev::None;
    std::vector<int> m_templateDepths;  // bracket depth outside each open "${"
    int m_pendingLoop = 0;              // the last word was "while" or "for"
    bool m_pendingIsFor = false;
    bool m_afterDot = false;            // the last token was "."
    std::vector<ScriptLoop> m_loopStack;   // loop heads open now
    std::vector<int> m_loopDepths;         // bracket depth inside each
    ScriptScan m_scan;
};

}  // namespace

QString ScriptFunction::signature() const
{
    return name + u'(' + parameters.join(QStringLiteral(", ")) + u')';
}

ScriptScan scanScript(const QString& code)
{
    return Lexer(code).run();
}

QString instrumentLoops(const QString& code, const QString& tick)
{
    const ScriptScan scan = scanScript(code);
    std::vector<std::pair<qsizetype, QString>> inserts;
    const QString call = tick + QStringLiteral("()");
    for (const ScriptLoop& loop : scan.loops) {
        if (!loop.isFor && loop.semicolons.empty()) {
            inserts.emplace_back(loop.open + 1, call + QStringLiteral(" && ("));
            inserts.emplace_back(loop.close, QStringLiteral(")"));
        } else if (loop.isFor && loop.semicolons.size() == 2) {
            const qsizetype from = loop.semicolons[0] + 1, to = loop.semicolons[1];
            if (code.mid(from, to - from).trimmed().isEmpty()) {
                inserts.emplace_back(from, call);
            } else {
                inserts.emplace_back(from, call + QStringLiteral(" && ("));
                inserts.emplace_back(to, QStringLiteral(")"));
            }
        }
    }
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QString out = code;
    for (const auto& [at, text] : inserts)
        out.insert(at, text);
    return out;
}
