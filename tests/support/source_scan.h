#pragma once
// The rules its scans hold the program to: foundation/README.md.
//
// The one scanner of the program's own sources, for tests that hold a family
// of calls to its one entry: a new place that goes around it fails the test.
// Every scan reads the files the repository holds (so a build folder of any
// name, with its generated files, is never read) as code: comments, string
// and character literals blanked, so that text in a comment or a string
// never counts for code and code after a "//" inside a string still does.
//
//   int scanned = 0;
//   const QStringList takers = programSourcesMatching(QRegularExpression("\\bparseX\\s*\\("), scanned);
//   for (const SourceStatement& s : programStatements())   // a call split over lines is one statement
//       EXPECT_FALSE(s.text.contains(raw)) << s.file.toStdString() << ":" << s.line;

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

// The code of a C++ source: the characters of comments and the contents of
// string literals (raw ones too) and character literals made blanks, line
// breaks kept, so that an offset keeps its line. The quotes stay.
QString codeOnly(const QString& source);

// The program sources: the *.h and *.cpp files the repository holds (as git
// lists them; without git, the checkout's files outside hidden and build
// folders) outside tests/, bench/ and fuzz/, relative to the checkout.
QStringList programSourceFiles();

// Calls `visit` with each program source and its code (codeOnly); returns
// the number of files read. A file that cannot be read is visited with a
// null code.
int forEachProgramSource(const std::function<void(const QString& relative, const QString& code)>& visit);

// The program sources whose code matches `pattern` (a pattern may span line
// breaks); `scanned` is the number of files read.
QStringList programSourcesMatching(const QRegularExpression& pattern, int& scanned);

// A program source's code cut at every ';', '{' and '}' (the cut kept at the
// piece's end): a statement, a declaration or a block's head, its runs of
// blanks and line breaks made one space, with the line it starts on.
struct SourceStatement {
    QString file;   // relative to the checkout
    int line = 0;
    QString text;
};
std::vector<SourceStatement> statementsOf(const QString& file, const QString& code);
// Those of every program source; `scanned` is the number of files read.
std::vector<SourceStatement> programStatements(int& scanned);

// The types (classes, structs, unions, enums, and unnamed ones given a name
// by typedef) that `code` defines at namespace scope outside unnamed
// namespaces, by qualified name. Templates' specializations are left out.
QStringList namespaceScopeTypesOf(const QString& code);
// Those of every program source, each with the files that define it.
std::map<QString, QStringList> namespaceScopeTypeDefinitions(int& scanned);
