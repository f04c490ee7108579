/*
 * Colours script text line by line and adds the editing aids around it: indentation, word
 * completion, search, bracket pairs and an error line. Preferences enter through readSettings(),
 * which fills the flags that keyPressEvent() and updateExtraSelections() test later. The error
 * line and the bracket marks share the editor's one list of extra selections, so a change of
 * either ends in updateExtraSelections(). Error lines count from 1, while text blocks and
 * gotoLine() count from 0.
 */
#include "scripting/script_code_editor.h"

#include "scripting/script_editor_config.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QSyntaxHighlighter>
#include <QTextBlock>

// Paints one text block at a time with formats looked up by element name. It knows nothing of the
// preferences itself: until setStyles() has run, every lookup gives an empty format.
class ScriptSyntaxHighlighter : public QSyntaxHighlighter
{
public:
    explicit ScriptSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

    void setStyles(const QMap<QString, ConfigStyle>& styles)
    {
        m_formats.clear();
        for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
            QTextCharFormat format;
            format.setFont(it.value().font);
            format.setForeground(it.value().color);
            m_formats.insert(it.key(), format);
        }
        // Blocks already painted keep their old formats until they are painted again, so new
        // styles show only through this call.
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override
    {
        static const QRegularExpression kKeyword(QStringLiteral(
            "\\b(break|case|catch|class|const|continue|default|delete|do|else|false|finally|for|function|if|in|"
            "instanceof|let|new|null|return|switch|this|throw|true|try|typeof|undefined|var|void|while|with)\\b"));
        static const QRegularExpression kType(
            QStringLiteral("\\b(Array|Boolean|Date|Math|Number|Object|RegExp|String|JSON|Error)\\b"));
        static const QRegularExpression kNumber(QStringLiteral("\\b(0[xX][0-9a-fA-F]+|\\d+(\\.\\d+)?([eE][+-]?\\d+)?)\\b"));
        static const QRegularExpression kString(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'"));
        // The lookahead keeps "a::b" from counting as a label. "default:" does match here, and the
        // keyword pass then repaints the word, leaving only the colon in the label's colour.
        static const QRegularExpression kLabel(QStringLiteral("^\\s*[A-Za-z_]\\w*\\s*:(?!:)"));
        setFormat(0, static_cast<int>(text.size()), m_formats.value(QStringLiteral("Standard")));
        const auto apply = [&](const QRegularExpression& re, const QString& element) {
            for (auto m = re.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                          m_formats.value(element));
            }
        };
        // The order matters, because a later setFormat() replaces an earlier one on the same
        // characters. In "12" with its quotes the digits are first painted as a number and then as
        // part of the string; comments come last and win over all the others.
        apply(kLabel, QStringLiteral("Label"));
        apply(kKeyword, QStringLiteral("Keyword"));
        apply(kType, QStringLiteral("Type"));
        apply(kNumber, QStringLiteral("Number"));
        apply(kString, QStringLiteral("String"));
        commentBlocks(text);
    }

private:
    // Line comments and block comments over several lines (block state 1 inside one).
    void commentBlocks(const QString& text)
    {
        const QTextCharFormat comment = m_formats.value(QStringLiteral("Comment"));
        // Column where the open comment starts in this block, or -1 outside one. A block that
        // follows state 1 is in a comment from its first character.
        qsizetype start = previousBlockState() == 1 ? 0 : -1;
        qsizetype i = 0;
        setCurrentBlockState(0);
        while (i < text.size()) {
            if (start >= 0) {
                const qsizetype end = text.indexOf(QLatin1String("*/"), i);
                if (end < 0) {
                    setFormat(static_cast<int>(start), static_cast<int>(text.size() - start), comment);
                    // The state is what the next block reads through previousBlockState(). When it
                    // changes, Qt paints the next block again too.
                    setCurrentBlockState(1);
                    return;
                }
                setFormat(static_cast<int>(start), static_cast<int>(end + 2 - start), comment);
                i = end + 2;
                start = -1;
                continue;
            }
            const QChar c = text[i];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text.indexOf(c, i + 1);
                i = close < 0 ? text.size() : close + 1;
            } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') {
                setFormat(static_cast<int>(i), static_cast<int>(text.size() - i), comment);
                return;
            } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
                start = i;
                i += 2;
            } else {
                ++i;
            }
        }
    }

    QMap<QString, QTextCharFormat> m_formats;
};

ScriptCodeEditor::ScriptCodeEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_highlighter(new ScriptSyntaxHighlighter(document())),
      m_words(new QStringListModel(this))
{
    m_completer = new QCompleter(m_words, this);
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &ScriptCodeEditor::insertCompletion);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ScriptCodeEditor::updateExtraSelections);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // An edit can shift the lines, so the mark goes with the first change. The test spares the
        // rebuild on all the keystrokes after it.
        if (m_errorLine != 0) {
            m_errorLine = 0;
            updateExtraSelections();
        }
    });
    readSettings();
}

// May be called again at any time, and takes effect on text already in the editor. The font is set
// before the tab width, which is measured with it: a blank 8 units wide and a tab size of 4 give
// 32. Sizes below 1 count as 1.
void ScriptCodeEditor::readSettings()
{
    const QMap<QString, ConfigStyle> styles = Config::readStyles();
    setFont(styles.value(QStringLiteral("Standard")).font);
    m_highlighter->setStyles(styles);
    setLineWrapMode(Config::wordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(u' ') * qMax(1, Config::indentTabSize()));
    m_completion = Config::completion();
    m_parenMatching = Config::parenMatching();
    m_keepTabs = Config::indentKeepTabs();
    m_autoIndent = Config::indentAutoIndent();
    m_indentSize = qMax(1, Config::indentIndentSize());
    updateExtraSelections();
}

void ScriptCodeEditor::markErrorLine(int line)
{
    // Set before the cursor moves, since the move itself can run updateExtraSelections(), which
    // reads it. The call at the end covers the cases where the cursor stays in place or the mark
    // is cleared.
    m_errorLine = line;
    if (line > 0)
        gotoLine(line - 1);
    updateExtraSelections();
}

void ScriptCodeEditor::gotoLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(qBound(0, line, document()->blockCount() - 1));
    QTextCursor cursor(block);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool ScriptCodeEditor::find(const QString& text, bool caseSensitive, bool wholeWords, bool forward, bool fromCursor)
{
    QTextDocument::FindFlags flags;
    if (caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (!forward)
        flags |= QTextDocument::FindBackward;
    QTextCursor from = textCursor();
    if (!fromCursor) {
        from = QTextCursor(document());
        from.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
    }
    // Qt starts after the cursor's selection when searching forward and before it when searching
    // backward, so repeated calls step from match to match. The search does not wrap round, and
    // without a match the cursor stays where it was.
    const QTextCursor match = document()->find(text, from, flags);
    if (match.isNull())
        return false;
    setTextCursor(match);
    return true;
}

// The tests run in order of precedence: the open completion list first, then Ctrl+Space, then the
// Tab and Enter replacements, and at last the plain editor. A key handled here must return, or the
// base class would insert its character as well.
void ScriptCodeEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
            event->ignore();  // the completer takes them
            return;
        default:
            break;
        }
    }
    if (m_completion && event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        complete();
        return;
    }
    if (event->key() == Qt::Key_Tab && !m_keepTabs) {
        insertPlainText(QString(m_indentSize, u' '));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_autoIndent) {
        insertIndentedNewLine();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptCodeEditor::insertIndentedNewLine()
{
    // Read before the insertion, which moves the cursor to the new line. The whole leading blank
    // run is copied, tabs and blanks as they are: after a line with one tab and two blanks the new
    // line starts with the same three characters.
    const QString line = textCursor().block().text();
    qsizetype n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    insertPlainText(u'\n' + line.left(n));
}

// Offers the words of this text itself. The pattern asks for at least three characters, so "i" and
// "ab" are not proposed; the set drops repeats, and sorting gives the list a stable order. The
// word at the cursor is taken out so that it does not propose itself: with "total tot" and the
// cursor at the end, only "total" remains.
void ScriptCodeEditor::complete()
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    const QString prefix = cursor.selectedText();
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]{2,}"));
    QSet<QString> words;
    for (auto m = kWord.globalMatch(toPlainText()); m.hasNext();)
        words.insert(m.next().captured());
    words.remove(prefix);
    QStringList list = words.values();
    list.sort();
    m_words->setStringList(list);
    m_completer->setCompletionPrefix(prefix);
    QRect rect = cursorRect();
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) + m_completer->popup()->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void ScriptCodeEditor::insertCompletion(const QString& word)
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    // Replaces the typed part only if the chosen word continues it, as "total" does for "tot".
    // Otherwise a fresh cursor drops the word selection and the choice goes in at the cursor.
    if (!word.startsWith(cursor.selectedText()))
        cursor = textCursor();
    cursor.insertText(word);
    setTextCursor(cursor);
}

// setExtraSelections() replaces the whole list, so both kinds of mark are built anew on each call,
// even if only one has changed.
void ScriptCodeEditor::updateExtraSelections()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (m_errorLine > 0) {
        QTextEdit::ExtraSelection error;
        error.format.setBackground(QColor(255, 200, 200));
        error.format.setProperty(QTextFormat::FullWidthSelection, true);
        error.cursor = QTextCursor(document()->findBlockByNumber(m_errorLine - 1));
        selections.append(error);
    }
    if (m_parenMatching) {
        const QString text = toPlainText();
        const int pos = textCursor().position();
        static const QString kOpen = QStringLiteral("([{");
        static const QString kClose = QStringLiteral(")]}");
        int at = -1;
        // The bracket after the cursor wins over the one before it: in "()" with the cursor in the
        // middle, the closing one is taken.
        if (pos < text.size() && (kOpen.contains(text[pos]) || kClose.contains(text[pos])))
            at = pos;
        else if (pos > 0 && (kOpen.contains(text[pos - 1]) || kClose.contains(text[pos - 1])))
            at = pos - 1;
        if (at >= 0) {
            const QChar c = text[at];
            const bool opening = kOpen.contains(c);
            // Partners stand at the same index in kOpen and kClose, so the two strings must keep
            // the same order.
            const QChar other = opening ? kClose[kOpen.indexOf(c)] : kOpen[kClose.indexOf(c)];
            int depth = 0;
            int match = -1;
            // Walks forward from an opening bracket and backward from a closing one, counting only
            // this kind. In "(a(b))" from index 0 the depth goes 1, 2, then 1 at index 4 and 0 at
            // index 5, which is the match.
            for (int i = at; i >= 0 && i < text.size(); i += opening ? 1 : -1) {
                if (text[i] == c)
                    ++depth;
                else if (text[i] == other && --depth == 0) {
                    match = i;
                    break;
                }
            }
            for (int p : {at, match}) {
                if (p < 0)
                    continue;
                QTextEdit::ExtraSelection s;
                // Without a partner only the bracket itself is marked, in red; a pair is marked
                // blue at both ends.
                s.format.setBackground(match < 0 ? QColor(255, 160, 160) : QColor(180, 220, 255));
                s.cursor = QTextCursor(document());
                s.cursor.setPosition(p);
                s.cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
                selections.append(s);
            }
        }
    }
    setExtraSelections(selections);
}
