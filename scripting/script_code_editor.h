#pragma once

// The code editor of one script: a plain text editor with syntax colours,
// the options of the editor preferences (word wrap, tab and indent sizes,
// tabs or blanks, automatic indentation, bracket matching, word completion
// on Ctrl+Space) and a marked error line.
//
//   auto* editor = new ScriptCodeEditor(tabs);
//   editor->setPlainText(code); editor->readSettings();
//   editor->markErrorLine(12);

#include <QPlainTextEdit>
#include <QTextDocument>

class QCompleter;
class QStringListModel;
class ScriptSyntaxHighlighter;

class ScriptCodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ScriptCodeEditor(QWidget* parent = nullptr);

    // Re-reads styles and options from the editor preferences.
    void readSettings();
    // Marks a line (from 1) as the error line and moves the cursor there; 0 clears.
    void markErrorLine(int line);
    int errorLine() const { return m_errorLine; }
    // Searches from the cursor (or from the start) and selects the match; false when none.
    bool find(const QString& text, bool caseSensitive, bool wholeWords, bool forward, bool fromCursor);
    // Moves the cursor to the start of a line, from 0.
    void gotoLine(int line);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateExtraSelections();
    void insertIndentedNewLine();
    void complete();
    void insertCompletion(const QString& word);

    ScriptSyntaxHighlighter* m_highlighter = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_words = nullptr;
    int m_errorLine = 0;
    bool m_completion = true;
    bool m_parenMatching = false;
    bool m_keepTabs = true;
    bool m_autoIndent = true;
    int m_indentSize = 4;
};
