/*
 * Reads script text without running it: finds its top-level functions, its loop heads, the uses of
 * a name and the first place where reading goes wrong, and rewrites the text for the engine. Lexer
 * cuts the text into tokens, stamping each with the brackets and functions around it; Scanner then
 * walks the finished token list for declarations and loops, and scanScript joins what both found.
 * Broken text does not stop the reading: the first fault line is noted and the lexer goes on to
 * the end. Positions are indices into the text as given, so the rewriting functions must apply
 * them to that same text.
 */
#include "scripting/script_scanner.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// End stands for the end of the text and also for "no token yet". Words missing from keywords(),
// such as "let", "of" and "yield", come out as Name, as does any word after a dot ("a.delete") and
// a private "#x".
enum class Kind { End, Name, Keyword, Number, String, Regex, Template, Punct };

// A template piece that ends with "${" opens an expression; one that starts
// with "}" closes the one before it.
enum class Piece { Whole, Head, Middle, Tail };

// start and end are a half-open range of UTF-16 units in the script, so a token holds no text of
// its own and is useless without the string it was read from. The fields below are stamped from
// the lexer's state at the token's start, before the token itself opens anything.
struct Token {
    Kind kind = Kind::End;
    Piece piece = Piece::Whole;
    qsizetype start = 0;
    qsizetype end = 0;
    int line = 1;
    bool newlineBefore = false;
    int depth = 0;              // brackets open around it (an opening one not counted, a closing one closed)
    bool topLevel = false;      // outside every bracket and function
    bool propertyPlace = false; // straight inside an object literal or a class body
    bool expression = false;    // "function" or "class" that starts an expression
    bool inFunction = false;    // inside a function or a class (its head or body)
    bool inBlock = false;       // inside a block of statements
};

// What the brackets and keywords around a token are, as far as telling a
// regular expression from a division needs: a block or an object literal,
// the parentheses of an if/for/while/with head or of an expression, a
// template's "${", and the function or class whose body is to come.
enum class Ctx { Root, Block, Object, ClassBody, Template, StatementParen, Paren, Bracket, Function, Class };

// One entry of the lexer's stack. A Function or Class is pushed at its keyword and stays until its
// body closes, with parameters and body on top of it: inside "function f(a" the stack is Root,
// Function, Paren, and in the body it is Root, Function, Block.
struct Context {
    Ctx kind;
    bool expression = false;  // a Function or Class in an expression
    bool generator = false;   // a Function declared with "*"
    int line = 0;             // where a bracket opened
    qint64 items = 0;         // the commas straight inside a list bracket
};

// Whether the commas straight inside the bracket part items of one list the
// engine holds at once (an array, an object, arguments, parameters).
bool isList(Ctx c)
{
    // Paren also covers plain grouping, so the commas in "(a, b)" count. Those of an
    // if/for/while/with head and of a statement such as "var a, b" do not.
    return c == Ctx::Bracket || c == Ctx::Paren || c == Ctx::Object;
}

// Root, Function and Class sit on the stack without a character of their own, so they must stay
// out of the depth count and of the search for unclosed brackets.
bool isBracket(Ctx c)
{
    return c != Ctx::Root && c != Ctx::Function && c != Ctx::Class;
}

// A value ends with the closing bracket: what follows is an operator.
bool closesAValue(const Context& c)
{
    // This decides what a "/" after the bracket means. "(a) / 2" divides, while after "if (a)" or
    // a block a new statement starts and "/x/" is a regular expression. A function divides only
    // when it was an expression: "f = function() {} / 2" against a declaration followed by "/x/".
    switch (c.kind) {
    case Ctx::Object:
    case Ctx::Paren:
    case Ctx::Bracket:
        return true;
    case Ctx::Function:
    case Ctx::Class:
        return c.expression;
    default:
        return false;
    }
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isIdentStart(QChar c)
{
    // A QChar is a single UTF-16 unit, so a letter beyond U+FFFF arrives as two surrogates. Both
    // halves are accepted without looking up which character they form.
    return c.isLetter() || c == u'_' || c == u'$' || c.isSurrogate() || c.category() == QChar::Number_Letter;
}

bool isIdentPart(QChar c)
{
    if (isIdentStart(c) || c.isDigit())
        return true;
    // Beyond letters and digits the language lets combining marks, connector punctuation and the
    // two zero-width joiners (U+200C, U+200D) continue a name, though not start one.
    const QChar::Category k = c.category();
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Number_DecimalDigit ||
           k == QChar::Punctuation_Connector || c == QChar(0x200C) || c == QChar(0x200D);
}

const QSet<QString>& keywords()
{
    // The longest entry is "instanceof" with 10 letters, and next() skips the lookup for longer
    // words: a longer keyword added here needs that bound raised too. Making "let" a keyword would
    // also change how a "{" or "/" after it is read.
    static const QSet<QString> k{
        QStringLiteral("break"),  QStringLiteral("case"),     QStringLiteral("catch"),  QStringLiteral("continue"),
        QStringLiteral("debugger"), QStringLiteral("default"), QStringLiteral("do"),   QStringLiteral("else"),
        QStringLiteral("finally"), QStringLiteral("for"),     QStringLiteral("function"), QStringLiteral("if"),
        QStringLiteral("return"), QStringLiteral("switch"),   QStringLiteral("throw"),  QStringLiteral("try"),
        QStringLiteral("var"),    QStringLiteral("const"),    QStringLiteral("while"),  QStringLiteral("with"),
        QStringLiteral("new"),    QStringLiteral("this"),     QStringLiteral("super"),  QStringLiteral("class"),
        QStringLiteral("extends"), QStringLiteral("export"),  QStringLiteral("import"), QStringLiteral("null"),
        QStringLiteral("true"),   QStringLiteral("false"),    QStringLiteral("in"),     QStringLiteral("instanceof"),
        QStringLiteral("typeof"), QStringLiteral("void"),     QStringLiteral("delete")};
    return k;
}

// Keywords after which an expression starts.
bool keywordBeforeExpression(QStringView w)
{
    // "if", "for", "while" and "with" are left out because a "(" follows them and settles the
    // matter itself. After words like "this" or "null" a value has just ended, so a "/" there
    // divides.
    static const QSet<QString> k{QStringLiteral("case"),    QStringLiteral("default"), QStringLiteral("do"),
                                 QStringLiteral("else"),    QStringLiteral("return"),  QStringLiteral("throw"),
                                 QStringLiteral("new"),     QStringLiteral("extends"), QStringLiteral("in"),
                                 QStringLiteral("instanceof"), QStringLiteral("typeof"), QStringLiteral("void"),
                                 QStringLiteral("delete")};
    return k.contains(w.toString());
}

// Operators and other punctuation, the longest first.
const QLatin1StringView kPunctuators[] = {
    QLatin1StringView(">>>="), QLatin1StringView("..."), QLatin1StringView("==="), QLatin1StringView("!=="),
    QLatin1StringView("**="),  QLatin1StringView("<<="), QLatin1StringView(">>="), QLatin1StringView(">>>"),
    QLatin1StringView("&&="),  QLatin1StringView("||="), QLatin1StringView("?\?="), QLatin1StringView("=>"),
    QLatin1StringView("=="),   QLatin1StringView("!="),  QLatin1StringView("<="),  QLatin1StringView(">="),
    QLatin1StringView("&&"),   QLatin1StringView("||"),  QLatin1StringView("??"),  QLatin1StringView("?."),
    QLatin1StringView("++"),   QLatin1StringView("--"),  QLatin1StringView("+="),  QLatin1StringView("-="),
    QLatin1StringView("*="),   QLatin1StringView("%="),  QLatin1StringView("&="),  QLatin1StringView("|="),
    QLatin1StringView("^="),   QLatin1StringView("/="),  QLatin1StringView("<<"),  QLatin1StringView(">>"),
    QLatin1StringView("**"),
};

// Reads the script as the language does, one significant token at a time:
// whether a "/" starts a regular expression or divides is decided by the
// token before it and the brackets around it, as an ECMAScript tokenizer
// does without building the whole syntax tree.
class Lexer
{
public:
    // The code is held by reference and must outlive the lexer. The Root entry pushed here is
    // never popped, so top() is valid at any time and a stack of size 1 means "outside
    // everything".
    explicit Lexer(const QString& code) : m_s(code), m_n(code.size()) { m_ctx.push_back({Ctx::Root}); }

    // Meant for one call per lexer, since it moves the read position to the end. The getters below
    // tell the whole result once it has returned.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        if (m_n >= 2 && m_s[0] == u'#' && m_s[1] == u'!')
            while (m_i < m_n && !isLineBreak(m_s[m_i]))
                ++m_i;
        for (;;) {
            Token t = next();
            if (t.kind == Kind::End)
                break;
            out.push_back(t);
        }
        for (const Context& c : m_ctx)
            if (isBracket(c.kind)) {
                fault(c.line);   // opened, never closed
                break;
            }
        return out;
    }

    // Lines count from 1, so 0 means that nothing was found; the same holds for the other line
    // getters.
    int faultLine() const { return m_faultLine; }
    int overlongListLine() const { return m_overlongListLine; }
    qint64 overlongListLimit() const { return m_overlongListLimit; }
    std::vector<qsizetype> spaceMarks() const { return m_spaceMarks; }
    int unbalancedCloseLine() const { return m_unbalancedCloseLine; }

private:
    // Past the end this gives a null character, which equals none of the characters compared with
    // it, so the callers can look ahead without checking bounds.
    QChar at(qsizetype i) const { return i < m_n ? m_s[i] : QChar(); }
    QStringView text(const Token& t) const { return QStringView(m_s).mid(t.start, t.end - t.start); }
    bool is(const Token& t, QLatin1StringView p) const { return t.kind != Kind::End && text(t) == p; }
    bool isPunct(const Token& t, QLatin1StringView p) const { return t.kind == Kind::Punct && text(t) == p; }
    bool isKeyword(const Token& t, QLatin1StringView w) const { return t.kind == Kind::Keyword && text(t) == w; }
    const Context& top() const { return m_ctx.back(); }

    void fault(int line)
    {
        // Only the first fault is kept: one missing bracket or quote tends to make later text look
        // wrong as well, and those later lines would mislead.
        if (m_faultLine == 0)
            m_faultLine = line;
    }

    // Past one character, counting lines ("\r\n" is one break).
    void advance()
    {
        // In "\r\n" the "\r" sees the "\n" after it and does not count, then the "\n" does. Text
        // that may hold a line break must be passed through here, or the lines of all later tokens
        // are off.
        const QChar c = m_s[m_i++];
        if (c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029) || (c == u'\r' && at(m_i) != u'\n'))
            ++m_line;
    }

    // Whitespace and comments; tells whether a line break was among them.
    bool skipSpace()
    {
        bool newline = false;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (isLineBreak(c)) {
                newline = true;
                advance();
            } else if (c == QChar(0xFEFF)) {
                // Only marks between tokens are noted. One inside a string, a template's text, a
                // regular expression or a comment is passed by those readers, so
                // scriptTextForEngine leaves it as it is.
                m_spaceMarks.push_back(m_i++);
            } else if (c.isSpace()) {
                ++m_i;
            } else if (c == u'/' && at(m_i + 1) == u'/') {
                // The line break stays unread, so the next round of the loop sees it and sets
                // newline.
                skipLine();
            } else if (c == u'/' && at(m_i + 1) == u'*') {
                const int line = m_line;
                m_i += 2;
                while (m_i < m_n && !(m_s[m_i] == u'*' && at(m_i + 1) == u'/')) {
                    // A line break inside a block comment counts as one before the next token, as
                    // the language has it: after "return", a comment spanning two lines separates
                    // just like a plain line break.
                    newline = newline || isLineBreak(m_s[m_i]);
                    advance();
                }
                if (m_i >= m_n)
                    fault(line);
                // An unclosed comment has already reached the end, where stepping over a closing
                // mark would put the position beyond the text.
                m_i = qMin(m_i + 2, m_n);
            } else {
                break;
            }
        }
        return newline;
    }

    void skipLine()
    {
        while (m_i < m_n && !isLineBreak(m_s[m_i]))
            ++m_i;
    }

    void readWord()
    {
        // Reads a name, its unicode escapes included, and is used for the flags of a regular
        // expression too, where it may read nothing. Escapes are passed over, not decoded;
        // identifierValue does that when names are compared.
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == u'\\' && at(m_i + 1) == u'u') {   // \uXXXX or \u{X...}
                m_i += 2;
                if (at(m_i) == u'{') {
                    while (m_i < m_n && m_s[m_i] != u'}' && !isLineBreak(m_s[m_i]))
                        ++m_i;
                    if (at(m_i) == u'}')
                        ++m_i;
                } else {
                    // Takes at most four characters and stops early at one that cannot belong to a
                    // name, so a cut-off escape does not swallow the punctuation behind it.
                    for (int k = 0; k < 4 && m_i < m_n && isIdentPart(m_s[m_i]); ++k)
                        ++m_i;
                }
            } else if (isIdentPart(c)) {
                ++m_i;
            } else {
                break;
            }
        }
    }

    // Underscores are accepted anywhere, and outside hex any digit is: "0b29" is read as one
    // token. The lexer needs to know where a number ends, not whether it is valid.
    void readDigits(bool hex = false)
    {
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            const bool hexLetter = hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
            if (!(c.isDigit() || c == u'_' || hexLetter))
                break;
            ++m_i;
        }
    }

    // 12, 1_000, 9., .5, 1.5e-3, 0x1F, 0o17, 0b101, 10n.
    void readNumber()
    {
        const QChar c = m_s[m_i];
        const QChar x = at(m_i + 1).toLower();
        if (c == u'0' && (x == u'x' || x == u'o' || x == u'b')) {
            m_i += 2;
            readDigits(x == u'x');
        } else {
            if (c != u'.')
                readDigits();
            // The dot is taken into the number, with or without digits behind it. In "1..toString"
            // the number is "1." and the second dot is the property access.
            if (at(m_i) == u'.') {
                ++m_i;
                readDigits();
            }
            if (at(m_i) == u'e' || at(m_i) == u'E') {
                const QChar sign = at(m_i + 1);
                // The "e" belongs to the number only when digits follow, perhaps after a sign. For
                // "1.5e-3" the step of 2 passes "e-" and readDigits takes the "3"; for "1e5" it
                // passes "e5" at once.
                if (sign.isDigit() || ((sign == u'+' || sign == u'-') && at(m_i + 2).isDigit())) {
                    m_i += 2;
                    readDigits();
                }
            }
        }
        if (at(m_i) == u'n')
            ++m_i;
    }

    // line is where the string began: escaped line breaks move m_line on, but a fault should name
    // the opening quote's line.
    void readString(QChar quote, int line)
    {
        ++m_i;
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == quote) {
                ++m_i;
                return;
            }
            if (isLineBreak(c))
                break;   // a string ends on its line
            if (c == u'\\') {
                ++m_i;
                if (m_i < m_n) {
                    // An escaped "\r\n" is one continuation. The "\r" is skipped here and
                    // advance() counts the "\n"; otherwise the "\n" would look like a bare line
                    // break and end the string.
                    if (m_s[m_i] == u'\r' && at(m_i + 1) == u'\n')
                        ++m_i;
                    advance();   // an escaped line break continues the string
                }
            } else {
                ++m_i;
            }
        }
        // Reached at a bare line break or at the end of the text. The break is left unread, so the
        // next token is still marked as standing on a new line.
        fault(line);
    }

    // Template text from after "`" or "}" to its "`" or "${".
    Piece readTemplate(bool first, int line)
    {
        // first tells text opened by a backtick from text resumed after a "}". "`a${x}b${y}c`"
        // gives Head, Middle and Tail pieces with the tokens of x and y between them.
        while (m_i < m_n) {
            const QChar c = m_s[m_i];
            if (c == u'`') {
                ++m_i;
                return first ? Piece::Whole : Piece::Tail;
            }
            if (c == u'$' && at(m_i + 1) == u'{') {
                m_i += 2;
                return first ? Piece::Head : Piece::Middle;
            }
            // Steps over the backslash so that advance() below takes the character after it
            // unseen: an escaped backtick or "$" does not end the piece.
            if (c == u'\\')
                ++m_i;
            if (m_i < m_n)
                advance();
        }
        fault(line);
        // At the end of the text the piece is returned as a closing one, so that the caller opens
        // no further "${".
        return first ? Piece::Whole : Piece::Tail;
    }

    void readRegex(int line)
    {
        ++m_i;
        // Between "[" and "]" a "/" is an ordinary character: "/[/]/" is one expression. Without
        // this flag it would end at the second slash and the rest would be read as code.
        bool inClass = false;
        for (;;) {
            if (m_i >= m_n || isLineBreak(m_s[m_i])) {
                fault(line);
                return;
            }
            const QChar c = m_s[m_i++];
            if (c == u'\\') {
                if (m_i < m_n && !isLineBreak(m_s[m_i]))
                    ++m_i;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u']') {
                inClass = false;
            } else if (c == u'/' && !inClass) {
                break;
            }
        }
        readWord();   // flags
    }

    qsizetype punctuatorLength() const
    {
        // Four characters are enough because the longest entry of kPunctuators has four. The first
        // match wins, so the table must keep longer entries ahead of their own beginnings (">>>="
        // before ">>>").
        const QStringView rest = QStringView(m_s).mid(m_i, 4);
        for (QLatin1StringView p : kPunctuators) {
            if (!rest.startsWith(p))
                continue;
            if (p == QLatin1StringView("?.") && at(m_i + 2).isDigit())
                continue;   // "a?.5:b" is a conditional
            return p.size();
        }
        // Single characters are not in the table, and a character the lexer knows nothing about
        // ends up here too. The length must not be 0, or the reading would stand still.
        return 1;
    }

    bool inGenerator() const
    {
        // The innermost function decides: in a plain function nested in a generator "yield" is an
        // ordinary name again, and a "/" after it divides.
        for (auto c = m_ctx.rbegin(); c != m_ctx.rend(); ++c)
            if (c->kind == Ctx::Function)
                return c->generator;
        return false;
    }

    bool prevBeforeExpression() const
    {
        // Asks whether the previous token leaves a value due, which makes a following "function"
        // or "class" an expression. At the very start of the script it gives false, so a first
        // "function" is a declaration.
        switch (m_prev.kind) {
        case Kind::Keyword:
            return keywordBeforeExpression(text(m_prev));
        case Kind::Punct:
            return !(isPunct(m_prev, QLatin1StringView(")")) || isPunct(m_prev, QLatin1StringView("]")) ||
                     isPunct(m_prev, QLatin1StringView("}")) || isPunct(m_prev, QLatin1StringView(".")) ||
                     isPunct(m_prev, QLatin1StringView("?.")) || isPunct(m_prev, QLatin1StringView("++")) ||
                     isPunct(m_prev, QLatin1StringView("--")));
        case Kind::Template:
            return m_prev.piece == Piece::Head || m_prev.piece == Piece::Middle;
        default:
            return false;
        }
    }

    // Whether a "{" after the previous token opens a block (or a body)
    // rather than an object literal.
    bool braceIsBlock(const Token& brace) const
    {
        // The checks run from the surest sign to the weakest, and their order matters. A Function
        // or Class on top has had its head read, so this brace must be its body; a brace in a
        // default value has the parameter Paren on top instead.
        const Context& parent = top();
        if (parent.kind == Ctx::Function || parent.kind == Ctx::Class)
            return true;
        const bool statementParent = parent.kind == Ctx::Root || parent.kind == Ctx::Block;
        // After a label or "case 1:" the brace opens a block; after the ":" of a property, as in
        // "{a: {}}", it opens an object.
        if (isPunct(m_prev, QLatin1StringView(":")) && (statementParent || parent.kind == Ctx::Object))
            return statementParent;
        // "return {" on one line returns an object, but with a line break between them the
        // language ends the statement at "return" and the brace starts a block. The Name case
        // covers "of" and "yield", the names after which m_exprAllowed is set.
        if (isKeyword(m_prev, QLatin1StringView("return")) || (m_prev.kind == Kind::Name && m_exprAllowed))
            return brace.newlineBefore;
        if (m_prev.kind == Kind::End || isKeyword(m_prev, QLatin1StringView("else")) ||
            isKeyword(m_prev, QLatin1StringView("do")) || isPunct(m_prev, QLatin1StringView(";")) ||
            isPunct(m_prev, QLatin1StringView(")")) || isPunct(m_prev, QLatin1StringView("=>")))
            return true;
        // The previous "{" is the entry now on top, so a brace straight after it opens a block
        // exactly when that one did.
        if (isPunct(m_prev, QLatin1StringView("{")))
            return statementParent;
        // "var {a} = o" and "let {a} = o" unpack an object; such a pattern is treated as an object
        // literal. "let" arrives here as a Name.
        if (isKeyword(m_prev, QLatin1StringView("var")) || isKeyword(m_prev, QLatin1StringView("const")) ||
            m_prev.kind == Kind::Name)
            return false;
        return !m_exprAllowed;
    }

    void push(const Context& c)
    {
        // The three counters mirror the stack so that next() need not walk it for each token.
        // Every change of m_ctx after the constructor has to go through push() and pop(), or depth
        // and the function and block marks drift apart from it.
        m_ctx.push_back(c);
        m_depth += isBracket(c.kind) ? 1 : 0;
        m_functions += c.kind == Ctx::Function || c.kind == Ctx::Class ? 1 : 0;
        m_blocks += c.kind == Ctx::Block ? 1 : 0;
    }
    Context pop()
    {
        const Context c = m_ctx.back();
        m_ctx.pop_back();
        m_depth -= isBracket(c.kind) ? 1 : 0;
        m_functions -= c.kind == Ctx::Function || c.kind == Ctx::Class ? 1 : 0;
        m_blocks -= c.kind == Ctx::Block ? 1 : 0;
        // A closed list gives its commas back, so m_openItems sums just the lists still open.
        m_openItems -= c.items;
        return c;
    }
    // Keeps the current line for the report of an unclosed bracket. For a template this runs after
    // its text was read, so it is the line of the "${", not of the backtick.
    void open(Ctx kind) { push({kind, false, false, m_line}); }

    // A ")", "]" or "}"; returns whether a value ended with it.
    bool close(QChar c)
    {
        // Just Root is left, so there is nothing to close. The bracket is noted and passed over,
        // and the reading goes on as at the start of a statement.
        if (m_ctx.size() == 1) {
            if (m_unbalancedCloseLine == 0)
                m_unbalancedCloseLine = m_line;
            fault(m_line);
            return false;
        }
        // One entry is popped even when the kinds differ: "(]" is a fault at the "]", yet the
        // stack shrinks by one as for a proper pair, and the later tokens still get a usable
        // depth.
        Context out = pop();
        const bool matches = c == u')' ? (out.kind == Ctx::Paren || out.kind == Ctx::StatementParen)
                           : c == u']' ? out.kind == Ctx::Bracket
                                       : (out.kind == Ctx::Block || out.kind == Ctx::Object ||
                                          out.kind == Ctx::ClassBody);
        if (!matches)
            fault(m_line);
        // Function and Class have no closing character, so they leave together with their body.
        // From then on out is the function itself, and its expression flag tells whether a value
        // ended.
        if ((out.kind == Ctx::Block || out.kind == Ctx::ClassBody) &&
            (top().kind == Ctx::Function || top().kind == Ctx::Class)) {
            out = pop();   // the body ends its function or class
        }
        return closesAValue(out);
    }

    Token next()
    {
        // These marks are set before the token changes the stack: an opening bracket carries the
        // depth outside it, and "function" itself is still topLevel. Closing brackets are stamped
        // again after their pop, so in "f(a)" the depths are 0, 0, 1, 0 and a pair can be matched
        // by equal depth.
        Token t;
        t.newlineBefore = skipSpace();
        t.start = m_i;
        t.line = m_line;
        t.depth = m_depth;
        t.topLevel = m_ctx.size() == 1;
        t.propertyPlace = top().kind == Ctx::Object || top().kind == Ctx::ClassBody;
        t.inFunction = m_functions > 0;
        t.inBlock = m_blocks > 0;
        if (m_i >= m_n)
            return t;
        const QChar c = m_s[m_i];
        const bool afterDot = isPunct(m_prev, QLatin1StringView(".")) || isPunct(m_prev, QLatin1StringView("?."));
        bool exprAllowed = true;
        if (isIdentStart(c) || (c == u'\\' && at(m_i + 1) == u'u') || c == u'#') {
            if (c == u'#')
                ++m_i;
            readWord();
            t.end = m_i;
            const QStringView word = text(t);
            // The cheap tests on the first letter and the length spare most names the set lookup.
            // A word spelled with an escape starts with a backslash and so stays a Name, as does
            // one after a dot.
            if (c >= u'a' && c <= u'z' && word.size() <= 10 && !afterDot && keywords().contains(word.toString())) {
                t.kind = Kind::Keyword;
                if (word == QLatin1StringView("function") || word == QLatin1StringView("class")) {
                    // A value must be due here, less the places where a statement may start as
                    // well: after "else", after ";" outside a for head, after "return" and a line
                    // break, and after ":" or "{" straight in a block or the script. "x =
                    // function() {}" is an expression; one after a finished block is a
                    // declaration.
                    t.expression = prevBeforeExpression() && !isKeyword(m_prev, QLatin1StringView("else")) &&
                                   !(isPunct(m_prev, QLatin1StringView(";")) && top().kind != Ctx::StatementParen) &&
                                   !(isKeyword(m_prev, QLatin1StringView("return")) && t.newlineBefore) &&
                                   !((isPunct(m_prev, QLatin1StringView(":")) ||
                                      isPunct(m_prev, QLatin1StringView("{"))) &&
                                     (top().kind == Ctx::Root || top().kind == Ctx::Block));
                    // Pushed after the marks of t were taken. The tokens from the name to the end
                    // of the body lie inside the function, the keyword itself does not.
                    push({word == QLatin1StringView("class") ? Ctx::Class : Ctx::Function, t.expression, false,
                          m_line});
                    exprAllowed = false;
                } else {
                    exprAllowed = keywordBeforeExpression(word);
                }
            } else {
                t.kind = Kind::Name;
                // "for (x of /re/...)", "yield /re/" in a generator
                exprAllowed = !afterDot && ((word == QLatin1StringView("of") && !m_exprAllowed) ||
                                            (word == QLatin1StringView("yield") && inGenerator()));
            }
        } else if (c.isDigit() || (c == u'.' && at(m_i + 1).isDigit())) {
            readNumber();
            t.kind = Kind::Number;
            exprAllowed = false;
        } else if (c == u'"' || c == u'\'') {
            readString(c, t.line);
            t.kind = Kind::String;
            exprAllowed = false;
        } else if (c == u'`') {
            ++m_i;
            t.kind = Kind::Template;
            t.piece = readTemplate(true, t.line);
            if (t.piece == Piece::Head)
                open(Ctx::Template);
            exprAllowed = t.piece == Piece::Head;
        } else if (c == u'}' && top().kind == Ctx::Template) {
            pop();
            t.depth = m_depth;
            ++m_i;
            t.kind = Kind::Template;
            t.piece = readTemplate(false, t.line);
            if (t.piece == Piece::Middle)
                open(Ctx::Template);
            exprAllowed = t.piece == Piece::Middle;
        } else if (c == u'/' && m_exprAllowed) {
            readRegex(t.line);
            t.kind = Kind::Regex;
            exprAllowed = false;
        } else {
            m_i += punctuatorLength();
            t.kind = Kind::Punct;
            // Set early because is() below compares the token's text, which runs up to end.
            t.end = m_i;
            if (c == u'(') {
                // Remembered on the stack because it matters only at the ")": after "if (x)" a
                // statement follows, after "f(x)" an operator.
                const bool head = isKeyword(m_prev, QLatin1StringView("if")) ||
                                  isKeyword(m_prev, QLatin1StringView("for")) ||
                                  isKeyword(m_prev, QLatin1StringView("while")) ||
                                  isKeyword(m_prev, QLatin1StringView("with"));
                open(head ? Ctx::StatementParen : Ctx::Paren);
            } else if (c == u'[') {
                open(Ctx::Bracket);
            } else if (c == u'{') {
                // Asked before open() runs, which puts the new bracket on top in place of the
                // class.
                const bool classBody = top().kind == Ctx::Class;
                open(braceIsBlock(t) ? (classBody ? Ctx::ClassBody : Ctx::Block) : Ctx::Object);
            } else if (c == u')' || c == u']' || c == u'}') {
                exprAllowed = !close(c);
                t.depth = m_depth;
            } else if (is(t, QLatin1StringView("++")) || is(t, QLatin1StringView("--"))) {
                exprAllowed = m_exprAllowed;   // "n-- / 2", "++/re/.lastIndex"
            } else if (is(t, QLatin1StringView(".")) || is(t, QLatin1StringView("?."))) {
                exprAllowed = false;
            } else if (is(t, QLatin1StringView("*")) && isKeyword(m_prev, QLatin1StringView("function"))) {
                // The entry on top is the Function the keyword has just pushed; inGenerator()
                // reads this flag later.
                m_ctx.back().generator = true;
            } else if (c == u',' && t.end == t.start + 1 && isList(top().kind)) {
                // Commas are counted, not items, and nested lists add up: in "[1, 2, [3, 4" the
                // outer list holds two and the inner one, so m_openItems is 3, and it falls back
                // to 2 when the inner list closes.
                ++m_ctx.back().items;
                const qint64 limit = m_functions > 0 ? kFunctionListItemLimit : kTopLevelListItemLimit;
                // Only the first comma beyond the limit is noted, together with the limit that
                // held there, since that differs between global code and code in a function or
                // class.
                if (++m_openItems > limit && m_overlongListLine == 0) {
                    m_overlongListLine = t.line;
                    m_overlongListLimit = limit;
                }
            }
        }
        t.end = m_i;
        m_exprAllowed = exprAllowed;
        // The next token's meaning rests on these two fields, so they are set last, when nothing
        // above needs the values of the token before any more.
        m_prev = t;
        return t;
    }

    const QString& m_s;
    const qsizetype m_n;
    qsizetype m_i = 0;
    int m_line = 1;
    std::vector<Context> m_ctx;
    int m_depth = 0;            // the brackets among m_ctx
    int m_functions = 0;        // the functions and classes among m_ctx
    int m_blocks = 0;           // the blocks among m_ctx
    qint64 m_openItems = 0;     // the items of every list open now
    int m_overlongListLine = 0;
    qint64 m_overlongListLimit = 0;
    Token m_prev;               // Kind::End before the first token
    bool m_exprAllowed = true;  // an expression may start here ("/" opens a regular expression)
    int m_faultLine = 0;
    std::vector<qsizetype> m_spaceMarks;
    int m_unbalancedCloseLine = 0;
};

// Finds the declarations and loop heads among the tokens.
class Scanner
{
public:
    // Both arguments are held by reference. The tokens must come from this very code, as their
    // positions are used to read it.
    Scanner(const QString& code, const std::vector<Token>& tokens) : m_s(code), m_t(tokens) {}

    // Loop heads can lie inside one another, as in a function written within a while condition, so
    // the open ones form a stack. A loop is stored when its ")" is met: inner ones come first, and
    // a head that is never closed is dropped.
    void run(ScriptScan& scan)
    {
        std::vector<ScriptLoop> open;   // loop heads not closed yet
        std::vector<int> openDepths;    // the depth of each one's "("
        const std::size_t n = m_t.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Token& t = m_t[i];
            if (t.kind == Kind::Keyword && t.topLevel && !t.expression && word(t) == QLatin1StringView("function")) {
                // i goes by value, so this loop still walks through the declaration's own tokens
                // and finds the loops in its body.
                readDeclaration(i, scan);
            } else if (t.kind == Kind::Keyword && !t.propertyPlace &&
                       (word(t) == QLatin1StringView("while") || word(t) == QLatin1StringView("for")) &&
                       i + 1 < n && punct(m_t[i + 1], u'(')) {
                open.push_back({word(t) == QLatin1StringView("for"), m_t[i + 1].start, 0, {}});
                openDepths.push_back(m_t[i + 1].depth);
                ++i;
            } else if (!open.empty() && punct(t, u';') && t.depth == openDepths.back() + 1) {
                ScriptLoop& loop = open.back();
                if (loop.semicolons.size() == 1 && m_t[i - 1].start == loop.semicolons[0])
                    loop.emptyCondition = true;
                loop.semicolons.push_back(t.start);
            } else if (!open.empty() && punct(t, u')') && t.depth == openDepths.back()) {
                open.back().close = t.start;
                scan.loops.push_back(std::move(open.back()));
                open.pop_back();
                openDepths.pop_back();
            }
        }
    }

private:
    QStringView word(const Token& t) const { return QStringView(m_s).mid(t.start, t.end - t.start); }
    bool punct(const Token& t, QChar c) const { return t.kind == Kind::Punct && t.end == t.start + 1 && m_s[t.start] == c; }

    // "function", an optional "*", the name and the parameter list; the
    // parameters as written, defaults left out.
    void readDeclaration(std::size_t i, ScriptScan& scan)
    {
        const std::size_t n = m_t.size();
        const int line = m_t[i].line;
        ++i;
        if (i < n && punct(m_t[i], u'*'))
            ++i;
        // A declaration without a readable name or parameter list is passed over, so half-typed
        // code yields no entry.
        if (i >= n || m_t[i].kind != Kind::Name)
            return;
        ScriptFunction f;
        f.name = word(m_t[i]).toString();
        f.line = line;
        ++i;
        if (i >= n || !punct(m_t[i], u'('))
            return;
        // The "(" carries the depth outside it, so the parameters are one deeper. "function f(a, b
        // = g(1, 2), ...c)" gives "a", "b" and "...c": the comma in g's arguments lies deeper
        // still and splits nothing.
        const int inner = m_t[i].depth + 1;
        QString current;
        bool inDefault = false;
        qsizetype lastEnd = -1;
        // Ends one parameter. An empty piece is dropped, so "f()" has none and "f(a, )" has one.
        const auto finish = [&] {
            if (!current.isEmpty())
                f.parameters.append(current);
            current.clear();
            inDefault = false;
            lastEnd = -1;
        };
        for (++i; i < n; ++i) {
            const Token& t = m_t[i];
            // The ")" was stamped after its pop and so lies below inner. If the list is never
            // closed, the tokens run out instead and the function is still recorded with what was
            // read.
            if (t.depth < inner)
                break;   // the ")"
            if (t.depth == inner && punct(t, u',')) {
                finish();
                continue;
            }
            // Only a single "=" at the list's own level starts a default; from there everything is
            // skipped up to the next separating comma. A default inside a pattern, as in "{a =
            // 1}", lies deeper and is kept.
            if (t.depth == inner && punct(t, u'='))
                inDefault = true;
            if (inDefault)
                continue;
            // Whatever stood between two tokens, spaces, line breaks or a comment, becomes one
            // space; tokens that touched stay together.
            if (lastEnd >= 0 && lastEnd < t.start)
                current += u' ';
            current += word(t);
            lastEnd = t.end;
        }
        finish();
        scan.functions.push_back(std::move(f));
    }

    const QString& m_s;
    const std::vector<Token>& m_t;
};

}  // namespace

QString ScriptFunction::signature() const
{
    return name + u'(' + parameters.join(QStringLiteral(", ")) + u')';
}

ScriptScan scanScript(const QString& code)
{
    Lexer lexer(code);
    // The lexer must have run before its getters are read further down. The scan keeps names as
    // strings of its own and places as plain indices, so neither the tokens nor the lexer need to
    // live on.
    const std::vector<Token> tokens = lexer.run();
    ScriptScan scan;
    Scanner(code, tokens).run(scan);
    scan.unbalancedCloseLine = lexer.unbalancedCloseLine();
    scan.unreadableLine = lexer.faultLine();
    scan.overlongListLine = lexer.overlongListLine();
    scan.overlongListLimit = lexer.overlongListLimit();
    scan.spaceMarks = lexer.spaceMarks();
    return scan;
}

namespace {

// An identifier as the language reads it: "\\u0061" and "\\u{61}" are "a".
QString identifierValue(QStringView word)
{
    // Most names hold no escape and are returned as they stand.
    if (!word.contains(u'\\'))
        return word.toString();
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != u'\\' || i + 1 >= word.size() || word[i + 1] != u'u') {
            out += word[i];
            continue;
        }
        qsizetype from = i + 2, to = from;
        if (from < word.size() && word[from] == u'{') {
            ++from;
            to = word.indexOf(u'}', from);
            if (to < 0)
                return word.toString();
            i = to;
        } else {
            to = from + 4;
            i = to - 1;
        }
        bool ok = false;
        const uint code = word.mid(from, to - from).toUInt(&ok, 16);
        // Digits that are not hexadecimal make the whole word stay as written, so that it matches
        // no name by accident.
        if (!ok)
            return word.toString();
        // Made from a full code point, so one above U+FFFF becomes the surrogate pair that the
        // same letter has when typed directly.
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    }
    return out;
}

} // namespace

std::vector<ScriptNameUse> scanNameUses(const QString& code, const QString& name)
{
    std::vector<ScriptNameUse> uses;
    if (!code.contains(name) && !code.contains(QLatin1String("\\u")))
        return uses;   // no identifier can spell it
    Lexer lexer(code);
    const std::vector<Token> tokens = lexer.run();
    const auto word = [&](const Token& t) { return QStringView(code).mid(t.start, t.end - t.start); };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Comments, strings and a template's text yield no Name tokens, so a name mentioned there
        // is no use. Code within "${" does count, and so does a property such as "a.Run".
        if (t.kind != Kind::Name || identifierValue(word(t)) != name)
            continue;
        ScriptNameUse use;
        use.line = t.line;
        use.inFunction = t.inFunction;
        use.inBlock = t.inBlock;
        const Token* before = i > 0 ? &tokens[i - 1] : nullptr;
        const Token* twoBefore = i > 1 ? &tokens[i - 2] : nullptr;
        // The pointer is null near the start of the script. Name is accepted besides Keyword
        // because "let" is read as a Name.
        const auto keyword = [&](const Token* k, const char* w) {
            return k && (k->kind == Kind::Keyword || k->kind == Kind::Name) && word(*k) == QLatin1String(w);
        };
        const Token* declaring = nullptr;
        // The name of a function expression is visible only inside that function and defines
        // nothing around it, so it is not given the form of a declaration; the same goes for
        // classes below.
        if (keyword(before, "function") && !before->expression) {
            use.form = ScriptNameUse::Form::Function;
            declaring = before;
        } else if (before && before->kind == Kind::Punct && word(*before) == QLatin1String("*") &&
                   keyword(twoBefore, "function") && !twoBefore->expression) {
            use.form = ScriptNameUse::Form::Generator;
            declaring = twoBefore;
        } else if (keyword(before, "class") && !before->expression) {
            use.form = ScriptNameUse::Form::Class;
            declaring = before;
        } else if (keyword(before, "var")) {
            use.form = ScriptNameUse::Form::Var;
        } else if (keyword(before, "let")) {
            use.form = ScriptNameUse::Form::Let;
        } else if (keyword(before, "const")) {
            use.form = ScriptNameUse::Form::Const;
        }
        if (declaring) {
            // Where the declaration stands, not inside the function it makes.
            use.inFunction = declaring->inFunction;
            use.inBlock = declaring->inBlock;
        }
        uses.push_back(use);
    }
    return uses;
}

QString ScriptNameUse::formText(const QString& name) const
{
    // Use is the form without a word in front and gives the bare name.
    switch (form) {
    case Form::Function:
        return QStringLiteral("function %1").arg(name);
    case Form::Generator:
        return QStringLiteral("function* %1").arg(name);
    case Form::Class:
        return QStringLiteral("class %1").arg(name);
    case Form::Var:
        return QStringLiteral("var %1").arg(name);
    case Form::Let:
        return QStringLiteral("let %1").arg(name);
    case Form::Const:
        return QStringLiteral("const %1").arg(name);
    case Form::Use:
        break;
    }
    return name;
}

QString scriptTextForEngine(const QString& code)
{
    // A script without the mark, the common case, is returned without being read.
    if (!code.contains(QChar(0xFEFF)))
        return code;
    // Each mark is replaced by a single space, so the text keeps its length, and lines and columns
    // in the engine's errors still fit the script as the user sees it.
    QString out = code;
    for (const qsizetype at : scanScript(code).spaceMarks)
        out[at] = u' ';
    return out;
}

QString instrumentLoops(const QString& code, const QString& tick)
{
    // "while (a)" becomes "while (tick() && (a))" and "for (;a;b)" becomes "for (;tick() &&
    // (a);b)". tick must return true for the loop to go on; false ends it. The added text brings
    // no line break unless tick holds one, so line numbers stay right while columns shift.
    const ScriptScan scan = scanScript(code);
    std::vector<std::pair<qsizetype, QString>> inserts;
    const QString call = tick + QStringLiteral("()");
    for (const ScriptLoop& loop : scan.loops) {
        if (!loop.isFor && loop.semicolons.empty()) {
            // The parentheses keep the condition whole: without them "a || b" would let b carry
            // the loop on after a false tick, and "a = b" would not parse. The closing one goes
            // right before the head's own ")", so a line comment ending the condition cannot
            // swallow it.
            inserts.emplace_back(loop.open + 1, call + QStringLiteral(" && ("));
            inserts.emplace_back(loop.close, QStringLiteral(")"));
        } else if (loop.isFor && loop.semicolons.size() == 2) {
            const qsizetype from = loop.semicolons[0] + 1, to = loop.semicolons[1];
            if (loop.emptyCondition) {
                // Without a condition the call stands alone and becomes the condition: "for (;;)"
                // turns into "for (;tick();)".
                inserts.emplace_back(from, call);
            } else {
                inserts.emplace_back(from, call + QStringLiteral(" && ("));
                inserts.emplace_back(to, QStringLiteral(")"));
            }
        }
    }
    // One pass over the text, the insertions in order of place.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    // The final length is known beforehand, so the text is built with one allocation.
    qsizetype size = code.size();
    for (const auto& insert : inserts)
        size += insert.second.size();
    out.reserve(size);
    qsizetype from = 0;
    // Each round copies the script up to the insertion and then adds its text. The places stay
    // right because they refer to the original code, which is not changed, but they must rise:
    // scan.loops lists inner heads before outer ones, hence the sort above.
    for (const auto& [at, text] : inserts) {
        out += QStringView(code).mid(from, at - from);
        out += text;
        from = at;
    }
    // The rest behind the last insertion; without any loop this is the whole script.
    out += QStringView(code).mid(from);
    return out;
}
