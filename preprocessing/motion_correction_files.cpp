/*
 * Formats the motion correction log and the six-predictor design text, returning Latin-1 bytes
 * without keeping state or writing files. Volumes and iterations come in counted from 0 and are
 * printed from 1, while a negative volume selects the label for the separate first volume.
 * Parameters keep the order of MotionParameters throughout, translations before rotations, so
 * columns and labels depend on that order.
 */
#include "preprocessing/motion_correction_files.h"

#include <QString>

namespace {

QByteArray latin(const QString& s)
{
    return s.toLatin1();
}

} // namespace

QByteArray motionLogHeader(const MotionLogOptions& o)
{
    QByteArray text;
    // sinc takes precedence: with both flags set the combined method is not mentioned.
    if (o.sinc)
        text += "InterpolationMethod: WindowedSincFunction\n";
    else if (o.trilinearSinc)
        text += "InterpolationMethod: TrilinearDuringDetection_WindowedSincFunctionForCorrection\n";
    else
        text += "InterpolationMethod: Trilinear\n";
    if (o.stepX == 1 && o.stepY == 1 && o.stepZ == 1)
        text += "FullDataSet: Yes\n";
    else
        text += latin(QString::asprintf("FullDataSet: No   (sampling: %i %i %i)\n", o.stepX, o.stepY, o.stepZ));
    text += latin(QString::asprintf("MaxNrOfLevMarqIterations: %i\n\n", o.maxIterations));
    return text;
}

// Volume 0 is printed as "   1", padded to four characters so that the lines align. The
// first-volume line has no number and starts with an empty line to set it apart.
QByteArray motionLogResultLine(int volume, int steps, const MotionParameters& p)
{
    const char* tail = "   n_its: %4i   dx: %6.4f mm  dy: %6.4f mm  dz: %6.4f mm    rx: %6.4f degs   ry: %6.4f degs  "
                       "rz: %6.4f degs\n";
    const QString values = QString::asprintf(tail, steps, double(p[0]), double(p[1]), double(p[2]), double(p[3]),
                                             double(p[4]), double(p[5]));
    if (volume < 0)
        return latin(QStringLiteral("\n-> volume: T1FirstVol") + values);
    return latin(QString::asprintf("-> volume: %4i", volume + 1) + values);
}

QByteArray motionVerboseStepBlock(int volume, const MotionFitStep& s)
{
    QString text;
    if (volume < 0)
        text = QString::asprintf("volume: FMRT1FirstVol iteration: %i   Error: %f   Lambda: %e\n", s.iteration + 1,
                                 s.error, s.lambda);
    else
        text = QString::asprintf("volume: %i iteration: %i   Error: %f   Lambda: %e\n", volume + 1, s.iteration + 1,
                                 s.error, s.lambda);
    // Entry k labels element k of both the mean gradients and the parameters, so reordering
    // MotionParameters means reordering these lines too.
    static const char* const kLines[6] = {"GradientX: %f   TranslX: %f\n", "GradientY: %f   TranslY: %f\n",
                                          "GradientZ: %f   TranslZ: %f\n", "GradRotX: %f   RotX: %f\n",
                                          "GradRotY: %f   RotY: %f\n",     "GradRotZ: %f   RotZ: %f\n"};
    for (int k = 0; k < 6; ++k)
        text += QString::asprintf(kLines[k], double(s.meanGradients[size_t(k)]), double(s.parameters[size_t(k)]));
    text += QLatin1Char('\n');
    return latin(text);
}

QByteArray motionSdmText(const std::array<std::vector<float>, 6>& parameters)
{
    // The first column sets the number of rows. Shorter columns are filled up with 0 and longer
    // ones cut: lengths 3 and 2 give three rows, the last with a 0 in the second column.
    const size_t n = parameters[0].size();
    QByteArray text;
    text += "FileVersion:             1\n";
    text += "\n";
    text += "NrOfPredictors:          6\n";
    text += "NrOfDataPoints:          " + QByteArray::number(qulonglong(n)) + "\n";
    text += "IncludesConstant:        0\n";
    text += "FirstConfoundPredictor:  1\n";
    text += "\n";
    text += "255 50 50   50 255 50   50 50 255   255 255 0   255 0 255   0 255 255\n";
    text += "\"Translation CX-X [mm]\" \"Translation CX-Y [mm]\" \"Translation CX-Z [mm]\" \"Rotation CX-X [deg]\" "
            "\"Rotation CX-Y [deg]\" \"Rotation CX-Z [deg]\"\n";
    for (size_t v = 0; v < n; ++v) {
        QString line;
        for (const std::vector<float>& column : parameters) {
            const float value = v < column.size() ? column[v] : 0.0f;
            // Right-aligned in 12 characters; a value that fills the field
            // gets a blank before it, so no two values run together.
            const QString number = QString::number(double(value), 'g', 6);
            // "-1.23457e-05" is exactly 12 characters long and would touch its left neighbour;
            // with the blank it takes 13, so that row is one character wider.
            if (number.size() >= 12)
                line += QLatin1Char(' ');
            line += number.rightJustified(12);
        }
        text += latin(line) + "\n";
    }
    return text;
}
