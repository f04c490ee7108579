/*
 * Pulls the first time course out of an RTC text file by walking it token by token. The header
 * decides the layout, the file's point count must equal the caller's, and only then are values
 * read, in the order that layout stores them. The whole walk shares one stream position, so a read
 * that takes more or less than its own field shifts what follows. Values gather in a local vector
 * that reaches the caller only on full success; a thin wrapper turns the reason for a failure into
 * a warning box.
 */
#include "glm/rtc_file.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"

#include <QFile>
#include <QTextStream>

namespace {

// Whitespace tokens of a text file; names in double quotes are one token.
class TokenReader
{
public:
    explicit TokenReader(QTextStream& s) : m_stream(s) {}
    // At the end of the stream the extraction leaves token empty, and that is how the end is
    // noticed.
    bool next(QString& token)
    {
        m_stream >> token;
        return !token.isEmpty();
    }
    // A token that is no integer is consumed all the same and sets value to 0; at the end of the
    // stream value keeps what it had.
    bool nextInt(int& value)
    {
        QString t;
        bool ok = false;
        if (next(t))
            value = t.toInt(&ok);
        return ok;
    }
    bool nextFloat(float& value)
    {
        QString t;
        bool ok = false;
        if (next(t))
            value = t.toFloat(&ok);
        return ok;
    }
    // A quoted name: from the opening quote to the next one.
    bool nextQuoted()
    {
        // Read by character, as a name may hold blanks: next() would split "Left hand" in two. On
        // success the stream stands just behind the closing quote.
        QChar c;
        do {
            if (m_stream.atEnd())
                return false;
            m_stream >> c;
        } while (c.isSpace());
        if (c != QLatin1Char('"'))
            return false;
        while (!m_stream.atEnd()) {
            m_stream >> c;
            if (c == QLatin1Char('"'))
                return true;
        }
        return false;
    }

private:
    QTextStream& m_stream;
};

}  // namespace

bool readRTCFirstTimeCourse(const QString& path, int expected, std::vector<float>& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file, kAnyFileSize, QIODevice::Text)) {
        why = QStringLiteral("ERROR: Can not open file !");
        return false;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Latin1);
    TokenReader in(stream);
    QString token;
    in.next(token);
    int version = 0;
    QString type;
    int count = 0;
    if (token == QLatin1String("FileVersion:")) {
        // What goes into token here is a label, passed over without comparing its text.
        if (!in.nextInt(version) || !in.next(token) || !in.next(type) || !in.next(token) || !in.nextInt(count)) {
            why = QStringLiteral("ERROR: Can not read file - Unknown file format!");
            return false;
        }
    } else if (token == QLatin1String("NrOfRTCs:")) {
        version = 1;
        if (!in.nextInt(count)) {
            why = QStringLiteral("ERROR: Can not read file - Unknown file format!");
            return false;
        }
    } else {
        why = QStringLiteral("ERROR: Can not read file - Unknown file format!");
        return false;
    }
    int points = 0;
    if (!in.next(token) || !in.nextInt(points) || count < 1) {
        why = QStringLiteral("ERROR: Can not read file - Unknown file format!");
        return false;
    }
    if (points != expected) {
        why = QStringLiteral("ERROR: Different number of time course values expected!");
        return false;
    }
    std::vector<float> values(static_cast<size_t>(expected), 0.0f);
    const QString shortFile = QStringLiteral("ERROR: The RTC file ends before its last value.");
    if (version == 1) {
        QString skip;
        int unused = 0;
        // Two tokens and six pairs of label and integer stand before the values; courses after the
        // first are not read.
        bool ok = in.next(skip) && in.next(skip);
        for (int k = 0; ok && k < 6; ++k)   // slice or cluster, count and four coordinates
            ok = in.next(skip) && in.nextInt(unused);
        for (int t = 0; ok && t < expected; ++t)
            ok = in.nextFloat(values[t]);
        if (!ok) {
            why = shortFile;
            return false;
        }
    } else if (type == QLatin1String("DesignMatrix")) {
        for (int k = 0; k < count; ++k)
            if (!in.nextQuoted()) {
                why = shortFile;
                return false;
            }
        // One row per time point: with 3 predictors, the values at 0, 3, 6 ... are kept. The
        // others must still parse as numbers, since reading them is what brings the stream to the
        // next row.
        for (int t = 0; t < expected; ++t)
            for (int k = 0; k < count; ++k) {
                float v = 0.0f;
                if (!in.nextFloat(v)) {
                    why = shortFile;
                    return false;
                }
                if (k == 0)
                    values[t] = v;
            }
    } else if (type == QLatin1String("CorrelationReference")) {
        bool ok = in.nextQuoted();
        for (int t = 0; ok && t < expected; ++t)
            ok = in.nextFloat(values[t]);
        if (!ok) {
            why = shortFile;
            return false;
        }
    } else {
        why = QStringLiteral("ERROR: Can not read file - Unknown file format!");
        return false;
    }
    out.swap(values);
    return true;
}

bool readFileRTC(const QString& path, int mode, std::vector<float>& values, int n)
{
    if (mode != 3)
        return true;
    QString why;
    if (!readRTCFirstTimeCourse(path, n, values, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}
