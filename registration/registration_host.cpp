#include "registration/registration_host.h"

#include "document/cerebrix_zn_doc.h"

bool DocumentRegistrationHost::smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz)
{
    return m_doc->smoothGaussian(volume, fwhm, nx, ny, nz);
}
