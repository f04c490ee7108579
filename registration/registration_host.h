#pragma once
// What the registration engine asks of the program around it. The engine
// takes a host pointer where it would otherwise look for the active anatomical
// document; a null host means there is none.
//
//   DocumentRegistrationHost host(doc);
//   maskFromData(data, mask, nx, ny, nz, 2.0, 2.0, 2.0, 2, progress, &host);

class CerebrixZnDoc;

class RegistrationHost
{
public:
    virtual ~RegistrationHost() = default;
    // Smooths the byte volume in place with a Gaussian of `fwhm` voxels; false
    // when out of memory (after the host's own message).
    virtual bool smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz) = 0;
};

// The host of an anatomical document.
class DocumentRegistrationHost : public RegistrationHost
{
public:
    explicit DocumentRegistrationHost(CerebrixZnDoc* doc) : m_doc(doc) {}
    bool smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz) override;

private:
    CerebrixZnDoc* m_doc;
};
