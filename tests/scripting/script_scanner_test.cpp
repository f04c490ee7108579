// Top-level function declarations found without running the script.
#include "scripting/script_scanner.h"

#include <QJSEngine>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Feeds script texts to the scanner and the loop instrumenter and compares the outcome with values
// written by hand. The smaller tables compare text and line numbers only. ScriptRunTable also lets
// QJSEngine judge: it scans a row, evaluates it once without ticks and once instrumented in a
// second engine, and expects both start-up functions to return the same text. The instrumented
// text calls a tick function by name, so the engine must have defined that function before the
// text runs.
struct ScanCase {
    // Becomes the test's name once the generator below has replaced spaces and punctuation, so two
    // labels must still differ after that: gtest refuses duplicate names.
    const char* label;
    const char* code;
    const char* signatures;  // "|"-separated
};

// Keeps the order in which the functions were reported, so a row checks order as well as content:
// functions F and G must come back as "F()|G()". An empty list gives an empty text.
QString joined(const std::vector<ScriptFunction>& functions)
{
    QStringList out;
    for (const ScriptFunction& f : functions)
        out.append(f.signature());
    return out.join(u'|');
}

class ScriptScannerTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScriptScannerTable, ListsTopLevelDeclarationsOnly)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(joined(scanScriptFunctions(QString::fromUtf8(c.code))).toStdString(), c.signatures) << c.label;
}

// Each row hides a brace or the word function where a plain text search would trip. In the
// template row the brace closing {a: 1} must not end the ${ } part, and the last brace before the
// backtick is only text. In the regex row the slash inside [}/] does not end the expression. The
// parameter row shows what a signature keeps: a = 1 and the commented b = [1, 2] become "P(a, b)".
const ScanCase kCases[] = {
    {"plain", "function Init()\n{\n}\nfunction Run(a, b) { return a + b; }", "Init()|Run(a, b)"},
    {"line comment", "// function Hidden() {}\nfunction Shown() {}", "Shown()"},
    {"block comment", "/* function Hidden() { */ function Shown() {}", "Shown()"},
    {"strings", "var s = \"function A() {\"; var t = 'function B() {'; function C() {}", "C()"},
    {"template with braces", "var t = `function A() { ${ {a: 1}.a } }`; function B() {}", "B()"},
    {"regex holding braces", "var r = /function X\\(\\) \\{[}/]/g; function After(x) { return r.test(x); }",
     "After(x)"},
    {"division is not a regex", "var a = 4 / 2; var b = a / 2; function D() {}", "D()"},
    {"regex after return", "function F() { return /}/.test('}'); }\nfunction G() {}", "F()|G()"},
    {"nested functions", "function Outer() { function Inner() {} var f = function() {}; }", "Outer()"},
    {"function expressions", "var f = function Named() {}; (function Iife() {})();\nfunction Real() {}", "Real()"},
    {"defaults and comments in parameters", "function P(a = 1, /* c */ b = [1, 2]) {}", "P(a, b)"},
    {"start-up and underscores", "function StartUpScript() {}\nfunction Create_FMR_Project() {}\nfunction shift(n) {}",
     "StartUpScript()|Create_FMR_Project()|shift(n)"},
    {"after statement without semicolon", "var x = 1\nfunction Later() {}", "Later()"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptScannerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             std::string name = info.param.label;
                             // gtest takes only letters, digits and underscores in a parameter
                             // name, so "regex holding braces" becomes "regex_holding_braces". The
                             // cast is needed because isalnum is undefined for a negative char.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ScriptScanner, ReportsLinesAndUnbalancedCloses)
{
    const ScriptScan scan = scanScript(QStringLiteral("\n\nfunction A() {\n}\n}); evil(); (function() {\n"));
    ASSERT_EQ(scan.functions.size(), 1u);
    EXPECT_EQ(scan.functions[0].line, 3);
    EXPECT_EQ(scan.unbalancedCloseLine, 5);
    // Zero is the answer for "no unbalanced close", which cannot be confused with a line since
    // those start at 1.
    EXPECT_EQ(scanScript(QStringLiteral("function A() { if (x) { } }")).unbalancedCloseLine, 0);
}

// The loop conditions get the tick (here "t") and nothing else changes:
// strings, comments, regular expressions and members named like keywords
// are left alone, and lines stay where they were.
TEST(ScriptLoops, EveryLoopConditionGetsTheTickAndNothingElseChanges)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    // The old condition is wrapped in brackets so that one like a || b would still depend on the
    // tick as a whole. An empty for condition gets the bare call, since t() && () would not parse.
    // The insertion starts right after the first semicolon, so the blank that followed it ends up
    // inside the bracket. The ")" in the string must not be taken for the end of the head, and
    // for-in and for-of have no condition to change.
    const Case cases[] = {
        {"while (x < 3) x++;", "while (t() && (x < 3)) x++;"},
        {"do { x++; } while (x)", "do { x++; } while (t() && (x))"},
        {"for (;;) {}", "for (;t();) {}"},
        {"for (var i = 0; i < f(a, \")\"); ++i) {}", "for (var i = 0;t() && ( i < f(a, \")\")); ++i) {}"},
        {"for (var k in o) {} for (const v of list) {}", "for (var k in o) {} for (const v of list) {}"},
        {"s = \"while (1)\"; // for (;;)\n/* while (1) */ r = /while (1)/;",
         "s = \"while (1)\"; // for (;;)\n/* while (1) */ r = /while (1)/;"},
        {"a.while(1); b.for(2);", "a.while(1); b.for(2);"},
        {"while (a) {\n  for (;b;) { while ((c)) {} }\n}", "while (t() && (a)) {\n  for (;t() && (b);) { while (t() && ((c))) {} }\n}"},
        {"var s = `${ (function () { while (y) {} })() }`;", "var s = `${ (function () { while (t() && (y)) {} })() }`;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(instrumentLoops(QString::fromUtf8(c.code), QStringLiteral("t")).toStdString(), c.expected) << c.code;
}

// Valid scripts whose forms once hid what follows them: a division after a
// postfix "--"/"++", a number ending in ".", a member named like a keyword, a
// regular expression after the ")" of an if, template literals nested in
// "${}", comments, strings and regular expressions holding brackets, quotes
// and slashes. Each row's functions are found, every loop gets its tick and
// nothing else does, and the engine runs the changed text to the same result
// as the text itself. Results and tick counts are worked out by hand (a loop
// condition is evaluated once per pass and once more to end the loop).
struct RunCase {
    const char* label;
    const char* code;
    // Also decides how far the row is tested: only when "StartUpScript()" is one of the entries is
    // the function called and are result and ticks compared.
    const char* signatures;
    const char* result;   // of StartUpScript(), as text
    int ticks;            // loop conditions evaluated, evaluation and call
};

// In the first row half is 9 / 2 = 4.5, n drops to 8, rest is 8 / 4 = 2, and the loop adds 0 + 1 +
// 2 = 3 with four condition checks. Were the slash after n-- read as the start of a regular
// expression, it would swallow the closing brace up to the next slash. In the labelled row the
// outer condition runs 4 times and the inner one 2 + 3 + 4 times, 13 in all. In the last row the
// mark inside the string survives: length 3 + code 65279 = 65282.
const RunCase kRunCases[] = {
    {"division after a postfix decrement",
     "var n = 9, parts = { half: n-- / 2 }, rest = n / 4;\n"
     "function StartUpScript() {\n"
     "    var s = 0;\n"
     "    for (var i = 0; i < 3; i++) s += i;\n"
     "    return [parts.half, rest, s].join();\n"
     "}\n",
     "StartUpScript()", "4.5,2,3", 4},
    {"division after an element's postfix increment",
     "var a = [6], i = 0;\n"
     "var x = { v: a[i]++ / 2 }, y = a[0] / 7;\n"
     "function StartUpScript() {\n"
     "    var k = 3;\n"
     "    do { k--; } while (k > 0);\n"
     "    return [x.v, y, k].join();\n"
     "}\n",
     "StartUpScript()", "3,1,0", 3},
    {"division after a number ending in a dot",
     "var w = { full: 9. / 3 }, tenth = .5 / 5, big = 1.5e2 / 0x0F;\n"
     "function StartUpScript() {\n"
     "    var c = 0;\n"
     "    while (c < 2) { c++; }\n"
     "    return [w.full, tenth, big, c].join();\n"
     "}\n",
     "StartUpScript()", "3,0.1,10,2", 3},
    {"division after a member named like a keyword",
     "var opts = { default: 8 };\n"
     "var o = { d: opts.default / 2 }, e = opts.default / 4;\n"
     "function StartUpScript() {\n"
     "    var t = 0;\n"
     "    for (var j = 4; j; j--) t += j;\n"
     "    return [o.d, e, t].join();\n"
     "}\n",
     "StartUpScript()", "4,2,10", 5},
    {"regular expression after the head of an if",
     "var s = \"a{b\", hits = 0;\n"
     "if (s) /[{]/.test(s) && hits++;\n"
     "function StartUpScript() {\n"
     "    var u = 0;\n"
     "    while (u < 1) u++;\n"
     "    return [hits, u].join();\n"
     "}\n",
     "StartUpScript()", "1,1", 2},
    {"division after a call, regular expression after a block",
     "function twice(x) { return x * 2; }\n"
     "var v = twice(6) / 4 / 3;\n"
     "{ }\n"
     "/x/g.test(\"x\") && (v += 10);\n"
     "function StartUpScript() { return v; }\n",
     "twice(x)|StartUpScript()", "11", 0},
    {"template literals nested in their expressions",
     "var inner = 2;\n"
     "var t = `a${ `b${ inner * 2 }}c` }d}` + `}` + `${ { k: `{` }.k }`;\n"
     "var u = `${ (function () { var q = 0; while (q < 3) q++; return q; })() }`;\n"
     "function StartUpScript() {\n"
     "    var z = 0;\n"
     "    for (; z < 2;) z++;\n"
     "    return t + u + z;\n"
     "}\n",
     "StartUpScript()", "ab4}cd}}{32", 7},
    {"comments naming the start-up function and loops",
     "// function StartUpScript(a) { for (;;) {} }\n"
     "/* function Hidden() { while (true) {} } */\n"
     "var path = \"C:/data/\" + 'run*/'; // while (\n"
     "function StartUpScript() {\n"
     "    return path; /* for (;;) */\n"
     "}\n",
     "StartUpScript()", "C:/data/run*/", 0},
    {"strings holding loop heads, quotes and brackets",
     "var a = \"while(\", b = 'for (;;) {', c = \"\\\"}\\\\\", d = 'it\\'s /*';\n"
     "function StartUpScript() {\n"
     "    var n = 0;\n"
     "    while (n < 2) n++;\n"
     "    return [a, b, c, d, n].join(\"|\");\n"
     "}\n",
     "StartUpScript()", "while(|for (;;) {|\"}\\|it's /*|2", 3},
    {"regular expressions with slashes and brackets in classes",
     "var re = /[/\\]}]+/g, re2 = /\\/\\*[^*]*\\*\\//;\n"
     "var found = \"a/]}b\".match(re).join() + re2.test(\"x/* c */\");\n"
     "function StartUpScript() {\n"
     "    var k = 0;\n"
     "    for (var i = 0; i < \"a/b/c\".split(/\\//).length; i++) k++;\n"
     "    return found + k;\n"
     "}\n",
     "StartUpScript()", "/]}true3", 4},
    {"members and methods named while, for and default",
     "var o = { while() { return 2; }, for: 3, default: 4 };\n"
     "var n = o.while() / 2 + o.for / 3 + o.default / 4;\n"
     "function StartUpScript() {\n"
     "    for (var k in o) n += 0;\n"
     "    return n;\n"
     "}\n",
     "StartUpScript()", "3", 0},
    {"function expression then division, generator yielding a regular expression",
     "var f = function () { return 8; } / 2;\n"
     "function* gen() { yield /a}/.source; }\n"
     "var g = gen().next().value;\n"
     "function StartUpScript() { return [isNaN(f), g].join(); }\n",
     "gen()|StartUpScript()", "true,a}", 0},
    {"nested labelled loops with a division inside",
     "var sum = 0;\n"
     "outer: for (var i = 0; i < 3; i++) {\n"
     "    for (var j = 0; j < 3; j++) { if (j > i) continue outer; sum += j / 1; }\n"
     "}\n"
     "function StartUpScript() { return sum; }\n",
     "StartUpScript()", "4", 13},
    {"arrow bodies, objects and line continuations",
     "var add = (p, q) => { return p + q; }, pick = (o) => ({ v: o }).v / 1;\n"
     "var s = \"a\\\n"
     "b\", gr\\u00f6sse = add(pick(6), 2) / 4;\n"
     "function StartUpScript(x = 1) { return x; }\n"
     "function Later(a, { b, c } = {}, ...rest) { return [s, gr\\u00f6sse].join(); }\n",
     "StartUpScript(x)|Later(a, { b, c }, ...rest)", "", 0},
    {"byte order marks as white space and inside a text",
     "var s = \"a\xEF\xBB\xBF" "b\";\xEF\xBB\xBF\n"
     "function StartUpScript()\xEF\xBB\xBF{ while (false) {}\xEF\xBB\xBF return s.length + s.charCodeAt(1); }\n",
     "StartUpScript()", "65282", 1},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RunCase.
// Without it a failing row would be printed as raw bytes instead of its label.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.label;
}

class ScriptRunTable : public ::testing::TestWithParam<RunCase> {};

// An engine whose tick counts its calls and answers true.
struct TickEngine {
    QJSEngine engine;
    TickEngine()
    {
        // Declared with var at global level, ticks becomes a property of the global object, which
        // is where ticks() looks it up; a let would not be found there. Returning true leaves the
        // outcome of each loop condition to the condition itself.
        engine.evaluate(QStringLiteral("var ticks = 0; function tick() { ++ticks; return true; }"));
    }
    int ticks() { return engine.globalObject().property(QStringLiteral("ticks")).toInt(); }
};

TEST_P(ScriptRunTable, FunctionsFoundTicksPlacedResultsUnchanged)
{
    const RunCase& c = GetParam();
    const QString code = QString::fromUtf8(c.code);
    const ScriptScan scan = scanScript(code);
    EXPECT_EQ(joined(scan.functions).toStdString(), c.signatures);
    EXPECT_EQ(scan.unreadableLine, 0);
    EXPECT_EQ(scan.unbalancedCloseLine, 0);

    // The engine agrees on the start-up function (a callable of no parameters).
    const bool startUp = QString::fromUtf8(c.signatures).split(u'|').contains(QStringLiteral("StartUpScript()"));
    // What the engine is given: a U+FEFF between tokens is white space.
    const QString engineCode = scriptTextForEngine(code);
    // The text for the engine has as many characters as the script, so positions in one are
    // positions in the other.
    EXPECT_EQ(engineCode.size(), code.size());
    // Plain and ticked runs get an engine each, because the rows change their globals while being
    // evaluated: a second run in the same engine would start from what the first one left.
    QJSEngine plain;
    const QJSValue evaluated = plain.evaluate(engineCode);
    ASSERT_FALSE(evaluated.isError()) << evaluated.toString().toStdString();
    const QJSValue f = plain.globalObject().property(QStringLiteral("StartUpScript"));
    ASSERT_TRUE(f.isCallable());
    // Checked in this direction only. A function's length stops counting at the first default
    // value, so StartUpScript(x = 1) also has length 0 although the scanner rightly lists a
    // parameter.
    if (startUp)
        EXPECT_EQ(f.property(QStringLiteral("length")).toInt(), 0);

    TickEngine ticked;
    // Works on the engine's text, not on the raw script, so that both engines differ in nothing
    // but the ticks.
    const QString instrumented = instrumentLoops(engineCode, QStringLiteral("tick"));
    EXPECT_EQ(instrumented.count(u'\n'), code.count(u'\n'));
    const QJSValue evaluatedTicked = ticked.engine.evaluate(instrumented);
    ASSERT_FALSE(evaluatedTicked.isError()) << evaluatedTicked.toString().toStdString() << "\n"
                                            << instrumented.toStdString();
    // A row whose start-up function takes parameters ends here, having shown that both texts
    // evaluate without error; its result and ticks are never read.
    if (!startUp)
        return;
    const QJSValue result = f.call();
    const QJSValue resultTicked = ticked.engine.globalObject().property(QStringLiteral("StartUpScript")).call();
    ASSERT_FALSE(result.isError() || resultTicked.isError());
    // Both results are held against the hand-made value and not merely against each other.
    EXPECT_EQ(result.toString().toStdString(), c.result);
    EXPECT_EQ(resultTicked.toString().toStdString(), c.result);
    // Read after the call, because the expected number covers loops in the global code as well as
    // those in the function.
    EXPECT_EQ(ticked.ticks(), c.ticks) << instrumented.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, ScriptRunTable, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             std::string name = info.param.label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A loop that would run for ever after such forms is stopped by its tick.
TEST(ScriptLoops, LoopsThatNeverEndAfterTrickyFormsStopAtTheirTick)
{
    // The code before each endless loop holds a form that could mislead the scanner. If the loop
    // were missed there, it would get no tick and the call below would never return.
    const char* const codes[] = {
        "var n = 4, q = { h: n-- / 2 };\nfunction StartUpScript() { while (true) { q.h = q.h / 1; } }",
        "var s = 'x';\nif (s) /[{']/.test(s);\nfunction StartUpScript() { for (;;) {} }",
        "var w = { v: 9. / 3 }, t = `${ `}` }`;\nfunction StartUpScript() { do { w.v++; } while (w.v) }",
        "var o = { default: 2 }, d = { v: o.default / 2 };\nfunction StartUpScript() { for (var i = 0; i >= 0; i++) {} }",
    };
    for (const char* text : codes) {
        const QString code = QString::fromUtf8(text);
        ASSERT_EQ(joined(scanScriptFunctions(code)).toStdString(), "StartUpScript()") << text;
        QJSEngine engine;
        // The counter goes up before it is compared, so the 1001st call is the one that throws,
        // and the final count is exactly 1001.
        engine.evaluate(QStringLiteral("var ticks = 0;"
                                       "function tick() { if (++ticks > 1000) throw new Error('stopped'); return true; }"));
        // Evaluating only defines the function and runs the loop-free global code, so an error
        // here would come from the rewritten text and not from the tick's limit.
        ASSERT_FALSE(engine.evaluate(instrumentLoops(code, QStringLiteral("tick"))).isError()) << text;
        const QJSValue r = engine.globalObject().property(QStringLiteral("StartUpScript")).call();
        EXPECT_TRUE(r.isError() && r.toString().contains(QLatin1String("stopped"))) << text << ": " << r.toString().toStdString();
        EXPECT_EQ(engine.globalObject().property(QStringLiteral("ticks")).toInt(), 1001) << text;
    }
}

// Text that cannot be read is told where; readable text never is.
TEST(ScriptScanner, TellsWhereTheTextCannotBeRead)
{
    struct Case {
        const char* code;
        // Zero for a text that can be read.
        int line;
    };
    const Case cases[] = {
        {"var a = 1;\nvar s = \"open\nfunction StartUpScript() {}", 2},
        {"var a = 1;\nvar t = `open ${ a }\nfunction StartUpScript() {}", 2},
        {"/* open\n\nfunction StartUpScript() {}", 1},
        {"var a = 1;\n\nvar r = /open\nfunction StartUpScript() {}", 3},
        {"function Before() {\n  if (a) {\n}\nfunction StartUpScript() {}", 1},
        {"function Before() { f(]; }\nfunction StartUpScript() {}", 1},
        {"var a = 1;\n}\nfunction StartUpScript() {}", 2},
        {"var ok = a / b / c, r = /[/]/, t = `${`${1}`}`; // '\nfunction StartUpScript() {}", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanScript(QString::fromUtf8(c.code)).unreadableLine, c.line) << c.code;
}

}  // namespace
