// The document's bias-field correction of its 16-bit volume (anatomy/bias_field.h).
#include "document/cerebrix_zn_doc.h"

#include "anatomy/bias_field.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"

void CerebrixZnDoc::fitBiasFieldLegPolyWM16(int order, bool multiplicative, bool visualize)
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR))
        return;
    // Widening the first factor makes the whole product 64-bit, so large grids cannot overflow
    // int. Buffers longer than n pass the check, shorter ones are refused.
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (n <= 0 || qint64(VMRData.size()) < n || qint64(V16Data.size()) < n) {
        showWarningMessageBox(QStringLiteral("ERROR: No 16 bit data set available for inhomogeneity correction!"));
        return;
    }
    BiasFieldResult fit;
    QString why;
    if (!fitBiasField16({VMRData.data(), V16Data.data(), ResolutionX, ResolutionY, DimZ},
                        {order, multiplicative, visualize}, fit, why)) {
        showWarningMessageBox(why);
        return;
    }
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Parameters from inhomogeneity fit: "));
    // Coefficients and errors are paired by index, so the fit must deliver at least as many errors
    // as coefficients.
    for (size_t j = 0; j < fit.coefficients.size(); ++j)
        appendLogLine(QString::asprintf("// %7.3f %s %7.3f", double(fit.coefficients[j]), "  +-", double(fit.errors[j])));
    // Both volumes change together, only once everything was computed.
    V16Data.swap(fit.corrected);
    setV16Modified();
    // The fitted field takes the place of the secondary volume. SecondaryDimZ has to follow it,
    // since minimizeVMRDims compares that value with DimZ before cropping the secondary volume
    // along with the others.
    if (visualize) {
        SecondaryVMRData.swap(fit.fieldVolume);
        SecondaryDimZ = DimZ;
    }
}
