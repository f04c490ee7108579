#pragma once
// What the registration engine asks of the program around it. The engine
// takes a host pointer where it would otherwise look for the active anatomical
// document; a null host means there is none: no smoothing through the
// document, the identity as start fit, and no fit shown while it runs.
//
//   DocumentRegistrationHost host(doc);
//   maskFromData(data, mask, nx, ny, nz, 2.0, 2.0, 2.0, 2, progress, &host);

class CerebrixZnDoc;
struct fitRec;

class RegistrationHost
{
public:
    virtual ~RegistrationHost() = default;
    // Smooths the byte volume in place with a Gaussian of `fwhm` voxels; false
    // when out of memory (after the host's own message).
    virtual bool smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz) = 0;
    // The start fit from the document's translation and rotation (dx, angles, matrix).
    virtual void takeStartFit(fitRec* /*fit*/) {}
    // Shows a fit in full-resolution voxels in the document and redraws it.
    virtual void showFit(const fitRec& /*fit*/) {}
    // Keeps the document's transformation, and puts it back after a failed or cancelled run.
    virtual void saveTransformation() {}
    virtual void restoreTransformation() {}
};

// The host of an anatomical document.
class DocumentRegistrationHost : public RegistrationHost
{
public:
    explicit DocumentRegistrationHost(CerebrixZnDoc* doc) : m_doc(doc) {}
    bool smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz) override;
    void takeStartFit(fitRec* fit) override;
    void showFit(const fitRec& fit) override;
    void saveTransformation() override;
    void restoreTransformation() override;

private:
    CerebrixZnDoc* m_doc;
    float m_saved[6] = {0, 0, 0, 0, 0, 0};
    float m_savedMatrix[16] = {};
};
