#include "foundation/numerics/fourier.h"

#include "foundation/feedback.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace nr {

namespace {

// Twiddle recurrence w <- w + w (wpr + i wpi), carried in double precision.
struct Twiddle
{
    double wr = 1.0;
    double wi = 0.0;
    double wpr;
    double wpi;
    explicit Twiddle(double theta)
    {
        const double s = std::sin(0.5 * theta);
        wpr = -2.0 * s * s;
        wpi = std::sin(theta);
    }
    void advance()
    {
        const double wtemp = wr;
        wr = wtemp * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
};

}  // namespace

void four1(float data[], unsigned long nn, int isign)
{
    const unsigned long n = nn << 1;
    unsigned long j = 1;
    for (unsigned long i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        unsigned long m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // The twiddles of a stage come from the same recurrence as always, kept in
    // a table, so each block of the stage is swept front to back: the same
    // butterflies with the same values, in an order the cache likes.
    std::vector<double> table;
    unsigned long mmax = 2;
    while (n > mmax) {
        const unsigned long istep = mmax << 1;
        Twiddle w(isign * (6.28318530717959 / mmax));
        const unsigned long half = mmax >> 1;
        table.resize(2 * half);
        for (unsigned long k = 0; k < half; ++k) {
            table[2 * k] = w.wr;
            table[2 * k + 1] = w.wi;
            w.advance();
        }
        for (unsigned long block = 1; block <= n; block += istep) {
            for (unsigned long k = 0; k < half; ++k) {
                const double wr = table[2 * k];
                const double wi = table[2 * k + 1];
                const unsigned long i = block + 2 * k;
                const unsigned long jj = i + mmax;
                const float tempr = static_cast<float>(wr * data[jj] - wi * data[jj + 1]);
                const float tempi = static_cast<float>(wr * data[jj + 1] + wi * data[jj]);
                data[jj] = data[i] - tempr;
                data[jj + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
        }
        mmax = istep;
    }
}

void realft(float data[], unsigned long n, int isign)
{
    const float c1 = 0.5f;
    float c2;
    double theta = 3.141592653589793 / static_cast<double>(n >> 1);
    if (isign == 1) {
        c2 = -0.5f;
        four1(data, n >> 1, 1);
    } else {
        c2 = 0.5f;
        theta = -theta;
    }
    Twiddle w(theta);
    w.wr = 1.0 + w.wpr;
    w.wi = w.wpi;
    const unsigned long np3 = n + 3;
    for (unsigned long i = 2; i <= (n >> 2); ++i) {
        const unsigned long i1 = i + i - 1;
        const unsigned long i2 = 1 + i1;
        const unsigned long i3 = np3 - i2;
        const unsigned long i4 = 1 + i3;
        const float h1r = c1 * (data[i1] + data[i3]);
        const float h1i = c1 * (data[i2] - data[i4]);
        const float h2r = -c2 * (data[i2] + data[i4]);
        const float h2i = c2 * (data[i1] - data[i3]);
        data[i1] = static_cast<float>(h1r + w.wr * h2r - w.wi * h2i);
        data[i2] = static_cast<float>(h1i + w.wr * h2i + w.wi * h2r);
        data[i3] = static_cast<float>(h1r - w.wr * h2r + w.wi * h2i);
        data[i4] = static_cast<float>(-h1i + w.wr * h2i + w.wi * h2r);
        w.advance();
    }
    const float h1r = data[1];
    if (isign == 1) {
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        four1(data, n >> 1, -1);
    }
}

void fourn(float data[], const unsigned long nn[], int ndim, int isign)
{
    unsigned long ntot = 1;
    for (int idim = 1; idim <= ndim; ++idim)
        ntot *= nn[idim];
    unsigned long nprev = 1;
    std::vector<float> table;
    for (int idim = ndim; idim >= 1; --idim) {
        const unsigned long n = nn[idim];
        const unsigned long nrem = ntot / (n * nprev);
        const unsigned long ip1 = nprev << 1;
        const unsigned long ip2 = ip1 * n;
        const unsigned long ip3 = ip2 * nrem;
        unsigned long i2rev = 1;
        for (unsigned long i2 = 1; i2 <= ip2; i2 += ip1) {
            if (i2 < i2rev) {
                for (unsigned long i1 = i2; i1 <= i2 + ip1 - 2; i1 += 2) {
                    for (unsigned long i3 = i1; i3 <= ip3; i3 += ip2) {
                        const unsigned long i3rev = i2rev + i3 - i2;
                        std::swap(data[i3], data[i3rev]);
                        std::swap(data[i3 + 1], data[i3rev + 1]);
                    }
                }
            }
            unsigned long ibit = ip2 >> 1;
            while (ibit >= ip1 && i2rev > ibit) {
                i2rev -= ibit;
                ibit >>= 1;
            }
            i2rev += ibit;
        }
        unsigned long ifp1 = ip1;
        while (ifp1 < ip2) {
            const unsigned long ifp2 = ifp1 << 1;
            Twiddle w(isign * 6.28318530717959 / static_cast<double>(ifp2 / ip1));
            // Twiddles from the same recurrence, then each block swept front to back.
            table.clear();
            for (unsigned long i3 = 1; i3 <= ifp1; i3 += ip1) {
                table.push_back(static_cast<float>(w.wr));
                table.push_back(static_cast<float>(w.wi));
                w.advance();
            }
            for (unsigned long block = 0; block < ip3; block += ifp2) {
                size_t t = 0;
                for (unsigned long i3 = 1; i3 <= ifp1; i3 += ip1, t += 2) {
                    const float wr = table[t];
                    const float wi = table[t + 1];
                    for (unsigned long i1 = i3; i1 <= i3 + ip1 - 2; i1 += 2) {
                        const unsigned long k1 = block + i1;
                        const unsigned long k2 = k1 + ifp1;
                        const float tempr = wr * data[k2] - wi * data[k2 + 1];
                        const float tempi = wr * data[k2 + 1] + wi * data[k2];
                        data[k2] = data[k1] - tempr;
                        data[k2 + 1] = data[k1 + 1] - tempi;
                        data[k1] += tempr;
                        data[k1 + 1] += tempi;
                    }
                }
            }
            ifp1 = ifp2;
        }
        nprev *= n;
    }
}

bool rlft3(float*** data, float** speq, unsigned long nn1, unsigned long nn2, unsigned long nn3, int isign)
{
    // Compared as addresses: the rows of a non-contiguous array are separate objects.
    const auto first = reinterpret_cast<std::uintptr_t>(&data[1][1][1]);
    const auto last = reinterpret_cast<std::uintptr_t>(&data[nn1][nn2][nn3]);
    if (last < first || (last - first) / sizeof(float) + 1 != nn1 * nn2 * nn3) {
        showCriticalErrorMessageBox(QStringLiteral("rlft3: problem with dimensions or contiguity of data array"));
        return false;
    }
    const float c1 = 0.5f;
    const float c2 = -0.5f * isign;
    const unsigned long nn[4] = {0, nn1, nn2, nn3 >> 1};
    if (isign == 1) {
        fourn(&data[1][1][1] - 1, nn, 3, isign);
        for (unsigned long i1 = 1; i1 <= nn1; ++i1) {
            unsigned long j2 = 0;
            for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
                speq[i1][++j2] = data[i1][i2][1];
                speq[i1][++j2] = data[i1][i2][2];
            }
        }
    }
    for (unsigned long i1 = 1; i1 <= nn1; ++i1) {
        const unsigned long j1 = (i1 != 1 ? nn1 - i1 + 2 : 1);
        Twiddle w(isign * (6.28318530717959 / nn3));
        unsigned long ii3 = 1;
        for (unsigned long i3 = 1; i3 <= (nn3 >> 2) + 1; ++i3, ii3 += 2) {
            for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
                if (i3 == 1) {
                    const unsigned long j2 = (i2 != 1 ? ((nn2 - i2) << 1) + 3 : 1);
                    float* d = data[i1][i2];
                    float* s = speq[j1];
                    const float h1r = c1 * (d[1] + s[j2]);
                    const float h1i = c1 * (d[2] - s[j2 + 1]);
                    const float h2i = c2 * (d[1] - s[j2]);
                    const float h2r = -c2 * (d[2] + s[j2 + 1]);
                    d[1] = h1r + h2r;
                    d[2] = h1i + h2i;
                    s[j2] = h1r - h2r;
                    s[j2 + 1] = h2i - h1i;
                } else {
                    const unsigned long j2 = (i2 != 1 ? nn2 - i2 + 2 : 1);
                    const unsigned long j3 = nn3 + 3 - (i3 << 1);
                    float* d = data[i1][i2];
                    float* m = data[j1][j2];
                    const float h1r = c1 * (d[ii3] + m[j3]);
                    const float h1i = c1 * (d[ii3 + 1] - m[j3 + 1]);
                    const float h2i = c2 * (d[ii3] - m[j3]);
                    const float h2r = -c2 * (d[ii3 + 1] + m[j3 + 1]);
                    d[ii3] = static_cast<float>(h1r + w.wr * h2r - w.wi * h2i);
                    d[ii3 + 1] = static_cast<float>(h1i + w.wr * h2i + w.wi * h2r);
                    m[j3] = static_cast<float>(h1r - w.wr * h2r + w.wi * h2i);
                    m[j3 + 1] = static_cast<float>(-h1i + w.wr * h2i + w.wi * h2r);
                }
            }
            w.advance();
        }
    }
    if (isign == -1)
        fourn(&data[1][1][1] - 1, nn, 3, isign);
    return true;
}

}  // namespace nr
