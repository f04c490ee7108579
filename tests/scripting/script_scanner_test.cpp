// Top-level function declarations found without running the script.
#include "scripting/script_scanner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct ScanCase {
    const char* label;
    const char* code;
    const char* signatures;  // "|"-separated
};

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

}  // namespace
