#pragma once

// Lists the top-level function declarations of a script without running it:
// a small lexer that skips comments, strings, template literals and regular
// expression literals and counts brackets, so nested functions and function
// expressions are not listed. The Scripts menu, the start-up function and
// the editor's function list read it.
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

struct ScriptScan {
    std::vector<ScriptFunction> functions;
    // Line of the first "}", ")" or "]" that closes nothing; 0 when balanced.
    int unbalancedCloseLine = 0;
};

ScriptScan scanScript(const QString& code);

inline std::vector<ScriptFunction> scanScriptFunctions(const QString& code)
{
    return scanScript(code).functions;
}
