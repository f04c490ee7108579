# Reference numbers of the table statistics from statsmodels and scipy, one
# line per quantity. Argument: a JSON file with kind, n, levels, values
# (n x cells, level of A fastest), groups (1-based), C and covariates.
import json
import sys
import warnings

import numpy as np
import pandas as pd
from scipy import stats
import statsmodels.formula.api as smf
from statsmodels.stats.anova import AnovaRM, anova_lm

warnings.simplefilter("ignore")
d = json.load(open(sys.argv[1]))
kind, n = d["kind"], d["n"]
lv = d["levels"] + [1, 1, 1]
a, b, c = lv[0], lv[1], lv[2]
W = len(d["levels"])
cells = a * b * c
tab = np.array(d["values"], dtype=np.float64).reshape(n, cells)
groups = np.array(d["groups"]) if d["groups"] else np.ones(n, dtype=int)


def show(values):
    print(" ".join("%.17g" % float(v) for v in values))


def long_frame():
    rows = []
    for s in range(n):
        for k in range(c):
            for j in range(b):
                for i in range(a):
                    rows.append(dict(s=s, A=i, B=j, Cf=k, g=groups[s], y=tab[s, i + a * j + a * b * k]))
    return pd.DataFrame(rows)


names = ["C(A)", "C(B)", "C(Cf)"]
effects = [[0], [1], [2], [0, 1], [0, 2], [1, 2], [0, 1, 2]]
effects = [e for e in effects if max(e) < W]


def term(e, extra=None):
    parts = ([extra] if extra else []) + [names[k] for k in e]
    return ":".join(parts)


if kind == "rm":
    df = long_frame()
    factors = ["A", "B", "Cf"][:W]
    full = "C(s)*" + "*".join(names[:W])
    top = "C(s):" + ":".join(names[:W])
    t = anova_lm(smf.ols("y ~ " + full + " - " + top, df).fit()) if W > 1 else anova_lm(smf.ols("y ~ C(s) + C(A)", df).fit())
    rm = AnovaRM(df, "y", "s", within=factors).fit().anova_table
    show([t.loc[term(e), "sum_sq"] for e in effects])
    show([rm.iloc[i]["F Value"] for i in range(len(effects))])
    show([rm.iloc[i]["Pr > F"] for i in range(len(effects))])
    show([t.loc[term(e, "C(s)"), "sum_sq"] if len(e) < W else t.loc["Residual", "sum_sq"] for e in effects])
    show(df.groupby(["Cf", "B", "A"]).y.mean())
elif kind == "mixed":
    df = long_frame()
    G = groups.max()
    K = a * b
    sub = df.groupby("s").agg(y=("y", "mean"), g=("g", "first")).reset_index()
    tb = anova_lm(smf.ols("y ~ C(g)", sub).fit())  # between-subject stratum, type I
    out = [tb.loc["C(g)", "sum_sq"] * K, tb.loc["Residual", "sum_sq"] * K]
    df["ys"] = df.groupby("s").y.transform("mean")
    strata = []
    for fac, other in (("A", b), ("B", a)):
        if fac == "B" and W < 2:
            break
        dd = df.groupby(["s", fac]).agg(y=("y", "mean"), ys=("ys", "first"), g=("g", "first")).reset_index()
        dd["d"] = dd.y - dd.ys
        tt = anova_lm(smf.ols("d ~ C(%s) + C(g) + C(%s):C(g)" % (fac, fac), dd).fit())
        strata.append([tt.loc["C(%s)" % fac, "sum_sq"] * other, tt.loc["C(%s):C(g)" % fac, "sum_sq"] * other,
                       tt.loc["Residual", "sum_sq"] * other])
    if W == 2:
        df["mA"] = df.groupby(["s", "A"]).y.transform("mean")
        df["mB"] = df.groupby(["s", "B"]).y.transform("mean")
        df["d"] = df.y - df.mA - df.mB + df.ys
        tt = anova_lm(smf.ols("d ~ C(A)*C(B) + C(g) + C(A):C(B):C(g)", df).fit())
        strata.append([tt.loc["C(A):C(B)", "sum_sq"], tt.loc["C(A):C(B):C(g)", "sum_sq"], tt.loc["Residual", "sum_sq"]])
    for s in strata:
        out += s
    show(out)  # G, S/G, then per within effect: effect, effect x G, effect x S/G
    F = (out[0] / (G - 1)) / (out[1] / (n - G))
    fp = [F, stats.f.sf(F, G - 1, n - G)]
    for s, dfe in zip(strata, [a - 1, b - 1, (a - 1) * (b - 1)]):
        err = s[2] / (dfe * (n - G))
        for eff, df1 in ((s[0], dfe), (s[1], dfe * (G - 1))):
            F = (eff / df1) / err
            fp += [F, stats.f.sf(F, df1, dfe * (n - G))]
    show(fp)  # F and p of G, then per within effect: effect, effect x G
    show(df.groupby(["g", "Cf", "B", "A"]).y.mean())
    if W == 1 and len(set(np.bincount(groups)[1:])) == 1:
        m = smf.mixedlm("y ~ C(A)*C(g)", df, groups=df["s"]).fit(reml=True)
        show([m.scale])
elif kind == "t":
    r = stats.ttest_1samp(tab[:, 0], 0.0)
    show([tab[:, 0].mean(), r.statistic, r.pvalue])
elif kind == "oneway":
    y = tab[:, 0]
    G = groups.max()
    t = anova_lm(smf.ols("y ~ C(g)", pd.DataFrame(dict(y=y, g=groups))).fit())
    F, p = stats.f_oneway(*[y[groups == k] for k in range(1, G + 1)])
    show([t.loc["C(g)", "sum_sq"], t.loc["Residual", "sum_sq"], F, p])
    show([y[groups == k].mean() for k in range(1, G + 1)])
elif kind in ("ancova", "corr"):
    y = tab[:, 0]
    nC = d["C"]
    z = np.array(d["covariates"], dtype=np.float64).reshape(n, nC)
    if kind == "corr":
        # r of a covariate without variance is undefined: it is left out.
        rs = [stats.pearsonr(z[:, k], y) for k in range(nC) if np.ptp(z[:, k]) > 0]
        show([r[0] for r in rs])
        show([r[1] for r in rs])
        sys.exit(0)
    G = groups.max()
    frame = pd.DataFrame(dict(y=y, g=groups))
    cov = []
    for k in range(nC):
        frame["z%d" % k] = z[:, k] - z[:, k].mean()
        cov.append("z%d" % k)
    full = smf.ols("y ~ C(g, Sum) + " + " + ".join(cov), frame).fit()
    red = smf.ols("y ~ " + " + ".join(cov), frame).fit()
    slopes = smf.ols("y ~ C(g, Sum) + " + " + ".join(cov) + " + " + " + ".join("C(g, Sum):" + v for v in cov),
                     frame).fit()
    ta = anova_lm(red, full)
    ts = anova_lm(full, slopes)
    # The slopes test's df are statsmodels' (the rank of each model); the group
    # effect also as the type-III table gives it.
    t3 = anova_lm(full, typ=3)
    show([ta.ss_diff[1], full.ssr, ta.F[1], ta["Pr(>F)"][1], red.ssr, ts.F[1], ts["Pr(>F)"][1], ts.df_diff[1],
          slopes.df_resid, t3.loc["C(g, Sum)", "F"], t3.loc["C(g, Sum)", "PR(>F)"], t3.loc["C(g, Sum)", "df"]])
    P = G + nC
    bb = np.asarray(full.params)
    show([bb[0] + bb[k] for k in range(1, G)] + [bb[0] - bb[1:G].sum()])
    pairs_t, pairs_p = [], []
    for i in range(1, G + 1):
        for j in range(i + 1, G + 1):
            w = np.zeros(P)
            w[i] = 1
            if j < G:
                w[j] = -1
            else:
                w[1:G] += 1
            tt = full.t_test(w)
            pairs_t.append(float(np.squeeze(tt.tvalue)))
            pairs_p.append(float(np.squeeze(tt.pvalue)))
    show(pairs_t)
    show(pairs_p)
    show(list(bb[G:]) + list(np.asarray(full.tvalues)[G:]) + list(np.asarray(full.pvalues)[G:]))
    # Group slopes with one covariate: separate regressions per group.
    if nC == 1:
        show([np.polyfit(z[groups == k, 0], y[groups == k], 1)[0] for k in range(1, G + 1)] +
             [np.asarray(slopes.params)[G]])
