/*
 * Connects the registration engine with an open document: it supplies the start fit, shows a fit
 * in the document and keeps a backup of the document's transformation. The document stores the
 * matrix transposed against the fit, and both directions of the conversion follow that rule. The
 * backup is a single slot, so a save has to come before its restore and a second save replaces the
 * first.
 */
#include "registration/registration_host.h"

#include "document/cerebrix_zn_doc.h"
#include "registration/records.h"
#include "spatial/spatial_hooks.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

bool DocumentRegistrationHost::smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz)
{
    return m_doc->smoothGaussian(volume, fwhm, nx, ny, nz);
}

// Replaces the shift, angles and matrix of the fit but leaves its origin, which initialEstimate
// must have set before.
void DocumentRegistrationHost::takeStartFit(fitRec* fit)
{
    if (!m_doc)
        return;
    fit->dx[0] = m_doc->translationX;
    fit->dx[1] = m_doc->translationY;
    fit->dx[2] = m_doc->translationZ;
    // The sign flips together with the transpose below, as the transpose of a rotation is its
    // inverse: 90 degrees become -pi/2.
    fit->phi = -double(m_doc->rotationX) * kPi / 180.0;
    fit->tht = -double(m_doc->rotationY) * kPi / 180.0;
    fit->psi = -double(m_doc->rotationZ) * kPi / 180.0;
    fit->gam = 0.0;
    C3dMatrix m;
    m.Rotate(m_doc->rotationX, m_doc->rotationY, m_doc->rotationZ);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fit->a[i][j] = m(j, i);
}

void DocumentRegistrationHost::showFit(const fitRec& fit)
{
    if (!m_doc)
        return;
    const float t[3] = {float(fit.dx[0]), float(fit.dx[1]), float(fit.dx[2])};
    C3dMatrix m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m(i, j) = float(fit.a[j][i]);
        m(i, 3) = t[i];
    }
    m_doc->translationX = t[0];
    m_doc->translationY = t[1];
    m_doc->translationZ = t[2];
    m.decomposeRotationZYX(m_doc->rotationX, m_doc->rotationY, m_doc->rotationZ);
    m_doc->trfMatrix = m;
    if (g_SpatialHooks.redrawView)
        g_SpatialHooks.redrawView(m_doc);
}

void DocumentRegistrationHost::saveTransformation()
{
    if (!m_doc)
        return;
    const float v[6] = {m_doc->translationX, m_doc->translationY, m_doc->translationZ,
                        m_doc->rotationX,    m_doc->rotationY,    m_doc->rotationZ};
    for (int k = 0; k < 6; ++k)
        m_saved[k] = v[k];
    // Stored row by row: k = 7 is row 1, column 3.
    for (int k = 0; k < 16; ++k)
        m_savedMatrix[k] = m_doc->trfMatrix(k / 4, k % 4);
}

void DocumentRegistrationHost::restoreTransformation()
{
    if (!m_doc)
        return;
    m_doc->translationX = m_saved[0];
    m_doc->translationY = m_saved[1];
    m_doc->translationZ = m_saved[2];
    m_doc->rotationX = m_saved[3];
    m_doc->rotationY = m_saved[4];
    m_doc->rotationZ = m_saved[5];
    for (int k = 0; k < 16; ++k)
        m_doc->trfMatrix(k / 4, k % 4) = m_savedMatrix[k];
    if (g_SpatialHooks.redrawView)
        g_SpatialHooks.redrawView(m_doc);
}
