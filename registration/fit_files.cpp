/*
 * Converts a fit record to and from its text form, inverts it and reports it in message boxes. One
 * table built by fitFields drives both the writer and the parser, so key order, field addresses
 * and the degree conversion agree in the two directions. fExportFit and importFit wrap fitFileText
 * and parseFitFile with the file access and the warnings. Numbers go through to_chars and
 * from_chars, which ignore the user's locale.
 */
#include "registration/fit_files.h"

#include "foundation/feedback.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"
#include "registration/cost.h"
#include "registration/records.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Used for both angle conversions, radians in the record and degrees in the text.
constexpr double kPi = 3.141592653589793;

// "%+W.PE" in the C locale.
std::string scientific(double v, int precision, int width)
{
    // Room enough for the precisions used here, 17 and 9: the longest finite result at 17 digits
    // is 25 characters.
    char buf[64];
    std::string s;
    // Handled apart to get upper-case names with a sign, such as +NAN or -INF.
    if (std::isnan(v) || std::isinf(v)) {
        s = std::isnan(v) ? "NAN" : "INF";
        s.insert(s.begin(), std::signbit(v) ? '-' : '+');
    } else {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
        s.assign(buf, r.ptr);
        for (char& c : s)
            if (c == 'e')
                c = 'E';
        // to_chars writes a minus sign but no plus, so the plus is added by hand.
        if (s[0] != '-')
            s.insert(s.begin(), '+');
    }
    // The width counts the sign, and longer text is not cut. At precision 17, 1.5 takes 24
    // characters and gets one blank in front; a three-digit exponent fills all 25.
    if (int(s.size()) < width)
        s.insert(0, size_t(width - int(s.size())), ' ');
    return s;
}

// Ties a key to the place of its value inside a fitRec. The pointer is valid only as long as that
// record lives.
struct Field {
    const char* key;
    double* value;
    bool angle;
};

// The caller provides room for 20 entries. The two lists run in parallel, and their order is also
// the line order of the file, so a change here changes the format.
void fitFields(fitRec& f, Field* out)
{
    static const char* const keys[20] = {"$Ox1", "$Ox2", "$Ox3", "$dx1", "$dx2", "$dx3", "$a11",
                                         "$a12", "$a13", "$a21", "$a22", "$a23", "$a31", "$a32",
                                         "$a33", "$gam", "$phi", "$tht", "$psi", "$lbd"};
    double* values[20] = {&f.origin[0], &f.origin[1], &f.origin[2], &f.dx[0],  &f.dx[1],  &f.dx[2],  &f.a[0][0],
                          &f.a[0][1],   &f.a[0][2],   &f.a[1][0],   &f.a[1][1], &f.a[1][2], &f.a[2][0], &f.a[2][1],
                          &f.a[2][2],   &f.gam,       &f.phi,       &f.tht,    &f.psi,    &f.lbd};
    // Entries 16, 17 and 18 are phi, tht and psi, the values that need converting to degrees.
    for (int k = 0; k < 20; ++k)
        out[k] = {keys[k], values[k], k >= 16 && k <= 18};
}

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A reading position over bytes that need no terminating zero, as each read is checked against
// end.
struct Cursor {
    const char* p;
    const char* end;
    void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }
    // Matches the text exactly, without skipping blanks first. The position moves only on a full
    // match.
    bool literal(const char* text)
    {
        const char* q = p;
        for (; *text; ++text, ++q)
            if (q >= end || *q != *text)
                return false;
        p = q;
        return true;
    }
    bool integer(long& v)
    {
        skipBlanks();
        const char* q = p;
        // from_chars rejects a leading plus sign, so it is stepped over here and in real(), where
        // the writer's own output depends on it.
        if (q < end && *q == '+')
            ++q;
        const auto r = std::from_chars(q, end, v);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
        return true;
    }
    bool real(double& v)
    {
        skipBlanks();
        const char* q = p;
        if (q < end && *q == '+')
            ++q;
        const auto r = std::from_chars(q, end, v, std::chars_format::general);
        // A number out of double's range still counts as read: the cursor passes it and v keeps
        // the value the caller gave it.
        if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)
            return false;
        p = r.ptr;
        return true;
    }
};

} // namespace

QByteArray fitFileText(const fitRec& fit)
{
    // fitFields needs a record it may point into for writing, so a copy stands in for the const
    // one.
    fitRec f = fit;
    Field fields[20];
    fitFields(f, fields);
    std::string text;
    for (const Field& fd : fields) {
        const double v = fd.angle ? *fd.value * 180.0 / kPi : *fd.value;
        text += fd.key;
        text += " = ";
        text += scientific(v, 17, 25);
        text += '\n';
    }
    return QByteArray::fromStdString(text);
}

// Expects the 20 keys in table order, the first one at the very start of the bytes. Text after the
// last value is not looked at. Values are stored as they are read, so after a failure the fit may
// hold a mix of new and old fields.
int parseFitFile(const QByteArray& bytes, fitRec* fit, QString& why)
{
    Field fields[20];
    fitFields(*fit, fields);
    Cursor c{bytes.constData(), bytes.constData() + bytes.size()};
    // Indices expected after the stems; for $a they are row and column counted from 1, so 13
    // belongs to a[0][2].
    static const int indices[15] = {1, 2, 3, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33};
    for (int k = 0; k < 20; ++k) {
        const QString key = QString::fromLatin1(fields[k].key);
        double v = 0.0;
        // The first 15 keys are read as stem plus number, which separates an unreadable line from
        // a wrong index. Finding "$a12 = 0" where $a11 is due reads two items, then fails on 12
        // against 11.
        if (k < 15) {
            const char* stem = k < 3 ? "$Ox" : (k < 6 ? "$dx" : "$a");
            long index = 0;
            int items = 0;
            if (c.literal(stem) && c.integer(index)) {
                items = 1;
                c.skipBlanks();
                if (c.literal("=") && c.real(v))
                    items = 2;
            }
            if (items < 2) {
                why = QStringLiteral("ERROR - Unable to access %1 variable").arg(key);
                return 1;
            }
            if (index != indices[k]) {
                why = QStringLiteral("ERROR - Unable to recover %1 variable").arg(key);
                return 1;
            }
        } else {
            bool ok = c.literal(fields[k].key);
            if (ok) {
                c.skipBlanks();
                ok = c.literal("=") && c.real(v);
            }
            if (!ok) {
                why = QStringLiteral("ERROR - Unable to recover %1 variable").arg(key);
                return 1;
            }
        }
        c.skipBlanks();
        *fields[k].value = fields[k].angle ? v * kPi / 180.0 : v;
    }
    return 0;
}

int fExportFit(const fitRec* fit, const char* fileName)
{
    QString why;
    const QString name = QString::fromLocal8Bit(fileName);
    if (!saveBytesSafely(name, fitFileText(*fit), why)) {
        showWarningMessageBox(withOpenReason(QStringLiteral("ERROR - Unable to open fit file"), name, why));
        return 1;
    }
    return 0;
}

// Returns 1 after a warning if the file can't be opened or parsed. After a parse failure the fit
// may be partly overwritten, so load into a spare record if the old one matters.
int importFit(fitRec* fit, const char* fileName)
{
    QFile file(QString::fromLocal8Bit(fileName));
    if (!openRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open fit file"));
        return 1;
    }
    // A fit file is 20 short lines; anything beyond a few kilobytes is not read.
    const QByteArray bytes = file.read(1 << 16);
    file.close();
    QString why;
    if (parseFitFile(bytes, fit, why) != 0) {
        showWarningMessageBox(why);
        return 1;
    }
    return 0;
}

// Gauss-Jordan elimination with full pivoting: the row operations that turn a into the identity
// turn b, which starts as the identity, into the inverse. On a singular matrix *inverse is left
// untouched.
int invertFit(const fitRec* fit, fitRec* inverse)
{
    double a[3][3], b[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = fit->a[r][c];
    int ipiv[3] = {0, 0, 0}, indxr[3], indxc[3];
    bool singular = false;
    for (int i = 0; i < 3 && !singular; ++i) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 0; j < 3; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 0; k < 3; ++k) {
                // Searches the rows and columns not yet used for the largest entry. The >= lets an
                // all-zero remainder still choose a pivot, which the zero test below then rejects.
                if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    irow = j;
                    icol = k;
                }
            }
        }
        // If no entry passes the comparison, as with NaN, icol stays 0; meeting a column for the
        // second time marks the matrix as singular.
        if (++ipiv[icol] > 1) {
            singular = true;
            break;
        }
        // Moves the pivot onto the diagonal. Both matrices must get the same swap.
        if (irow != icol)
            for (int l = 0; l < 3; ++l) {
                std::swap(a[irow][l], a[icol][l]);
                std::swap(b[irow][l], b[icol][l]);
            }
        indxr[i] = irow;
        indxc[i] = icol;
        const double pivot = a[icol][icol];
        // Squaring also rejects tiny pivots: 1e-200 squared underflows to 0.
        if (pivot * pivot == 0.0) {
            singular = true;
            break;
        }
        const double pivinv = 1.0 / pivot;
        for (int l = 0; l < 3; ++l) {
            a[icol][l] *= pivinv;
            b[icol][l] *= pivinv;
        }
        for (int ll = 0; ll < 3; ++ll) {
            if (ll == icol)
                continue;
            // Saved first, because the loop overwrites a[ll][icol] on its way.
            const double dum = a[ll][icol];
            for (int l = 0; l < 3; ++l) {
                a[ll][l] -= a[icol][l] * dum;
                b[ll][l] -= b[icol][l] * dum;
            }
        }
    }
    (void)indxr;
    (void)indxc;
    if (singular) {
        showWarningMessageBox(QStringLiteral("ERROR - Singular matrix in Gauss inversion"));
        showWarningMessageBox(QStringLiteral("ERROR - Non reversible transformation"));
        return 1;
    }
    // Working in a copy keeps the origin and lets inverse point to the same record as fit, as fit
    // is still read below.
    fitRec out = *fit;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.a[r][c] = b[r][c];
    for (int r = 0; r < 3; ++r) {
        double d = 0.0;
        // With a matrix of twice the identity and dx = (4, 0, 0), b is half the identity and the
        // new dx[0] is -2.
        for (int j = 0; j < 3; ++j)
            d -= b[r][j] * fit->dx[j];
        out.dx[r] = d;
    }
    out.gam = -fit->gam;
    out.lbd = -fit->lbd;
    // The inverse is carried by the matrix alone, so the angles no longer describe it.
    out.phi = out.tht = out.psi = 0.0;
    *inverse = out;
    return 0;
}

namespace {

// Joins the items as " key=value, key=value" with nine decimals, then appends the tail.
QString reportLine(std::initializer_list<std::pair<const char*, double>> items, const char* tail = "")
{
    QString s;
    bool first = true;
    for (const auto& [key, value] : items) {
        s += first ? QStringLiteral(" ") : QStringLiteral(", ");
        first = false;
        s += QString::fromLatin1(key) + QLatin1Char('=') + QString::fromStdString(scientific(value, 9, 17));
    }
    return s + QString::fromLatin1(tail);
}

} // namespace

int exportFit(const fitRec* f)
{
    const double deg = 180.0 / kPi;
    showInfoMessageBox(reportLine({{"$dx1", f->dx[0]}, {"$dx2", f->dx[1]}, {"$dx3", f->dx[2]}}));
    showInfoMessageBox(reportLine({{"$a11", f->a[0][0]}, {"$a12", f->a[0][1]}, {"$a13", f->a[0][2]}}));
    showInfoMessageBox(reportLine({{"$a21", f->a[1][0]}, {"$a22", f->a[1][1]}, {"$a23", f->a[1][2]}}));
    showInfoMessageBox(reportLine({{"$a31", f->a[2][0]}, {"$a32", f->a[2][1]}, {"$a33", f->a[2][2]}}));
    showInfoMessageBox(reportLine({{"$phi", f->phi * deg}, {"$tht", f->tht * deg}, {"$psi", f->psi * deg}}));
    showInfoMessageBox(reportLine({{"$lbd", f->lbd}, {"$gam", f->gam}}));
    return 0;
}

int exportSummary(const fitRec* f, double err, double snr)
{
    const auto& a = f->a;
    // The cube root of the volume factor, taken through the logarithm: a matrix of twice the
    // identity has determinant 8 and gives 2. A zero determinant passes through minus infinity and
    // gives 0.
    const double det = std::exp(std::log(absDeterminant(a)) / 3.0);
    // Inner product of columns i and j. The sum of squares below is 0 when the columns are
    // mutually orthogonal.
    auto dot = [&](int i, int j) { return a[0][i] * a[0][j] + a[1][i] * a[1][j] + a[2][i] * a[2][j]; };
    const double skw = dot(0, 2) * dot(0, 2) + dot(0, 1) * dot(0, 1) + dot(1, 2) * dot(1, 2);
    // Largest angle between an axis and its image, column k of the matrix. A quarter turn about z
    // gives 90 for x and y and 0 for z, so 90. fmax passes over a NaN, such as the one a zero
    // column makes.
    double rot = 0.0;
    for (int k = 0; k < 3; ++k)
        rot = std::fmax(rot, std::acos(a[k][k] / std::sqrt(dot(k, k))));
    rot = rot * 180.0 / kPi;
    showInfoMessageBox(reportLine({{"$det", det}, {"$skw", skw}, {"$rot", rot}}));
    showInfoMessageBox(reportLine({{"$err", err}, {"$snr", snr}}, " dB"));
    return 0;
}
