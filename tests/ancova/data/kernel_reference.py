# Reference maps of one voxel's ANCOVA table, in the order the result maps
# hold them, from statsmodels and scipy. Arguments: a JSON file with
# code, n, V, levels, groups (1-based), assign, covariates, weights, table.
import json
import sys
import warnings

import numpy as np
import pandas as pd
from scipy import stats
import statsmodels.formula.api as smf
from statsmodels.stats.anova import anova_lm

warnings.simplefilter("ignore")
d = json.load(open(sys.argv[1]))
code, n, V = d["code"], d["n"], d["V"]
lv = d["levels"] + [1, 1, 1]
a, b, c = lv[0], lv[1], lv[2]
tab = np.array(d["table"], dtype=np.float64).reshape(n, V)
assign = d["assign"]
out = []


def long_frame():
    rows = []
    for s in range(n):
        for k in range(c):
            for j in range(b):
                for i in range(a):
                    cell = i + a * j + a * b * k
                    g = d["groups"][s] if d["groups"] else 1
                    rows.append(dict(s=s, A=i, B=j, Cf=k, g=g, y=tab[s, assign[cell]]))
    return pd.DataFrame(rows)


def ss(table, term):
    return float(table.loc[term, "sum_sq"])


if code in (1, 2, 5):
    df = long_frame()
    if code == 1:
        t = anova_lm(smf.ols("y ~ C(s) + C(A)", df).fit())
        out += [t.loc["C(A)", "mean_sq"], t.loc["Residual", "mean_sq"]]
        out += list(df.groupby("A").y.mean())
    elif code == 2:
        t = anova_lm(smf.ols("y ~ C(s) + C(A) + C(B) + C(A):C(B) + C(s):C(A) + C(s):C(B)", df).fit())
        out += [t.loc[k, "mean_sq"] for k in ["C(A)", "C(B)", "C(A):C(B)", "C(s):C(A)", "C(s):C(B)", "Residual"]]
        out += list(df.groupby(["B", "A"]).y.mean())
    else:
        t = anova_lm(smf.ols("y ~ C(s)*C(A)*C(B)*C(Cf) - C(s):C(A):C(B):C(Cf)", df).fit())
        eff = ["C(A)", "C(B)", "C(Cf)", "C(A):C(B)", "C(A):C(Cf)", "C(B):C(Cf)", "C(A):C(B):C(Cf)"]
        err = ["C(s):C(A)", "C(s):C(B)", "C(s):C(Cf)", "C(s):C(A):C(B)", "C(s):C(A):C(Cf)", "C(s):C(B):C(Cf)", "Residual"]
        out += [t.loc[k, "mean_sq"] for k in eff + err]
        out += list(df.groupby(["Cf", "B", "A"]).y.mean())
elif code in (3, 9):
    df = long_frame()
    G = max(d["groups"])
    K = a * b
    sub = df.groupby("s").agg(y=("y", "mean"), g=("g", "first")).reset_index()
    tb = anova_lm(smf.ols("y ~ C(g)", sub).fit())  # between-subject stratum, type I
    msG = ss(tb, "C(g)") * K / (G - 1)
    msSG = ss(tb, "Residual") * K / (n - G)
    df["ys"] = df.groupby("s").y.transform("mean")
    # Within strata on subject-centred parts, type I, groups after the within factor.
    dA = df.groupby(["s", "A"]).agg(y=("y", "mean"), ys=("ys", "first"), g=("g", "first")).reset_index()
    dA["d"] = dA.y - dA.ys
    tA = anova_lm(smf.ols("d ~ C(A) + C(g) + C(A):C(g)", dA).fit())
    msA = ss(tA, "C(A)") * b / (a - 1)
    msGA = ss(tA, "C(A):C(g)") * b / ((G - 1) * (a - 1))
    msASG = ss(tA, "Residual") * b / ((a - 1) * (n - G))
    if code == 3:
        out += [msA, msSG, msG, msGA, msASG]
    else:
        dB = df.groupby(["s", "B"]).agg(y=("y", "mean"), ys=("ys", "first"), g=("g", "first")).reset_index()
        dB["d"] = dB.y - dB.ys
        tB = anova_lm(smf.ols("d ~ C(B) + C(g) + C(B):C(g)", dB).fit())
        msB = ss(tB, "C(B)") * a / (b - 1)
        msGB = ss(tB, "C(B):C(g)") * a / ((G - 1) * (b - 1))
        msBSG = ss(tB, "Residual") * a / ((b - 1) * (n - G))
        df["mA"] = df.groupby(["s", "A"]).y.transform("mean")
        df["mB"] = df.groupby(["s", "B"]).y.transform("mean")
        df["d"] = df.y - df.mA - df.mB + df.ys
        tAB = anova_lm(smf.ols("d ~ C(A)*C(B) + C(g) + C(A):C(B):C(g)", df).fit())
        msAB = ss(tAB, "C(A):C(B)") / ((a - 1) * (b - 1))
        msGAB = ss(tAB, "C(A):C(B):C(g)") / ((G - 1) * (a - 1) * (b - 1))
        msABSG = ss(tAB, "Residual") / ((a - 1) * (b - 1) * (n - G))
        out += [msG, msSG, msA, msASG, msB, msBSG, msGA, msGB, msAB, msABSG, msGAB]
    out += list(df.groupby(["g", "B", "A"]).y.mean())
elif code == 6:
    y = tab[:, assign[0]]
    g = np.array(d["groups"])
    G = g.max()
    t = anova_lm(smf.ols("y ~ C(g)", pd.DataFrame(dict(y=y, g=g))).fit())
    F, _ = stats.f_oneway(*[y[g == k] for k in range(1, G + 1)])
    out += [t.loc["C(g)", "mean_sq"], t.loc["Residual", "mean_sq"]] + [y[g == k].mean() for k in range(1, G + 1)]
    out += [F]
elif code == 11:
    y = tab[:, assign[0]]
    g = np.array(d["groups"])
    G = g.max()
    nC = len(d["covariates"]) // n
    z = np.array(d["covariates"], dtype=np.float64).reshape(n, nC)
    frame = pd.DataFrame(dict(y=y, g=g))
    names = []
    for k in range(nC):
        frame["z%d" % k] = z[:, k] - z[:, k].mean()
        names.append("z%d" % k)
    cov = " + ".join(names)
    full = smf.ols("y ~ C(g, Sum) + " + cov, frame).fit()
    red = smf.ols("y ~ " + cov, frame).fit()
    slopes = smf.ols("y ~ C(g, Sum) + " + cov + " + " + " + ".join("C(g, Sum):" + v for v in names), frame).fit()
    p = G + nC
    q = p + nC * (G - 1)
    ms0 = anova_lm(red, full).ss_diff[1] / (G - 1)
    # The slope terms' df are statsmodels' (their rank): a group of one subject has no slope of its own.
    ts = anova_lm(full, slopes)
    msI = ts.ss_diff[1] / max(1, ts.df_diff[1])
    dfEI = slopes.df_resid
    out += [ms0, full.ssr / (n - p)] + list(full.params) + [msI, slopes.ssr / (dfEI if dfEI >= 2 else 1)]
    print(" ".join("%.17g" % v for v in out))
    out = list(np.asarray(full.normalized_cov_params).ravel())
elif code == 4:
    nC = len(d["covariates"]) // n
    z = np.array(d["covariates"], dtype=np.float64).reshape(n, nC)
    con = tab @ np.array(d["weights"], dtype=np.float64)
    out += [stats.pearsonr(z[:, k], con)[0] for k in range(nC)]
elif code == 8:
    con = tab @ np.array(d["weights"], dtype=np.float64)
    out += [stats.ttest_1samp(con, 0.0).statistic]
print(" ".join("%.17g" % v for v in out))
