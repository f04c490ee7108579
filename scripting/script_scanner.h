#pragma once

// Lists the top-level function declarations and the loop heads of a script
// without running it. One lexer reads the text as the language does: it
// tells a regular expression from a division by the token before it and the
// brackets around it, and reads comments, strings, numbers, template
// literals (with their nested "${...}") and regular expressions whole, so
// nested functions and function expressions are not listed and nothing in a
// literal is taken for code. The Scripts menu, the start-up function, the
// editor's function list and the loop ticks read it.
//
//   for (const ScriptFunction& f : scanScriptFunctions(code))
//       if (f.parameters.isEmpty()) menu->addAction(f.name);

#include <QString>
#include <QStringList>

#include <vector>

struct ScriptFunction {
    QString name;
    QStringList parameters;  // names as written, defaults left out
    int line = 0;            // line of the "function" keyword, from 1

    // "Run(a, b)", "Init()".
    QString signature() const;
};

// The head of a "while (...)" or "for (...)" loop: the positions of its
// brackets and of the semicolons at its own level.
struct ScriptLoop {
    bool isFor = false;
    qsizetype open = 0;    // "("
    qsizetype close = 0;   // ")"
    std::vector<qsizetype> semicolons;
    bool emptyCondition = false;   // "for (a;;b)": nothing between the two
};

struct ScriptScan {
    std::vector<ScriptFunction> functions;
    std::vector<ScriptLoop> loops;
    // Line of the first "}", ")" or "]" that closes nothing; 0 when balanced.
    int unbalancedCloseLine = 0;
    // Line of the first place the text cannot be read as the language's
    // tokens (a comment, string, template or regular expression left open,
    // a bracket closed by the wrong kind, closing nothing or never closed);
    // 0 when it reads through.
    int unreadableLine = 0;
    // Places of the U+FEFF that stand as white space (outside literals and
    // comments).
    std::vector<qsizetype> spaceMarks;
    // Line of the first comma past the limit of the lists open at once
    // (arrays, objects, arguments), and that limit; 0 when none is so long.
    int overlongListLine = 0;
    qint64 overlongListLimit = 0;
};

// The most items the lists open at one place may hold. The engine keeps
// every item of a list being made in the frame of its function, on a fixed
// stack of values (4 MB, room for about 550,000), and a frame past the
// stack's end ends the program instead of raising an error: a text with
// more is refused before the engine sees it. The top-level code's frame is
// the first on the stack; a function's frames may pile up (a recursion), and
// the engine's own check keeps them apart only while each stays below about
// 40,000 values.
inline constexpr qint64 kTopLevelListItemLimit = 400000;
inline constexpr qint64 kFunctionListItemLimit = 25000;

// A place where the text names an identifier (outside comments, strings
// and other names; escapes read as the letters they stand for), and the
// declaration it makes there, if any.
struct ScriptNameUse {
    enum class Form { Use, Function, Generator, Class, Var, Let, Const };
    Form form = Form::Use;
    int line = 0;
    bool inFunction = false;   // inside a function or a class
    bool inBlock = false;      // inside a block of statements

    bool declares() const { return form != Form::Use; }
    // "let StartUpScript", "function* StartUpScript", the name for a use.
    QString formText(const QString& name) const;
};

std::vector<ScriptNameUse> scanNameUses(const QString& code, const QString& name);

ScriptScan scanScript(const QString& code);

// The code with each U+FEFF that stands as white space turned into a blank:
// the language reads it as white space, the engine refuses it. Places and
// lines stay where they were; literals keep theirs.
QString scriptTextForEngine(const QString& code);

// The code with a call of `tick` (which must answer true) in the condition
// of every while, do-while and counting for loop: "while (tick() && (c))",
// "for (i = 0; tick() && (i < n); ++i)", "for (;tick();)". Lines stay where
// they were. for-in and for-of loops are left alone.
QString instrumentLoops(const QString& code, const QString& tick);

inline std::vector<ScriptFunction> scanScriptFunctions(const QString& code)
{
    return scanScript(code).functions;
}
