/*
 * Writes a transformation as TRF text and turns such text back into values for the transformation
 * state. Reading goes in steps: a token parser fills a local record, the record is tested for
 * values that stay finite, and it reaches the caller only after that; applying it to the state is
 * a separate call. The parser goes by position and compares few keywords, so the writer and the
 * parser must keep the same order of fields. Parameters change axis order at the file boundary, in
 * opposite directions for writing and reading.
 */
#include "spatial/trf_file.h"

#include "foundation/regular_file.h"

#include "foundation/keyword_text.h"
#include "foundation/safe_write.h"
#include "spatial/transformation_model.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

QString keyword(const char* text)
{
    // The padding is also the separator. "TransformationType:" has 19 characters and so keeps one
    // space before its value, while a key of 20 or more would run into it, as leftJustified adds
    // no gap then.
    return QString::fromLatin1(text).leftJustified(20, QLatin1Char(' '));
}

// The text stream's default real form: up to 6 significant digits.
QString number(float v)
{
    // Saving in parameter form rounds: 123.45678 is written as 123.457. The check in
    // matrixIsUsable rounds through this same function, so that it tests what a saved file would
    // really hold.
    return QString::number(double(v), 'g', 6);
}

// Writes fixed decimals, not significant digits, so an element as small as 1e-18 comes out as
// zero. isUsableTransformation repeats this format string and must change together with it. A
// value wider than 20 characters widens its column, and the joining space still separates it from
// the next one.
void appendMatrixRows(QString& s, const C3dMatrix& m)
{
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << QString::asprintf("%20.16f", double(m(r, c)));
        s += row.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    s += QLatin1Char('\n');
}

// Reads one token after the other. The reading methods return false at the first problem, so
// callers can chain them with && and fetch the reason from why() afterwards.
class TrfParser
{
public:
    explicit TrfParser(const QString& text) : m_in(text) {}

    bool token(QString& t, const char* what)
    {
        if (m_in.word(t))
            return true;
        return fail(QStringLiteral("the file ends before %1").arg(QLatin1String(what)));
    }
    bool skipKeyword(const char* what)
    {
        QString t;
        return token(t, what);
    }
    // The value is stored before it is checked, so after a failure v is not the caller's old
    // value. The isfinite test is needed because toFloat accepts words such as "nan" and "inf" as
    // numbers.
    bool real(float& v, const char* what)
    {
        QString t;
        if (!token(t, what))
            return false;
        bool ok = false;
        v = t.toFloat(&ok);
        if (!ok || !std::isfinite(v))
            return fail(QStringLiteral("\"%1\" is not a number (%2)").arg(t, QLatin1String(what)));
        return true;
    }
    bool integer(int& v, const char* what)
    {
        QString t;
        if (!token(t, what))
            return false;
        bool ok = false;
        v = t.toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not an integer (%2)").arg(t, QLatin1String(what)));
        return true;
    }
    // The keyword in the file is consumed but not compared with what, which serves the error
    // message alone. The position in the file decides which field a value goes to.
    bool keywordAndReal(float& v, const char* what) { return skipKeyword(what) && real(v, what); }
    bool keywordAndInt(int& v, const char* what) { return skipKeyword(what) && integer(v, what); }
    // Fills the elements in the storage order of m.m, whereas appendMatrixRows writes m(r, c) row
    // by row. Reading back a written matrix relies on these two orders being the same.
    bool matrix(C3dMatrix& m, const char* what)
    {
        for (float& v : m.m)
            if (!real(v, what))
                return false;
        return true;
    }
    bool quotedName(QString& name, const char* what)
    {
        if (!skipKeyword(what))
            return false;
        if (!m_in.quoted(name))
            return fail(QStringLiteral("no quoted name after %1").arg(QLatin1String(what)));
        return true;
    }
    // Keeps the first reason, which is the closest to the cause, and returns false so that a
    // caller can report and leave in one statement.
    bool fail(const QString& text)
    {
        if (m_why.isEmpty())
            m_why = text;
        return false;
    }
    const QString& why() const { return m_why; }

private:
    KeywordText m_in;
    QString m_why;
};

// Everything after the x translation (parameter files) or the data format (matrix files).
bool parseBody(TrfParser& p, float firstValue, TrfFileRecord& out)
{
    // Slots 0 to 2 are the translation, 3 to 5 the rotation and 6 to 8 the scale. A matrix file
    // leaves the array as it is here, so its record ends with neutral parameters that
    // applyTrfFileRecord does not use.
    float file[9] = {firstValue, 0, 0, 0, 0, 0, 256, 256, 256};   // x, y, z translation, rotation, scale in TRF names
    if (out.matrixFormat) {
        if (!p.matrix(out.matrix, "the matrix"))
            return false;
    } else {
        static const char* const names[9] = {"xTranslation", "yTranslation", "zTranslation", "xRotation", "yRotation",
                                             "zRotation",    "xScale",       "yScale",       "zScale"};
        // Starts at 1 because parseTrfText has already read the x translation into firstValue.
        for (int i = 1; i < 9; ++i) {
            if (i == 6) {
                // The first scale keyword carries information, so it is read as a token instead of
                // being skipped. Exactly "xScale:" means plain scales; other text, such as
                // "xScaleAsFoV:", sets scaleAsFoV. The y and z scale keywords are skipped like the
                // rest.
                QString key;
                if (!p.token(key, names[i]))
                    return false;
                out.scaleAsFoV = key != QLatin1String("xScale:");
                if (!p.real(file[i], names[i]))
                    return false;
            } else if (!p.keywordAndReal(file[i], names[i])) {
                return false;
            }
        }
        QString order;
        if (!p.skipKeyword("OrderOfRotations") || !p.token(order, "OrderOfRotations"))
            return false;
        // An empty result stands for an order the conversion does not know. Loading refuses it,
        // while trfFileText replaces an unknown order when saving.
        out.orderOfRotations = rotationOrderSystemToVolume(order);
        if (out.orderOfRotations.isEmpty())
            return p.fail(QStringLiteral("unknown order of rotations \"%1\"").arg(order));
    }
    if (!p.keywordAndInt(out.transformationType, "TransformationType") ||
        !p.keywordAndInt(out.coordinateSystem, "CoordinateSystem"))
        return false;
    // Files of type 2 have no FMR-VMR rows, and trfFileText leaves them out by the same test. If
    // the two tests differed, the next tokens would be read into the wrong fields.
    out.hasFmrVmrFields = out.transformationType != 2;
    if (out.hasFmrVmrFields) {
        if (!p.keywordAndInt(out.nSlicesFMRVMR, "NSlicesFMRVMR") ||
            !p.keywordAndReal(out.slThickFMRVMR, "SlThickFMRVMR") ||
            !p.keywordAndReal(out.slGapFMRVMR, "SlGapFMRVMR") ||
            !p.keywordAndInt(out.createFMR3DMethod, "CreateFMR3DMethod"))
            return false;
        out.hasAlignmentStep = out.version >= 4;
        if (out.hasAlignmentStep && !p.keywordAndInt(out.alignmentStep, "AlignmentStep"))
            return false;
        // The number is used as a flag: with a count of 1 or 3 alike one matrix is read, and with
        // 0 or less none.
        if (out.version >= 5) {
            int count = 0;
            if (!p.keywordAndInt(count, "ExtraVMRTransf"))
                return false;
            out.hasExtraVMRTransf = count > 0;
            if (out.hasExtraVMRTransf && !p.matrix(out.extraVMRTransf, "ExtraVMRTransf"))
                return false;
        }
    }
    // A version 3 file ends before the names, so asking for them there would fail at the end of
    // the text.
    out.hasFileNames = out.version >= 4;
    if (out.hasFileNames &&
        (!p.quotedName(out.trfSourceFile, "SourceFile") || !p.quotedName(out.trfTargetFile, "TargetFile")))
        return false;
    // File order x, y, z is volume Z, X, Y.
    const int fromFile[3] = {1, 2, 0};
    // With the file values x = 5, y = 6, z = 7 the translation becomes {6, 7, 5}: index 0 takes
    // slot 1, index 1 takes slot 2 and index 2 takes slot 0. Rotation and scale use the same
    // mapping, three and six slots further on.
    for (int a = 0; a < 3; ++a) {
        out.translation[a] = file[fromFile[a]];
        out.rotation[a] = file[3 + fromFile[a]];
        out.scale[a] = file[6 + fromFile[a]];
    }
    return true;
}

// M1 (the file's) or M2 (the old parameters') by the new transformation type.
C3dMatrix readerMatrix(const float t[3], const float r[3], const float f[3], int transformationType)
{
    C3dMatrix m;
    // The two branches use opposite signs and reciprocal scales: a scale value of 128 gives the
    // factor 2 for type 1 and 0.5 for the other types. Type 1 also applies its rotations one axis
    // at a time, Z, then Y, then X, and that order of calls is part of the result.
    if (transformationType == 1) {
        m.Translate(t[0], t[1], t[2]);
        m.Rotate(0.0f, 0.0f, r[2]);
        m.Rotate(0.0f, r[1], 0.0f);
        m.Rotate(r[0], 0.0f, 0.0f);
        m.Scale(256.0f / f[0], 256.0f / f[1], 256.0f / f[2]);
    } else {
        m.Translate(-t[0], -t[1], -t[2]);
        m.Rotate(negatedAngle(r[0]), negatedAngle(r[1]), negatedAngle(r[2]));
        m.Scale(f[0] / 256.0f, f[1] / 256.0f, f[2] / 256.0f);
    }
    return m;
}

// What a file turns into must be finite, or it could be loaded and saved but
// not read again: the parameters of a matrix file (a zero column, or values
// past float range once squared, give infinite scales) and the matrix of a
// parameter file (a zero scale divides by zero).

// A matrix whose parameters are finite, also as the parameter form writes them.
bool matrixIsUsable(const C3dMatrix& matrix, int transformationType)
{
    // Decomposes with the same flag and "ZYX" order as applyTrfFileRecord, so the parameters
    // tested are those a load would compute from this matrix.
    TrfTransformation t;
    setParametersFromMatrix(t, matrix, transformationType != 1, QStringLiteral("ZYX"));
    const float values[] = {t.translationX, t.translationY, t.translationZ, t.rotationX, t.rotationY,
                            t.rotationZ,    t.scaleX,       t.scaleY,       t.scaleZ};
    if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
        return false;
    // TRF x, y, z are volume Z, X, Y.
    const auto written = [](float v) { return number(v).toFloat(); };
    const float tr[3] = {written(t.translationZ), written(t.translationX), written(t.translationY)};
    const float rot[3] = {written(t.rotationZ), written(t.rotationX), written(t.rotationY)};
    const float sc[3] = {written(t.scaleZ), written(t.scaleX), written(t.scaleY)};
    const C3dMatrix m = readerMatrix(tr, rot, sc, transformationType);
    return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); });
}

// What is read must be usable in both written forms, or a saved copy could
// not be read again.
bool isUsableTransformation(const TrfFileRecord& rec)
{
    // A matrix file is tested by its decomposition alone. A parameter file has to give a finite
    // matrix first and then pass the same decomposition test.
    if (rec.matrixFormat)
        return matrixIsUsable(rec.matrix, rec.transformationType);
    const C3dMatrix m = readerMatrix(rec.translation, rec.rotation, rec.scale, rec.transformationType);
    // With type 1 a scale of 0 gives 256 / 0 and is refused here. With the other types it gives a
    // factor of 0, which is finite, and the matter is left to matrixIsUsable below.
    if (!std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); }))
        return false;
    // The matrix form keeps sixteen decimals.
    C3dMatrix written = m;
    // Tests the values as they would be read back: small elements may have become 0, which can
    // empty a column that was still usable before.
    for (float& v : written.m)
        v = QString::asprintf("%20.16f", double(v)).toFloat();
    return matrixIsUsable(written, rec.transformationType);
}

}  // namespace

// Puts the fields down in the order in which parseTrfText and parseBody take them up. As the
// version written is 5, the alignment step, the extra matrix count and both file names have to be
// present where that version expects them.
QString trfFileText(const TrfTransformation& t, bool matrixFormat)
{
    QString s = QStringLiteral("\n");
    s += keyword("FileVersion:") + QStringLiteral("5\n\n");
    s += keyword("DataFormat:") + (matrixFormat ? QStringLiteral("Matrix") : QStringLiteral("TRSValues")) +
         QStringLiteral("\n\n");
    if (matrixFormat) {
        appendMatrixRows(s, t.trfMatrix);
    } else {
        // TRF x, y, z are volume Z, X, Y.
        const float values[3][3] = {{t.translationZ, t.translationX, t.translationY},
                                    {t.rotationZ, t.rotationX, t.rotationY},
                                    {t.scaleZ, t.scaleX, t.scaleY}};
        const char* const keys[3][3] = {{"xTranslation:", "yTranslation:", "zTranslation:"},
                                        {"xRotation:", "yRotation:", "zRotation:"},
                                        {t.scaleAsFoV ? "xScaleAsFoV:" : "xScale:",
                                         t.scaleAsFoV ? "yScaleAsFoV:" : "yScale:",
                                         t.scaleAsFoV ? "zScaleAsFoV:" : "zScale:"}};
        for (int g = 0; g < 3; ++g) {
            for (int a = 0; a < 3; ++a)
                s += keyword(keys[g][a]) + number(values[g][a]) + QLatin1Char('\n');
            s += QLatin1Char('\n');
        }
        // An order the resamplers do not know is the "ZYX" they use in its place.
        s += keyword("OrderOfRotations:") +
             rotationOrderVolumeToSystem(effectiveRotationOrder(t.orderOfRotations)) + QStringLiteral("\n\n");
    }
    s += keyword("TransformationType:") + QString::number(t.transformationType) + QLatin1Char('\n');
    s += keyword("CoordinateSystem:") + QString::number(t.coordinateSystem) + QStringLiteral("\n\n");
    if (t.transformationType != 2) {
        s += keyword("NSlicesFMRVMR:") + QString::number(t.nSlicesFMRVMR) + QLatin1Char('\n');
        s += keyword("SlThickFMRVMR:") + number(t.slThickFMRVMR) + QLatin1Char('\n');
        s += keyword("SlGapFMRVMR:") + number(t.slGapFMRVMR) + QLatin1Char('\n');
        s += keyword("CreateFMR3DMethod:") + QString::number(t.createFMR3DMethod) + QLatin1Char('\n');
        s += keyword("AlignmentStep:") + QString::number(t.alignmentStep) + QStringLiteral("\n\n");
        // An identity matrix is stored as the count 0 without rows, which parseBody takes as no
        // matrix.
        if (t.extraVMRTransf.isIdentity()) {
            s += keyword("ExtraVMRTransf:") + QStringLiteral("0\n\n");
        } else {
            s += keyword("ExtraVMRTransf:") + QStringLiteral("1\n\n");
            appendMatrixRows(s, t.extraVMRTransf);
        }
    }
    // Both names are written even when they are empty, because parseBody requires two quoted
    // strings from version 4 on.
    s += keyword("SourceFile:") + QLatin1Char('"') + t.trfSourceFile + QStringLiteral("\"\n");
    s += keyword("TargetFile:") + QLatin1Char('"') + t.trfTargetFile + QStringLiteral("\"\n");
    return s;
}

// The text is stored as UTF-8, the encoding readTrfFile decodes, so file names with other than
// Latin letters survive.
bool writeTrfFile(const QString& path, const TrfTransformation& t, bool matrixFormat, QString& why)
{
    return saveBytesSafely(path, trfFileText(t, matrixFormat).toUtf8(), why);
}

// Works on a local record and assigns out as the last step, so a refused text leaves the caller's
// record untouched.
bool parseTrfText(const QString& text, TrfFileRecord& out, QString& why, bool* oldVersion)
{
    if (oldVersion)
        *oldVersion = false;
    TrfFileRecord rec;
    TrfParser p(text);
    QString first;
    // A text that does not begin with "FileVersion:" keeps this 1 and is therefore refused as an
    // old version, not as a malformed file.
    int version = 1;
    if (p.token(first, "the version") && first.toUpper() == QLatin1String("FILEVERSION:")) {
        if (!p.integer(version, "FileVersion")) {
            why = p.why();
            return false;
        }
    }
    if (version < 3) {
        if (oldVersion)
            *oldVersion = true;
        why = kOldTrfVersionText;
        return false;
    }
    rec.version = version;
    bool ok = true;
    // Version 3 has no DataFormat row and is read as a parameter file. From version 4 on the word
    // "matrix" in any case selects the matrix form, and other words mean parameters.
    if (version >= 4) {
        QString format;
        ok = p.skipKeyword("DataFormat") && p.token(format, "DataFormat");
        rec.matrixFormat = ok && format.toUpper() == QLatin1String("MATRIX");
    }
    float firstValue = 0.0f;
    // In a parameter file the x translation is taken here and handed on to parseBody; a matrix
    // file passes the unused 0.
    if (ok && !rec.matrixFormat)
        ok = p.keywordAndReal(firstValue, "xTranslation");
    ok = ok && parseBody(p, firstValue, rec);
    if (!ok) {
        why = p.why();
        return false;
    }
    if (!isUsableTransformation(rec)) {
        why = QStringLiteral("the file holds no usable transformation");
        return false;
    }
    out = rec;
    return true;
}

// Sets cannotOpen for a failed open only; a file that is too large or malformed returns false with
// the flag still false, so callers can tell these cases apart.
bool readTrfFile(const QString& path, TrfFileRecord& out, QString& why, bool* oldVersion, bool* cannotOpen)
{
    if (cannotOpen)
        *cannotOpen = false;
    if (oldVersion)
        *oldVersion = false;
    QFile file(path);
    if (!openRegularFile(file)) {
        if (cannotOpen)
            *cannotOpen = true;
        why = QStringLiteral("ERROR: Can not open TRF file \"%1\" !").arg(path);
        return false;
    }
    // A transformation file is a few hundred bytes; anything huge is not one.
    if (file.size() > (1 << 20)) {
        why = QStringLiteral("ERROR: TRF file \"%1\" is too large to be a transformation file.").arg(path);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (!parseTrfText(text, out, why, oldVersion)) {
        // The old-version message stands as it is when the caller asked for oldVersion. Without
        // that pointer it is wrapped with the file name like other reasons.
        if (!oldVersion || !*oldVersion)
            why = QStringLiteral("ERROR: Can not read TRF file \"%1\": %2.")
                      .arg(QFileInfo(path).fileName(), why);
        return false;
    }
    return true;
}

// Changes the state in an order that matters: the old parameters are needed for the combined
// matrix and must be read before the new ones replace them.
void applyTrfFileRecord(TransformationState& state, const TrfFileRecord& rec)
{
    // Reset first because files of type 2 carry no such row; the block below sets it again when
    // the file has one. The other FMR-VMR values keep what the state had.
    state.createFMR3DMethod = 0;
    state.trfMatrixFormatLoaded = rec.matrixFormat;
    if (!rec.matrixFormat) {
        state.scaleAsFoV = rec.scaleAsFoV;
        state.orderOfRotations = rec.orderOfRotations;
    }
    state.transformationType = rec.transformationType;
    state.coordinateSystem = rec.coordinateSystem;
    if (rec.hasFmrVmrFields) {
        state.nSlicesFMRVMR = rec.nSlicesFMRVMR;
        state.slThickFMRVMR = rec.slThickFMRVMR;
        state.slGapFMRVMR = rec.slGapFMRVMR;
        state.createFMR3DMethod = rec.createFMR3DMethod;
        if (rec.hasAlignmentStep)
            state.alignmentStep = rec.alignmentStep;
        if (rec.hasExtraVMRTransf)
            state.extraVMRTransf = rec.extraVMRTransf;
    }
    if (rec.hasFileNames) {
        state.trfSourceFile = rec.trfSourceFile;
        state.trfTargetFile = rec.trfTargetFile;
    }

    // A matrix file has no parameters of its own, so zeros stand in until the decomposition at the
    // end fills them.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* t = rec.matrixFormat ? zero : rec.translation;
    const float* r = rec.matrixFormat ? zero : rec.rotation;
    const float* f = rec.matrixFormat ? zero : rec.scale;
    const int type = rec.transformationType;
    const C3dMatrix m1 = rec.matrixFormat ? rec.matrix : readerMatrix(t, r, f, type);
    // Copies of the old parameters, taken before the assignments below overwrite them, as m2 is
    // built from them.
    const float oldT[3] = {state.translationX, state.translationY, state.translationZ};
    const float oldR[3] = {state.rotationX, state.rotationY, state.rotationZ};
    const float oldF[3] = {state.scaleX, state.scaleY, state.scaleZ};
    const C3dMatrix m2 = readerMatrix(oldT, oldR, oldF, type);
    state.translationX = t[0];
    state.translationY = t[1];
    state.translationZ = t[2];
    state.rotationX = r[0];
    state.rotationY = r[1];
    state.rotationZ = r[2];
    state.scaleX = f[0];
    state.scaleY = f[1];
    state.scaleZ = f[2];
    // With trfMode 2 the order of the product follows the direction of the type. For a parameter
    // file the parameters keep the file's values and only the matrix is combined: a pure
    // translation of 5 loaded over one of 2 leaves translationX at 5 while trfMatrix moves by 7.
    if (state.trfMode == 2)
        state.trfMatrix = type == 1 ? m1 * m2 : m2 * m1;
    else
        state.trfMatrix = m1;
    // Decomposes the final matrix, so after a matrix file the parameters describe the combination
    // too when trfMode is 2.
    if (rec.matrixFormat)
        setParametersFromMatrix(state, state.trfMatrix, type != 1, QStringLiteral("ZYX"));
}
