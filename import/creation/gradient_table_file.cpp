/*
 * Turns a gradient table's text into directions and b values and moves them into the project.
 * Control runs from the project-level call through the file reader to the parser, and the failure
 * text comes back up through `why`, to be shown only at the outermost level. Each stage fills a
 * local table first, so a failure at any point leaves the caller's data unchanged.
 */
#include "import/creation/gradient_table_file.h"

#include "foundation/regular_file.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"

#include <QFile>
#include <QList>

#include <cmath>

namespace {

// toFloat takes "nan" and "inf" as numbers, hence the separate finite check. `value` is
// overwritten even when the token is refused.
bool numberToken(const QByteArray& token, float& value)
{
    bool ok = false;
    value = token.toFloat(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

bool parseGradientTable(const QByteArray& text, int expectedEntries, GradientTable& out, QString& why)
{
    // Line breaks become plain separators here, so rows are told apart only by counting tokens.
    const QList<QByteArray> tokens = text.simplified().split(' ');
    qsizetype i = 0;
    bool withB = true;
    int entries = -1;
    auto bad = [&](const QString& reason) {
        why = QStringLiteral("ERROR: Can not read gradient table file: %1").arg(reason);
        return false;
    };
    // Keys may come in any order. One not known here is skipped together with its single value
    // token.
    while (i < tokens.size() && tokens[i].endsWith(':')) {
        const QByteArray key = tokens[i];
        if (i + 1 >= tokens.size())
            return bad(QStringLiteral("\"%1\" has no value.").arg(QString::fromLatin1(key)));
        const QByteArray value = tokens[i + 1];
        if (key == "IncludeBValues:") {
            withB = value.toLower() == "yes";
        } else if (key == "NrOfEntries:") {
            bool ok = false;
            entries = value.toInt(&ok);
            if (!ok || entries < 0)
                return bad(QStringLiteral("the number of entries is not valid."));
        }
        i += 2;
    }
    if (entries < 0)
        return bad(QStringLiteral("\"NrOfEntries:\" is missing."));
    if (entries != expectedEntries)
        return bad(QStringLiteral("it has %1 entries, the project %2 volumes.").arg(entries).arg(expectedEntries));
    float value = 0.0f;
    while (i < tokens.size() && !numberToken(tokens[i], value))
        ++i;   // column head
    const int columns = withB ? 4 : 3;
    // Three entries with b values need 12 tokens after the head. This check keeps the unchecked
    // tokens[i++] below in range; tokens past the last entry are ignored.
    if (tokens.size() - i < qsizetype(entries) * columns)
        return bad(QStringLiteral("the file ends before its last entry."));
    GradientTable t;
    t.directions.resize(size_t(entries));
    if (withB)
        t.bValues.resize(size_t(entries));
    for (int e = 0; e < entries; ++e) {
        float v[4] = {0, 0, 0, 0};
        for (int c = 0; c < columns; ++c)
            if (!numberToken(tokens[i++], v[c]))
                return bad(QStringLiteral("entry %1 holds a value that is no number.").arg(e + 1));
        t.directions[size_t(e)] = {v[0], v[1], v[2]};
        if (withB)
            t.bValues[size_t(e)] = v[3];
    }
    out = std::move(t);
    return true;
}

bool readGradientTableFile(const QString& fileName, int expectedEntries, GradientTable& out, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Can not open gradient table file \"%1\"!").arg(fileName);
        return false;
    }
    return parseGradientTable(file.readAll(), expectedEntries, out, why);
}

bool readGradientTableIntoProject(CerebrixZnDoc& doc, const QString& fileName)
{
    GradientTable t;
    QString why;
    if (!readGradientTableFile(fileName, doc.NrOfVolumes, t, why)) {
        showWarningMessageBox(why);
        return false;
    }
    doc.gradientDirections = std::move(t.directions);
    doc.bValues = std::move(t.bValues);
    // The project then still holds one b value per direction: 30 directions without b values get
    // 30 zeros.
    if (doc.bValues.empty())
        doc.bValues.assign(doc.gradientDirections.size(), 0.0f);
    return true;
}
