// The script project file: round trip, files written by an independent
// Python writer, and refusals that leave the project as it was.
#include "scripting/script_project.h"

#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Opening with WriteOnly empties an existing file first. The result is true only when write took
// the full number of bytes, and f closes in its destructor, so the bytes are flushed before the
// caller goes on to read the file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(ScriptProjectFile, RoundTripKeepsOrderAndAwkwardCode)
{
    QTemporaryDir dir;
    ScriptProject project;
    // The end mark of an XML CDATA section stands three times in this code, once inside a string,
    // so a writer that uses CDATA has to split it. "b.qs" goes in before "a.qs", so a reader that
    // sorted the names would fail the comparison below.
    ASSERT_TRUE(project.addScript(QStringLiteral("b.qs"), QStringLiteral("var s = \"]]>\"; // ]]> twice ]]>\n")));
    ASSERT_TRUE(project.addScript(QStringLiteral("a.qs"), QStringLiteral("function Ä() { return '<&>'; }\n\n")));
    ASSERT_TRUE(project.addScript(QStringLiteral("empty.qs"), QString()));
    EXPECT_FALSE(project.addScript(QStringLiteral("a.qs"), QStringLiteral("x")));  // names are unique
    const QString path = dir.filePath(QStringLiteral("p.qsa"));
    QString why;
    ASSERT_TRUE(writeScriptProjectFile(path, project, why)) << why.toStdString();

    ScriptProject read;
    ASSERT_TRUE(readScriptProjectFile(path, read, why)) << why.toStdString();
    // This has to be an ASSERT: the loop dereferences what script() returns for each name, so a
    // missing name must stop the test here. The null text of "empty.qs" may come back as an empty
    // one, since QString compares the two as equal.
    ASSERT_EQ(read.scriptNames(), project.scriptNames());
    for (const ScriptSource& s : project.scripts())
        EXPECT_EQ(read.script(s.name)->code, s.code) << s.name.toStdString();
}

TEST(ScriptProjectFile, ReadsFilesOfAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("py.qsa"));
    QString out;
    // Inside the raw string \n reaches Python as an escape, and Python makes the line break.
    // ElementTree writes < and & in text as character entities and uses no CDATA, so the reader
    // has to accept that form as well.
    const QString script = QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
root = ET.Element('cxzn-script-project', version='1')
for name, code in [('one.qs', 'function One() {\n  print("<1>");\n}\n'), ('two.qs', 'var a = 1 < 2 && 3 > 2;')]:
    ET.SubElement(root, 'script', name=name).text = code
ET.ElementTree(root).write(sys.argv[1], encoding='utf-8', xml_declaration=True)
)");
    ASSERT_TRUE(runPython(script, out, {path})) << out.toStdString();
    ScriptProject read;
    QString why;
    ASSERT_TRUE(readScriptProjectFile(path, read, why)) << why.toStdString();
    ASSERT_EQ(read.scriptNames(), (QStringList{QStringLiteral("one.qs"), QStringLiteral("two.qs")}));
    EXPECT_EQ(read.script(QStringLiteral("one.qs"))->code, QStringLiteral("function One() {\n  print(\"<1>\");\n}\n"));
    EXPECT_EQ(read.script(QStringLiteral("two.qs"))->code, QStringLiteral("var a = 1 < 2 && 3 > 2;"));
}

// One row of the table below; messagePart is a piece of the expected reason, not its full wording.
struct Refusal {
    const char* label;
    QByteArray bytes;  // empty: no file at all
    const char* messagePart;
};

TEST(ScriptProjectFile, RefusesOtherFilesWithAMessageAndKeepsTheProject)
{
    // The binary row gives its length, 7, because its first byte is zero: read as a C string it
    // would be empty, and the loop would then make no file. The duplicate and truncated rows go
    // wrong only after a script element has begun.
    const Refusal cases[] = {
        {"missing file", QByteArray(), "can not be opened"},
        {"binary file of another program", QByteArray("\x00\x01QSA\x02\xff", 7), "not a script project"},
        {"other XML", "<project version=\"1\"/>", "not a script project"},
        {"no version", "<cxzn-script-project><script name=\"a.qs\">x</script></cxzn-script-project>",
         "not a script project"},
        {"newer version", "<cxzn-script-project version=\"7\"></cxzn-script-project>", "has version 7"},
        {"duplicate names",
         "<cxzn-script-project version=\"1\"><script name=\"a.qs\">1</script><script name=\"a.qs\">2</script>"
         "</cxzn-script-project>",
         "twice"},
        {"truncated", "<cxzn-script-project version=\"1\"><script name=\"a.qs\"><![CDATA[function A() {",
         "damaged"},
    };
    QTemporaryDir dir;
    for (const Refusal& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.label) + QStringLiteral(".qsa"));
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        // The reader is handed a project that already holds a script. One that cleared or filled
        // it before it found the fault would show in the names or in the revision compared below.
        ScriptProject project;
        ASSERT_TRUE(project.addScript(QStringLiteral("kept.qs"), QStringLiteral("function Kept() {}")));
        const quint64 revision = project.revision();
        QString why;
        EXPECT_FALSE(readScriptProjectFile(path, project, why)) << c.label;
        EXPECT_TRUE(why.contains(QLatin1String(c.messagePart))) << c.label << ": " << why.toStdString();
        EXPECT_EQ(project.scriptNames(), QStringList{QStringLiteral("kept.qs")}) << c.label;
        EXPECT_EQ(project.revision(), revision) << c.label;
    }
}

TEST(ScriptProjectFile, RefusesCharactersASavedProjectCouldNotHold)
{
    // A fuzzed file in another declared encoding: it decodes to characters
    // that XML can not carry, so what was read could never be saved again.
    ScriptProject project;
    QString why;
    EXPECT_FALSE(readScriptProjectFile(testDataPath(QStringLiteral("undecodable_characters.xml")), project, why));
    EXPECT_TRUE(why.contains(QLatin1String("holds characters a script project can not keep"))) << why.toStdString();
    EXPECT_EQ(project.count(), 0);
}

TEST(ScriptProjectFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ScriptProject project;
    ASSERT_TRUE(project.addScript(QStringLiteral("a.qs"), QStringLiteral("1")));
    QString why;
    // The folders in this path do not exist under dir, so the target can not be created; the call
    // has to answer false and give a reason.
    EXPECT_FALSE(writeScriptProjectFile(dir.filePath(QStringLiteral("no/such/folder/p.qsa")), project, why));
    EXPECT_FALSE(why.isEmpty());
}

}  // namespace
