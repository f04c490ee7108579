// The one scanner of the program's sources reads code as code: text in a
// comment or a string never counts, code after a "//" inside a string does,
// a call split over lines is one statement, an unnamed type a typedef names
// is a type, and only the files the repository holds are read.
#include "tests/support/source_scan.h"

#include "tests/support/test_paths.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(SourceScan, CodeIsWhatIsLeftOfCommentsAndLiterals)
{
    const QRegularExpression call(QStringLiteral(R"(\bparseX\s*\()"));
    const struct {
        const char* source;
        bool call;
    } cases[] = {
        {"/* parseX( */ int a;", false},
        {"/* a\n parseX(\n */ int b;", false},
        {"// parseX(", false},
        {"const char* s = \"parseX(\";", false},
        {"const char* s = \"a\\\"parseX(\";", false},   // an escaped quote ends no string
        {"auto r = R\"x(parseX( \")\" )x\";", false},
        {"auto r = u8R\"(\n parseX(\n)\";", false},
        {"const char* u = \"http://x\"; parseX(1);", true},   // a "//" in a string is no comment
        {"int n = 1'000'000; parseX(2);", true},             // digit separators are no character literals
        {"char q = '\"'; parseX(3);", true},
        {"char q = '\\''; parseX(4);", true},
        {"int a; // it's \"\n parseX(5);", true},
        {"parseX\n    (6);", true},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        const QString code = codeOnly(source);
        EXPECT_EQ(code.contains(call), c.call) << c.source << " -> " << code.toStdString();
        // every offset keeps its line
        ASSERT_EQ(code.size(), source.size()) << c.source;
        for (qsizetype i = 0; i < source.size(); ++i)
            EXPECT_EQ(code[i] == u'\n', source[i] == u'\n') << c.source << " at " << i;
    }
}

TEST(SourceScan, StatementsJoinTheirLinesAndKeepWhereTheyStart)
{
    const QString code = codeOnly(QStringLiteral("int a;\n"
                                                 "connect(b,\n"
                                                 "        &QAction::triggered, this, [this] {\n"
                                                 "    go(); /* ; { */\n"
                                                 "});\n"
                                                 "#include \"x.h\"\n"
                                                 "#define TWO(a) \\\n"
                                                 "    (a + a)\n"
                                                 "\n"
                                                 "  int c = TWO(1);\n"));
    const std::vector<SourceStatement> s = statementsOf(QStringLiteral("f.cpp"), code);
    std::vector<std::pair<int, QString>> got;
    for (const SourceStatement& st : s) {
        EXPECT_EQ(st.file, QStringLiteral("f.cpp"));
        got.emplace_back(st.line, st.text);
    }
    const std::vector<std::pair<int, QString>> expected{
        {1, "int a;"},
        {2, "connect(b, &QAction::triggered, this, [this] {"},
        {4, "go();"},
        {5, ");"},
        {6, "#include \" \""},   // the name blanked, the blanks made one
        {7, "#define TWO(a) \\ (a + a)"},
        {10, "int c = TWO(1);"},
    };
    EXPECT_EQ(got, expected);
}

TEST(SourceScan, NamespaceScopeTypesOfOneSource)
{
    const struct {
        const char* source;
        QStringList types;
    } cases[] = {
        {"struct A { int x; };", {"A"}},
        {"namespace n { class B final : public A { }; }", {"n::B"}},
        {"namespace n::m { enum class C { One }; }", {"n::m::C"}},
        {"namespace { struct Hidden {}; }", {}},
        {"void f() { struct Local {}; }", {}},
        {"struct Outer { struct Inner {}; };", {"Outer"}},
        {"template <> struct Spec<int> { };", {}},
        {"typedef struct { int a; } SlicePlane;", {"SlicePlane"}},
        {"typedef enum { One, Two } Mode;", {"Mode"}},
        {"namespace m { typedef union { int a; float b; } Bits; }", {"m::Bits"}},
        {"namespace { typedef struct { int a; } Private; }", {}},
        {"typedef struct Named { int a; } Alias;", {"Named"}},
        {"/* struct Comment {}; */ const char* s = \"struct Str {\"; char b = '{';", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namespaceScopeTypesOf(codeOnly(QString::fromUtf8(c.source))), c.types) << c.source;
}

// The whole program: the files the repository holds, never a build tree's
// (whatever its folder's name), and in them a type of a header, one in a
// named namespace, none of an unnamed namespace.
TEST(SourceScan, ReadsTheProgramSourcesTheRepositoryHolds)
{
    const QStringList files = programSourceFiles();
    EXPECT_GT(files.size(), 500);
    EXPECT_TRUE(files.contains(QStringLiteral("platform/platform.cpp")));
    const QString root = testSourceDir();
    for (const QString& f : files) {
        EXPECT_FALSE(f.startsWith(QLatin1String("tests/")) || f.startsWith(QLatin1String("bench/")) ||
                     f.startsWith(QLatin1String("fuzz/")))
            << f.toStdString();
        for (QString folder = QFileInfo(f).path(); folder != u'.' && !folder.isEmpty();
             folder = QFileInfo(folder).path())
            EXPECT_FALSE(QFileInfo::exists(root + u'/' + folder + QStringLiteral("/CMakeCache.txt")))
                << f.toStdString() << " is a build tree's";
    }

    int scanned = 0;
    const std::map<QString, QStringList> types = namespaceScopeTypeDefinitions(scanned);
    EXPECT_EQ(scanned, files.size());
    ASSERT_TRUE(types.count(QStringLiteral("ImageLoadAhead")));
    EXPECT_EQ(types.at(QStringLiteral("ImageLoadAhead")), QStringList{QStringLiteral("import/creation/image_load_ahead.h")});
    EXPECT_TRUE(std::any_of(types.begin(), types.end(), [](const auto& t) { return t.first.contains(QStringLiteral("::")); }));
    EXPECT_FALSE(types.count(QStringLiteral("Identity")));   // in image_load_ahead.cpp's unnamed namespace
}

}  // namespace
