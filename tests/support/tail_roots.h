#pragma once
// The statistic whose upper-tail probability is p, solved in 50-digit
// arithmetic by mpmath (Debian's python3-mpmath): the outside reference of
// every inverse of a tail probability. Kinds: z (two-tailed, p = erfc(z /
// sqrt 2)), t (two-tailed, p = I_x(df/2, 1/2), x = df / (df + t^2)), F (p =
// I_y(df2/2, df1/2), y = df2 / (df2 + df1 F)) and r (r = t / sqrt(df + t^2)).
// All queries go to one python run.
//
//   SKIP_WITHOUT_PYTHON("mpmath");
//   const std::vector<double> t = tailRoots({{TailRoot::F, 1e-8, 2, 157}});

#include "tests/support/python_reference.h"

#include <QString>

#include <vector>

struct TailRoot {
    enum Kind { Z = 0, T = 1, F = 2, R = 3 };
    Kind kind;
    double p;
    double df1 = 0;
    double df2 = 0;
};

inline std::vector<double> tailRoots(const std::vector<TailRoot>& queries)
{
    QString rows;
    for (const TailRoot& q : queries)
        rows += QString::asprintf("%d %.17g %.17g %.17g\n", int(q.kind), q.p, q.df1, q.df2);
    const std::vector<double> roots = referenceNumbers(QStringLiteral(R"(
import sys
import mpmath as mp
mp.mp.dps = 50
def root(f):   # f increasing in u: a bracket, halved a few times, then Anderson-Bjoerck
    lo, hi = mp.mpf(-1), mp.mpf(1)
    while f(lo) > 0: lo -= 2 * (hi - lo)
    while f(hi) < 0: hi += 2 * (hi - lo)
    for _ in range(8):
        m = (lo + hi) / 2
        if f(m) > 0: hi = m
        else: lo = m
    u = mp.findroot(f, (lo, hi), solver='anderson', verify=False)
    assert abs(f(u)) < mp.mpf(10) ** -30 and lo - 1e-30 <= u <= hi + 1e-30, (lo, hi, u, f(u))
    return u
def I(a, b, x): return mp.betainc(a, b, 0, x, regularized=True)
for line in sys.argv[1].split('\n'):
    if not line.strip(): continue
    k, p, d1, d2 = line.split()
    k, lp, d1, d2 = int(k), mp.log(mp.mpf(p)), mp.mpf(d1), mp.mpf(d2)
    if k == 0:   # u = ln z
        s = mp.exp(root(lambda u: lp - mp.log(mp.erfc(mp.exp(u) / mp.sqrt(2)))))
    elif k == 2:   # u = ln F
        s = mp.exp(root(lambda u: lp - mp.log(I(d2 / 2, d1 / 2, d2 / (d2 + d1 * mp.exp(u))))))
    else:   # u = ln t
        s = mp.exp(root(lambda u: lp - mp.log(I(d1 / 2, mp.mpf(1) / 2, d1 / (d1 + mp.exp(2 * u))))))
        if k == 3: s = s / mp.sqrt(d1 + s * s)
    print(mp.nstr(s, 25))
)"),
                                                       {rows});
    EXPECT_EQ(roots.size(), queries.size());
    return roots;
}
