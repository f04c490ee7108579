#pragma once
// The texts of a statistical map's colour legend, one format for the slice
// views and the 3D view: the statistic with its degrees of freedom, the p of
// the lower threshold, its Bonferroni bound and the FDR level. Each view
// places them itself.
//
//   legend << legendStatisticLabel(4, 2, 157)    // "F(2,157)"
//          << legendPLine(p)                     // "p < 0.000316", "p < 2.1300e-09" from 1e-6 down
//          << legendBonferroniLine(std::min(1.0, n * p))
//          << legendFdrLine(q);                  // "q(FDR) < 0.050"

#include <QString>

// "t(df1)", "r(df1)" or "F(df1,df2)" for types 1, 2 and 4; the bare letter
// while a degree of freedom the label needs is not above 0.
QString legendStatisticLabel(int type, int df1, int df2);
QString legendPLine(double p);
// boundedP: the Bonferroni p, already multiplied by the count and capped at 1.
QString legendBonferroniLine(double boundedP);
QString legendFdrLine(double q);
