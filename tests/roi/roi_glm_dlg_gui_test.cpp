// The region GLM dialog offscreen, over six single-run studies (subjects S1
// to S6, VTCs and SDMs from a Python writer, seeded noise) and the MDM that
// lists them: option clicks, contrast editing and CTR files, the in-memory
// single-run study list, subject groups; then a user's walk from a time
// course window's "ROI GLM..." (MDM design, balanced contrast, AR(1), two
// groups) whose report cells equal numpy's and scipy's, the per-subject RFX
// page against numpy lstsq and scipy, and the VOI callers of the main window.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/html_infos_dlg.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "glm/contrast_edits.h"
#include "glm/dialogs/subject_grouping_dlg.h"
#include "plots/plot2d_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "roi/region_glm_outputs.h"
#include "roi/roi_glm_dlg.h"
#include "scripting/script_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the region GLM dialog from its widgets down to the numbers in its HTML report. The
// fixture has Python write six runs with known conditions and opens a volume with a single-voxel
// VOI in a real main window. Tests then make the dialog themselves or let a plot window or the
// main window open it modally, in which case a callback armed beforehand does the clicking.
// Contrasts, predictors and the study list live in the document, so the tests read them there. Two
// tests run a second Python script that recomputes the report independently.
constexpr int kX = 32, kY = 24, kZ = 20;

// Six studies of 40 volumes; every cell of study s holds the same course,
// conditions A and B in blocks of five, AR(1) noise, a level per subject.
const char* kWriter = R"PY(
import os, struct, sys
import numpy as np
d = sys.argv[1]
nx, ny, nz, n, r, S = 14, 10, 8, 40, 2, 6
t = np.arange(n)
A = ((t % 15) >= 5) & ((t % 15) < 10)
B = (t % 15) >= 10
rng = np.random.default_rng(11)
mdm = "FileVersion: 3\nTypeOfFunctionalData: VTC\n\nRFX-GLM: 0\n\nPSCTransformation: 0\nzTransformation: 1\n"
mdm += "SeparatePredictors: 2\n\nNrOfStudies: %d\n" % S
for s in range(S):
    e = np.zeros(n)
    for k in range(1, n):
        e[k] = 0.5 * e[k - 1] + rng.normal(0, 6)
    c = np.round(1000 + 20 * s + (30 + 4 * s) * A + (12 - 3 * s) * B + e).astype('<i2')
    data = np.broadcast_to(c, (nz, ny, nx, n)).astype('<i2')
    head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
    head += struct.pack('<8H', n, r, 2, 2 + nx * r, 2, 2 + ny * r, 2, 2 + nz * r)
    head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
    vtc = os.path.join(d, "S%d_run.vtc" % (s + 1))
    open(vtc, 'wb').write(head + data.tobytes())
    sdm = os.path.join(d, "S%d_run.sdm" % (s + 1))
    text = "FileVersion: 1\n\nNrOfPredictors: 3\nNrOfDataPoints: %d\nIncludesConstant: 1\n" % n
    text += "FirstConfoundPredictor: 3\n\n255 0 0   0 255 0   200 200 200\n\"A\" \"B\" \"Constant\"\n"
    for k in range(n):
        text += "%10.6f %10.6f %10.6f\n" % (A[k], B[k], 1.0)
    open(sdm, 'w').write(text)
    mdm += '"%s" "%s"\n' % (vtc, sdm)
open(os.path.join(d, "six.mdm"), 'w').write(mdm)
)PY";

// The numpy/scipy side: the region courses from the VTCs, z per study, the
// design read back from DesignMatrixROI.txt (and checked against the one
// built here), the model, AR(1) refit and the two-group test; then every
// cell of the report compared at its printed precision. Prints BAD lines
// for mismatches and the count of cells compared.
const char* kReference = R"PY(
import os, re, struct, sys
import numpy as np
from scipy import stats
from html.parser import HTMLParser
d, mode = sys.argv[1], sys.argv[2]
S, T = 6, 40

def course(path):
    b = open(path, 'rb').read()
    i = 2
    for _ in range(2):
        i = b.index(b'\0', i) + 1
    n, r, xs, xe, ys, ye, zs, ze = struct.unpack_from('<8H', b, i)
    i += 16 + struct.calcsize('<Hfff2H')
    return np.frombuffer(b, '<i2', offset=i, count=n).astype(float)

def z(x):
    return (x - x.mean()) / x.std()

ys = [z(course(os.path.join(d, "S%d_run.vtc" % (s + 1)))) for s in range(S)]
t = np.arange(T)
A = (((t % 15) >= 5) & ((t % 15) < 10)).astype(float)
B = ((t % 15) >= 10).astype(float)

class Cells(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.row = None; self.cell = None; self.stack = []
    def handle_starttag(self, tag, attrs):
        if tag in ('br', 'meta'): return
        self.stack.append(tag)
        if tag == 'tr': self.row = []
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('br', 'meta'): return
        if not self.stack or self.stack[-1] != tag:
            print("BAD tag", tag, self.stack[-3:]); return
        self.stack.pop()
        if tag in ('td', 'th'): self.row.append(self.cell.strip()); self.cell = None
        if tag == 'tr': self.rows.append(self.row); self.row = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
    def handle_entityref(self, name):
        if self.cell is not None: self.cell += ' '

def parse(name):
    p = Cells(); p.feed(open(os.path.join(d, name), encoding='latin-1').read()); p.close()
    if p.stack: print("BAD unclosed", p.stack)
    return p.rows

count = 0
def same(got, want, dec, what):
    global count
    count += 1
    if isinstance(want, str):
        if got != want.strip(): print("BAD", what, repr(got), repr(want))
        return
    v = float(got)
    if not abs(v - want) <= max(1.5 * 10 ** -dec, 3e-5 * abs(want)):
        print("BAD", what, got, want)

def two_groups(x):
    # scipy's t and p (the sums run in double)
    r = stats.ttest_ind(x[:3], x[3:], equal_var=True)
    return x[:3].mean(), x[3:].mean(), (x[:3].mean() - x[3:].mean()) / r.statistic, r.statistic, r.pvalue

def row(cells, want, what):
    if len(cells) != len(want):
        print("BAD width", what, cells, len(want)); return
    for k, (g, w) in enumerate(zip(cells, want)):
        if w is None: continue
        if isinstance(w, tuple): same(g, w[0], w[1], "%s[%d]" % (what, k))
        else: same(g, w, 0, "%s[%d]" % (what, k))

def summary(cells, want, what):
    nums = [float(x) for x in re.findall(r'= *(-?\d+\.?\d*)', cells[0])]
    for k, (g, w) in enumerate(zip(nums, want)):
        same(str(g), w, 0 if k == 0 else 3, "%s summary %d" % (what, k))

if mode == "glm":
    y = np.concatenate(ys)
    X = np.loadtxt(os.path.join(d, "DesignMatrixROI.txt"))
    built = np.zeros((S * T, 3 * S))
    for s in range(S):
        built[s*T:(s+1)*T, 2*s] = A; built[s*T:(s+1)*T, 2*s+1] = B; built[s*T:(s+1)*T, 2*S+s] = 1
    if X.shape != built.shape or np.abs(X - built).max() > 1e-6: print("BAD design", X.shape)
    c = S
    w1 = np.zeros(3 * S); w1[0:2*S:2] = 1; w1[1:6:2] = -2
    w2 = np.zeros(3 * S); w2[0:2*S:2] = 1
    W = [w1, w2]
    names = ["".join(("  %d" % v) if v >= 0 else (" %d" % v) for v in w[:2*S].astype(int)) for w in W]
    def ssr_of(y, X):
        if X.shape[1] == 0: return 0.0
        f = X @ (np.linalg.pinv(X.T @ X, rcond=1e-6) @ (X.T @ y)); return max(0.0, f @ f - f.sum()**2 / len(y))
    def model(y, X):
        n, p = X.shape
        Ai = np.linalg.pinv(X.T @ X, rcond=1e-6); b = Ai @ (X.T @ y); f = X @ b; e = y - f
        sst = y @ y - y.sum()**2 / n; ssr = max(0.0, f @ f - f.sum()**2 / n); sse = sst - ssr; mse = sse / (n - p)
        F = (ssr / (p - 1)) / (sse / (n - p)); ssrc = ssr_of(y, X[:, p - c:]); smc = ssr - ssrc
        fmc = (smc / (p - c)) / (sse / (n - p)); rmc = np.sqrt(smc / (sst - ssrc))
        armc = np.sqrt(max(0, 1 - (1 - rmc * rmc) * (n - 1) / (n - p)))
        se = np.sqrt(mse * np.diag(Ai)); tt = b / se
        con = []
        for w in W:
            v = w @ b; s_ = np.sqrt(mse * (w @ Ai @ w)); con.append((v, s_, v / s_, 2 * stats.t.sf(abs(v / s_), n - p)))
        ss2 = ssr - ssr_of(y, X[:, W[1] == 0]); df2 = p - int((W[1] == 0).sum())
        F2 = (ss2 / df2) / (sse / (n - p))
        return dict(n=n, p=p, b=b, e=e, sst=sst, ssr=ssr, sse=sse, mse=mse, F=F, smc=smc, fmc=fmc, rmc=rmc,
                    armc=armc, se=se, t=tt, con=con, contrib=(df2, ss2, ss2 / df2, F2, stats.f.sf(F2, df2, n - p)))
    def acf1(e):
        return np.corrcoef(e[1:], e[:-1])[0, 1]
    def tables(m, rows, ar1, what):
        n, p = m['n'], m['p']; d1 = n - p
        row(rows[0], ["ANOVA"], what)
        row(rows[2], ["Regression", p - 1, (m['ssr'], 3), (m['ssr'] / (p - 1), 3), (m['F'], 3),
                      (stats.f.sf(m['F'], p - 1, d1), 6)], what + " regression")
        row(rows[3], ["Model | Confounds", p - c, (m['smc'], 3), (m['smc'] / (p - c), 3), (m['fmc'], 3),
                      (stats.f.sf(m['fmc'], p - c, d1), 6)], what + " beyond")
        row(rows[4], ["Residual", d1, (m['sse'], 3), (m['mse'], 3), "", ""], what + " residual")
        row(rows[5], ["Total", n - 1, (m['sst'], 3), (m['sst'] / (n - 1), 3), "", ""], what + " total")
        summary(rows[6], [n, m['rmc'], m['armc'], ar1], what)
        k = 7 + 1
        for j in range(2 * S):
            row(rows[k + j], [None, (m['b'][j], 3), (m['se'][j], 3), (m['t'][j], 3),
                              (2 * stats.t.sf(abs(m['t'][j]), d1), 6)], what + " predictor %d" % j)
        k += 2 * S + 1
        for i, cv in enumerate(m['con']):
            row(rows[k + i], [names[i], (cv[0], 3), (cv[1], 3), (cv[2], 3), (cv[3], 6)], what + " contrast %d" % i)
        k += 2 + 1
        df2, ss2, ms2, F2, p2 = m['contrib']
        row(rows[k], [names[1], df2, (ss2, 3), (ms2, 3), (F2, 3), (p2, 6)], what + " contribution")
        return k + 1
    rows = parse("ROI_GLM_Info.html")
    m = model(y, X)
    rho = np.float32(acf1(m['e']))
    k = tables(m, rows, rho, "plain")
    ys_ = (y[1:] - rho * y[:-1]).astype(np.float32).astype(float)
    Xs = (X[1:] - rho * X[:-1]).astype(np.float32).astype(float)
    ma = model(ys_, Xs)
    k = tables(ma, rows[k:], acf1(ma['e']), "corrected") + k
    g = rows[k:]
    row(g[1], ["1", "S1 S2 S3"], "group 1"); row(g[2], ["2", "S4 S5 S6"], "group 2")
    for i, w in enumerate(W):
        x = np.array([w[2*s] * m['b'][2*s] + w[2*s+1] * m['b'][2*s+1] for s in range(S)])
        m1, m2, se, tt, pp = two_groups(x)
        row(g[4 + i], [names[i], 4, (m1, 3), (m2, 3), (se, 3), (tt, 3), (pp, 6)], "rfx %d" % i)
    if len(g) != 6: print("BAD rfx rows", len(g))
    print("BETAS", *m['b'][:2*S])
else:
    rows = parse("ROI_RFXGLM_Info.html")
    vals = []
    for s in range(S):
        Xs = np.column_stack([A, B, np.ones(T)])
        b = np.linalg.lstsq(Xs, ys[s], rcond=None)[0]
        vals.append(b)
        row(rows[1 + 3 * s], ["Subject %d [S%d]: Baseline" % (s + 1, s + 1), (b[2], 3)], "baseline %d" % s)
        row(rows[2 + 3 * s], [None, (b[0], 3)], "A %d" % s)
        row(rows[3 + 3 * s], [None, (b[1], 3)], "B %d" % s)
    vals = np.array(vals)
    x = vals[:, 0] - 2 * np.where(np.arange(S) < 3, vals[:, 1], 0)
    m1, m2, se, tt, pp = two_groups(x)
    row(rows[1 + 3 * S + 4], [None, 4, (m1, 3), (m2, 3), (se, 3), (tt, 3), (pp, 6)], "rfx")
    print("VALUES", *vals.ravel())
print("CELLS", count)
)PY";

// Gives each test a fresh main window, document and data directory. The tests share process-wide
// state (the main window pointer, hooks, input flags, the current directory), so SetUp and
// TearDown both reset it and the order of the tests does not matter.
class RegionGlmDialog : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy", "scipy");
        // Globals are put back before the window is built, so that nothing left by an earlier test
        // reaches its constructor.
        closingCX = false;
        resetSliceViewHooks();
        resetInputFlags();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->show();
        ASSERT_TRUE(dir.isValid());
        // The tests look for ROI_GLM_Info.html and the absence of $temp$.mdm in this directory, so
        // the process works in it too.
        QDir::setCurrent(dir.path());
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        // 32 * 24 * 20 = 15360 voxels of one value; the anatomy only has to exist for the runs and
        // the VOI to refer to.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        QString out;
        // The runs have 14 x 10 x 8 cells of size 2 starting at 2, so they span 2 to 30, 2 to 22
        // and 2 to 18 and fit inside the 32 x 24 x 20 volume. Of 40 volumes, A covers 5-9, 20-24
        // and 35-39, B covers 10-14 and 25-29, and the rest is baseline. The noise generator has a
        // fixed seed, so each test sees the same data.
        ASSERT_TRUE(runPython(kWriter, out, {dir.path()})) << out.toStdString();
        mdm = dir.filePath("six.mdm");
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
        // A single-run design names no VTC, so the run linked here is the one it gets paired with:
        // the first test expects S1_run.vtc in the study list.
        ASSERT_TRUE(doc->linkVTCFileChecked(dir.filePath("S1_run.vtc"), true, 0));
        QFile f(dir.filePath("one.voi"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The voxel 10 9 8 lies inside the runs' box. Since the cells of a run share one course,
        // the reference script can read just the first cell and still have the region's course.
        f.write("FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 1\n"
                "NameOfVOI: motor\nColorOfVOI: 1 2 3\nNrOfVoxels: 1\n10 9 8\nNrOfVOIVTCs: 0\n");
        f.close();
        ASSERT_TRUE(window->loadVOIFile(dir.filePath("one.voi"), false));
    }
    // Runs even when SetUp stopped early, for example without Python; the window pointer is then
    // null and deleting it does nothing.
    void TearDown() override
    {
        resetInputFlags();
        delete window.data();
        // Cleared after the deletion, so that the window's destructor still finds the pointer and
        // later code does not find a dead one.
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetSliceViewHooks();
        resetScriptState();
        // Leaves the temporary directory before its QTemporaryDir member is destroyed, because
        // some platforms refuse to remove a process's current directory.
        QDir::setCurrent(QDir::tempPath());
    }
    // A dialog as the VOI callers make it, on the given design.
    std::unique_ptr<ROIGLMDlg> dialog(const QString& design)
    {
        // The caller owns the dialog although the window is its Qt parent. A test's local goes out
        // of scope before TearDown deletes the window, and a destroyed child leaves its parent's
        // list, so it is not deleted twice.
        auto dlg = std::make_unique<ROIGLMDlg>(window);
        dlg->dataType = 2;
        // Document and design name have to be in place before init(), which reads the design and
        // fills the predictor list the tests look at right afterwards.
        dlg->doc = doc;
        dlg->m_ROIGLMFile->setText(design);
        dlg->init();
        // The contrast tab has to be current and shown, since clickRow() aims real mouse events at
        // the laid-out tree.
        dlg->ROIGLMTabWdg->setCurrentWidget(dlg->ContrastsTab);
        dlg->resize(520, 900);
        dlg->show();
        return dlg;
    }
    // Clicks a predictor row offset pixels from its left edge. The default of 5 hits the icon,
    // which changes the weight; 25 lands beside it. Ctrl sets the condition for every subject and
    // Shift asks for a weight.
    void clickRow(ROIGLMDlg& dlg, int row, int offset = 5, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTreeWidget* tree = dlg.ContrastListTrWdg;
        QTreeWidgetItem* item = tree->topLevelItem(row);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(item, nullptr);
        // Scrolled first, because the rectangle of a row outside the viewport would put the click
        // where no row is.
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, QPoint(r.left() + offset, r.center().y()));
    }
    // Copies contrast c, or its first count weights, out of the document's flat array, where the
    // contrasts lie one after the other. With 18 values per contrast, contrast 1 starts at index
    // 18. Nothing is checked here: c has to be an existing contrast and count no larger than
    // nrOfContrastValues.
    std::vector<int> weights(int c, int count = -1) const
    {
        const auto first = doc->contrastValues.begin() + ptrdiff_t(c * doc->nrOfContrastValues);
        return std::vector<int>(first, first + (count < 0 ? doc->nrOfContrastValues : count));
    }
    // Opens a time course window for the VOI through the active slice view and returns the last
    // plot in the document's list, or null if there is none. Entries whose window is gone are null
    // pointers and are passed over by the cast. A document window must be active, as its view is
    // used unchecked.
    TimeCoursePlotDlg* voiPlot()
    {
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        w->view->showVOITC(0, 0, 0, 0, "motor", true, false, false);
        TimeCoursePlotDlg* last = nullptr;
        for (const QPointer<QObject>& p : doc->TimeCourseWindows)
            if (auto* plot = qobject_cast<TimeCoursePlotDlg*>(p.data()))
                last = plot;
        return last;
    }
    // The user's walk in the dialog "ROI GLM..." opens: the MDM, AR(1), a
    // balanced contrast and a positive one, two groups; then "Fit GLM".
    void walk(ROIGLMDlg* dlg, bool rfxGlm)
    {
        // Queued before the click, because the button asks for the file while the click is still
        // running.
        feedback.fileAnswers.push_back(mdm);
        dlg->BrowseDesignMatrixBtn->click();
        EXPECT_EQ(dlg->m_ROIGLMFile->text(), mdm);
        EXPECT_TRUE(dlg->m_SepPredsForEachSubject->isChecked());
        EXPECT_TRUE(dlg->m_ZTransformEachStudy->isChecked());
        // Six subjects times A and B; the six constants are confounds and stay hidden.
        ASSERT_EQ(dlg->ContrastListTrWdg->topLevelItemCount(), 12);
        dlg->m_OutputAllAfterSerCorrCorrection->click();
        dlg->m_OutputAutocorrGraphs->click();
        clickRow(*dlg, 0, 5, Qt::ControlModifier);   // condition A of every subject
        // Weights cycle from 0 to +1 to -1, so two clicks put -1 on B of subjects 1 to 3, rows 1,
        // 3 and 5.
        for (int s = 0; s < 3; ++s) {
            clickRow(*dlg, 2 * s + 1);
            clickRow(*dlg, 2 * s + 1);
        }
        // The six +1 weights sum to 6 and the three -1 weights to -3, so balancing turns each -1
        // into -2 and the sums cancel.
        dlg->BalanceBtn->click();
        EXPECT_EQ(dlg->m_ContrastName->text(), "  1 -2  1 -2  1 -2  1  0  1  0  1  0");
        dlg->AddContrastBtn->click();
        // The second contrast, A of every subject, stays at a sum of 6. It therefore covers
        // contrasts that do not cancel, and its zero columns are what the contribution row of the
        // reference script leaves out.
        clickRow(*dlg, 0, 5, Qt::ControlModifier);
        {
            // Has to exist before the button is clicked: the grouping dialog blocks inside that
            // click, and the callback is what fills and closes it. The group value 2 is typed with
            // blanks around it to see that they are ignored.
            const ModalCheck groups = whenModalShows([](QWidget* w) {
                auto* g = qobject_cast<SubjectGroupingDlg*>(w);
                ASSERT_NE(g, nullptr);
                for (int s = 0; s < 6; ++s)
                    g->SubjectGroupAssignmentTblWdg->item(s, 1)->setText(s < 3 ? "1" : " 2 ");
                g->OkBtn->click();
            });
            dlg->SpecifyGroupsBtn->click();
            EXPECT_TRUE(groups.ran());
        }
        // Nobody clicked this box; accepting two valid groups switched it on.
        EXPECT_TRUE(dlg->m_RandomEffectsAnalysis->isChecked());
        if (rfxGlm)
            dlg->RFXGLMOption->click();
        dlg->FitGLMBtn->click();
    }

    // A QPointer turns null by itself if a test or the program destroys the window first, so
    // TearDown cannot delete it twice.
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    QString mdm;
    // Belongs to the program, not the fixture; it is valid only while the window is.
    CerebrixZnDoc* doc = nullptr;
    // As a member it exists before SetUp and until after TearDown, so questions and messages
    // raised there are covered as well. Tests queue answers in it and read the messages back.
    RecordingFeedback feedback;
};

// Reads the count from the script's last line, for example 204 from "CELLS 204". Without that
// line, or with text that is no number, the result is 0, so a script that stopped halfway fails
// the minimum checks of the callers.
int cellsCompared(const QString& out)
{
    const qsizetype at = out.lastIndexOf("CELLS ");
    return at < 0 ? 0 : out.mid(at + 6).trimmed().toInt();
}

// An empty string means that no message came; the grouping cases use this to expect silence.
QString lastMessage(const RecordingFeedback& f)
{
    return f.messages.empty() ? QString() : f.messages.back().text;
}

TEST_F(RegionGlmDialog, SingleRunDesignIsListedInMemoryAndOptionsExcludeEachOther)
{
    auto dlg = dialog(dir.filePath("S1_run.sdm"));
    EXPECT_EQ(dlg->windowTitle(), " ROI GLM Specifications");
    // The SDM names no run, so the dialog pairs it with the linked VTC and lists that one study in
    // the document. Older-style bookkeeping through $temp$.mdm must leave nothing on disk, neither
    // beside the design nor in the current directory.
    EXPECT_EQ(doc->nrOfListedStudies, 1);
    EXPECT_EQ(doc->StudyNames, QStringList{dir.filePath("S1_run.vtc")});
    EXPECT_EQ(doc->roiGLMDesignFile, dir.filePath("S1_run.sdm"));
    EXPECT_FALSE(QFile::exists(dir.filePath("$temp$.mdm")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("$temp$.mdm")));
    // A single run: percent transformation, no z, no separate predictors.
    EXPECT_TRUE(dlg->PSCTransformationOption->isChecked());
    EXPECT_FALSE(dlg->m_ZTransformEachStudy->isChecked());
    // The SDM has three predictors, but the third, the constant, is a confound and is not listed.
    EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItemCount(), 2);
    EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItem(1)->text(0), " 2");
    EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItem(1)->text(1), "B");
    EXPECT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(dlg->NrOfContrastsLbl->text(), "/1");
    // An untitled contrast is named after its weights, a sign position and two or more columns
    // each, so two zero weights read "  0  0".
    EXPECT_EQ(doc->contrastNames[0], "  0  0");
    // Random effects need several subjects, and one run gives one.
    EXPECT_FALSE(dlg->RFXGLMOption->isEnabled());

    // One click and the state expected after it: the three boxes, then the document's copies. In
    // the document z is 0 for none, 1 for each study and 2 for baseline only.
    struct Step {
        QCheckBox* box;
        bool psc, z, baseline;
        int zDoc;
        bool pscDoc;
    };
    // The steps build on each other. The first starts with percent on and must turn it off, the
    // second clears its own box and must not bring percent back, and the next two move the choice
    // straight from one box to another.
    const std::vector<Step> steps = {
        {dlg->m_ZTransformEachStudy, false, true, false, 1, false},
        {dlg->m_ZTransformEachStudy, false, false, false, 0, false},   // twice: nothing at all
        {dlg->m_ZTransformUsingBaselineOnly, false, false, true, 2, false},
        {dlg->PSCTransformationOption, true, false, false, 0, true},
        {dlg->m_ZTransformEachStudy, false, true, false, 1, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].box->click();
        EXPECT_EQ(dlg->PSCTransformationOption->isChecked(), steps[i].psc) << i;
        EXPECT_EQ(dlg->m_ZTransformEachStudy->isChecked(), steps[i].z) << i;
        EXPECT_EQ(dlg->m_ZTransformUsingBaselineOnly->isChecked(), steps[i].baseline) << i;
        EXPECT_EQ(doc->mdmZTransformation, steps[i].zDoc) << i;
        EXPECT_EQ(doc->glmPSCTransformation, steps[i].pscDoc) << i;
    }
    // Keeping the options: the file's own (percent) do not win.
    EXPECT_TRUE(dlg->updateNewGLMRTCFile(dir.filePath("S1_run.sdm"), true));
    EXPECT_TRUE(dlg->m_ZTransformEachStudy->isChecked());
    EXPECT_FALSE(dlg->PSCTransformationOption->isChecked());

    // Nothing to show, no file, a missing file.
    dlg->m_OutputGLMGraphs->setChecked(false);
    dlg->m_OutputGLMTables->setChecked(false);
    EXPECT_FALSE(dlg->slotFitGLM());
    EXPECT_EQ(lastMessage(feedback), "INFO: Nothing to show - neither graphs nor tables selected.");
    dlg->m_OutputGLMTables->setChecked(true);
    dlg->m_ROIGLMFile->setText(dir.filePath("none.sdm"));
    EXPECT_FALSE(dlg->slotFitGLM());
    EXPECT_TRUE(lastMessage(feedback).startsWith("ERROR: Design matrix file does not exist!"));
    dlg->m_ROIGLMFile->clear();
    EXPECT_FALSE(dlg->slotFitGLM());
    EXPECT_TRUE(lastMessage(feedback).startsWith("ERROR: No design matrix file specified."));
    // An unreadable design empties the field and the document's name.
    EXPECT_FALSE(dlg->updateNewGLMRTCFile(dir.filePath("phantom.vmr"), false));
    EXPECT_TRUE(dlg->m_ROIGLMFile->text().isEmpty());
    EXPECT_TRUE(doc->roiGLMDesignFile.isEmpty());
}

TEST_F(RegionGlmDialog, ContrastsFollowClicksBalanceAndCtrFiles)
{
    auto dlg = dialog(mdm);
    // Twelve condition predictors, A and B for each of six subjects, plus six constants.
    ASSERT_EQ(doc->NrOfPredictors, 18);
    ASSERT_EQ(dlg->ContrastListTrWdg->topLevelItemCount(), 12);
    EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItem(0)->text(1), "Subject S1: A");
    // Clicks cycle 0, +1, -1, 0; right of the icon nothing changes.
    const std::vector<int> cycle = {1, -1, 0};
    for (int w : cycle) {
        clickRow(*dlg, 2);
        EXPECT_EQ(weights(0)[2], w);
        // The row carries a code for the weight's sign rather than the weight; further down a
        // weight of -3 gives the code 2.
        EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItem(2)->data(0, Qt::UserRole).toInt(), contrastWeightSign(w));
    }
    clickRow(*dlg, 2, 25);
    EXPECT_EQ(weights(0)[2], 0);
    // A typed name gives way to the weights at the next click.
    dlg->m_ContrastName->setText("my name");
    EXPECT_EQ(doc->contrastNames[0], "my name");
    clickRow(*dlg, 0);
    EXPECT_EQ(doc->contrastNames[0], "  1  0  0  0  0  0  0  0  0  0  0  0");
    // Shift: the typed weight; then balancing +2, +4, -3 gives +1, +2, -3.
    for (const auto& [row, text] : std::vector<std::pair<int, QString>>{{0, "2"}, {1, "4"}, {2, "-3"}}) {
        feedback.inputAnswers.push_back(QVariant(text));
        clickRow(*dlg, row, 5, Qt::ShiftModifier);
    }
    dlg->BalanceBtn->click();
    EXPECT_EQ(weights(0, 3), (std::vector<int>{1, 2, -3}));
    EXPECT_EQ(dlg->m_ContrastName->text(), "  1  2 -3  0  0  0  0  0  0  0  0  0");
    // Confounds shown: listed, but not clickable.
    dlg->m_ShowConfounds->click();
    ASSERT_EQ(dlg->ContrastListTrWdg->topLevelItemCount(), 18);
    // Rows 0 to 11 are the conditions and 12 to 17 the constants, so row 14 is a confound.
    clickRow(*dlg, 14);
    EXPECT_EQ(weights(0)[14], 0);
    dlg->m_ShowConfounds->click();
    // A second contrast; the number snaps back into 1 .. 2.
    dlg->AddContrastBtn->click();
    EXPECT_EQ(dlg->NrOfContrastsLbl->text(), "/2");
    dlg->m_CurrentContrast->setValue(9);
    EXPECT_EQ(dlg->m_CurrentContrast->value(), 2);

    // Save under ".CTR" keeps the name; ".txt" gets ".ctr"; the zero contrast goes.
    feedback.fileAnswers.push_back(dir.filePath("set.CTR"));
    dlg->SaveContrastsBtn->click();
    ASSERT_TRUE(QFile::exists(dir.filePath("set.CTR")));
    EXPECT_EQ(doc->nrOfContrasts, 1);
    feedback.fileAnswers.push_back(dir.filePath("set.txt"));
    dlg->SaveContrastsBtn->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("set.txt.ctr")));
    dlg->DeleteAllBtn->click();
    // Deleting leaves one contrast of 18 zeros rather than none, so the list can be clicked on at
    // once. Loading then has to replace this empty one, not add to it.
    EXPECT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(weights(0), std::vector<int>(18, 0));
    feedback.fileAnswers.push_back(dir.filePath("set.CTR"));
    dlg->LoadContrastsBtn->click();
    ASSERT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(weights(0, 3), (std::vector<int>{1, 2, -3}));
    EXPECT_EQ(dlg->ContrastListTrWdg->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 2);

    // After a failed load no contrast is left; a click starts a new one.
    QFile bad(dir.filePath("bad.ctr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file promises three values where the design has 18 predictors.
    bad.write("FileVersion: 1\nNrOfContrasts: 1\nNrOfValues: 3\n\n\"x\"\n1\n2\n3\n");
    bad.close();
    feedback.fileAnswers.push_back(dir.filePath("bad.ctr"));
    dlg->LoadContrastsBtn->click();
    EXPECT_EQ(doc->nrOfContrasts, 0);
    clickRow(*dlg, 4);
    ASSERT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(weights(0)[4], 1);

    // Zero-predictor bookkeeping of the per-subject designs.
    std::vector<float> X = {0, 1, 2, 0, 3, 4};   // 2 rows, 3 columns
    // Takes columns before rows and returns the columns left, 3 - 1 = 2. The index it records is
    // what removeZeroPredictorNames() uses next, so the two calls belong together in this order.
    EXPECT_EQ(dlg->removeZeroPredictors(3, 2, X), 2);
    EXPECT_EQ(dlg->nrOfZeroPredictors, 1);
    EXPECT_EQ(dlg->zeroPredictorIndices[0], 0);
    doc->designPredictorNames = {"Z", "A", "Constant"};
    dlg->removeZeroPredictorNames();
    EXPECT_EQ(doc->designPredictorNames, (QStringList{"A", "Constant"}));
    // Only two names are left, so index 7 points at none of them and has to end in the error
    // message.
    dlg->zeroPredictorIndices[0] = 7;
    dlg->removeZeroPredictorNames();
    EXPECT_EQ(lastMessage(feedback), "ERROR: Name of zero predictor could not be removed from list!");
}

TEST_F(RegionGlmDialog, RandomEffectsOptionsNeedSubjectsAndTwoGroups)
{
    auto dlg = dialog(mdm);
    ASSERT_TRUE(dlg->RFXGLMOption->isEnabled());
    // One click changes several boxes: z per study and the group analysis go on, while the two
    // serial correlation outputs are disabled. A second click makes them available again.
    dlg->RFXGLMOption->click();
    EXPECT_TRUE(dlg->m_ZTransformEachStudy->isChecked());
    EXPECT_FALSE(dlg->m_OutputAllAfterSerCorrCorrection->isEnabled());
    EXPECT_FALSE(dlg->m_OutputAutocorrGraphs->isEnabled());
    EXPECT_TRUE(dlg->m_RandomEffectsAnalysis->isChecked());
    dlg->RFXGLMOption->click();
    EXPECT_TRUE(dlg->m_OutputAllAfterSerCorrCorrection->isEnabled());

    // A group value other than 1 or 2 ends the grouping with no groups.
    struct Case {
        QStringList groups;
        bool accepted;
        const char* message;
    };
    // The first row fails on the value 3. The second has valid values but only two subjects in
    // group 1, below the minimum of three. The third has three in each group and blanks around two
    // of the values.
    const std::vector<Case> cases = {
        {{"1", "1", "1", "2", "2", "3"}, false, "ERROR: At present, you may only enter group values of \"1\" and \"2\". "},
        {{"1", "1", "2", "2", "2", "2"}, false,
         "ERROR: Less than 3 subjects in group detected. Group random effects analysis not possible."},
        {{" 1", "1", "1", "2", "2 ", "2"}, true, ""},
    };
    for (const Case& c : cases) {
        // Both are reset for each case, otherwise a box or message left by the previous one could
        // make the next pass.
        dlg->m_RandomEffectsAnalysis->setChecked(false);
        feedback.messages.clear();
        const ModalCheck grouping = whenModalShows([&](QWidget* w) {
            auto* g = qobject_cast<SubjectGroupingDlg*>(w);
            ASSERT_NE(g, nullptr);
            for (int s = 0; s < 6; ++s)
                g->SubjectGroupAssignmentTblWdg->item(s, 1)->setText(c.groups[s]);
            g->OkBtn->click();
        });
        dlg->SpecifyGroupsBtn->click();
        EXPECT_TRUE(grouping.ran());
        EXPECT_EQ(doc->rfxTwoGroups, c.accepted) << c.groups.join(",").toStdString();
        EXPECT_EQ(dlg->m_RandomEffectsAnalysis->isChecked(), c.accepted);
        EXPECT_EQ(lastMessage(feedback), QString::fromLatin1(c.message));
    }
    // Separate study predictors: no random effects.
    dlg->m_SepPredsForEachStudy->click();
    EXPECT_FALSE(dlg->m_SepPredsForEachSubject->isChecked());
    EXPECT_FALSE(dlg->RFXGLMOption->isEnabled());
    EXPECT_FALSE(dlg->m_RandomEffectsAnalysis->isChecked());
    // Still 6 * 2 + 6 = 18, because each subject has exactly one run.
    EXPECT_EQ(doc->NrOfPredictors, 18);   // one predictor per condition and study, and the constants

    // One study: too few subjects for either.
    auto single = dialog(dir.filePath("S2_run.sdm"));
    // setChecked() does not emit clicked(), so the boxes can be forced into a state a user would
    // not reach; the slots are then called directly to see them object.
    single->m_SepPredsForEachSubject->setChecked(true);
    single->m_RandomEffectsAnalysis->setChecked(true);
    single->slotCheckPrerequisitesForRandomEffectsAnalysis();
    EXPECT_EQ(lastMessage(feedback), "INFO - Random effects analysis requires at least 3 subjects.");
    EXPECT_FALSE(single->m_RandomEffectsAnalysis->isChecked());
    single->slotSpecifyRandomEffectsGroups();
    EXPECT_EQ(lastMessage(feedback), "INFO - Multiple group analysis requires at least 6 subjects.");
}

TEST_F(RegionGlmDialog, PlotWindowWalkReportsNumpysNumbers)
{
    TimeCoursePlotDlg* plot = voiPlot();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(plot->ROIGLMBtn->isEnabled());
    // A made-up design stands in for the plot window's own. The dialog loads 18 predictors over
    // it, so finding 1 and "Mine" afterwards shows that it was put back.
    doc->NrOfPredictors = 1;   // the window's own design comes back afterwards
    doc->PredictorNames = {"Mine"};
    const ModalCheck run = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<ROIGLMDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), "ROIGLMDlg");
        EXPECT_TRUE(dlg->m_OutputGLMGraphs->isChecked() && dlg->m_OutputGLMTables->isChecked());
        walk(dlg, false);
    });
    // Returns only after the modal dialog has closed; the whole walk happens inside this click.
    plot->ROIGLMBtn->click();
    ASSERT_TRUE(run.ran());
    EXPECT_EQ(doc->NrOfPredictors, 1);
    EXPECT_EQ(doc->PredictorNames, QStringList{"Mine"});
    EXPECT_EQ(doc->roiGLMDesignFile, mdm);   // offered again next time
    EXPECT_EQ(doc->nrOfContrasts, 0);

    // Plots and report belong to the main window and stay open.
    QStringList titles;
    for (Plot2DDlg* p : window->findChildren<Plot2DDlg*>())
        titles << p->plotWindowTitle;
    // findChildren() promises no order useful here, so the titles are sorted before they are
    // compared. That the plots are found under the main window is also why they outlive the
    // dialog.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Autocorrelation Function of Residuals", "Autocorrelation Function of Residuals II",
                                   "GLM - Data, Model and Residuals", "GLM - Data, Model and Residuals II"}));
    const auto viewers = window->findChildren<HTMLInfosDlg*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0]->windowTitle(), dir.filePath("ROI_GLM_Info.html"));

    QString out;
    // The script z-transforms each run, checks the written design matrix against its own and fits
    // 240 points on 18 predictors, leaving 222 residual degrees of freedom. For the corrected
    // tables it takes the residuals' lag-1 correlation rho and refits y[t] - rho * y[t-1], which
    // costs one row: 239 points, 221 degrees. A cell may differ by 1.5 units of its last decimal
    // or by 3e-5 of its value, whichever is larger: at three decimals 0.0015 for small numbers,
    // 0.03 at 1000.
    ASSERT_TRUE(runPython(kReference, out, {dir.path(), "glm"})) << out.toStdString();
    // Mismatches are only printed and do not stop the script, so a successful run alone proves
    // nothing.
    EXPECT_FALSE(out.contains("BAD")) << out.toStdString();
    // A full comparison has 93 cells for each of the two fits and 18 for the groups, 204 in all.
    // The minimum catches a report whose tables were passed over.
    EXPECT_GE(cellsCompared(out), 200) << out.toStdString();

    // The hidden VOI fit of the tables stores the same betas (beta, se, t, p each).
    const QStringList lines = out.split('\n');
    std::vector<double> betas;
    for (const QString& l : lines)
        if (l.startsWith("BETAS"))
            betas = parseNumbers(l.mid(5));
    // The script prints the condition betas of the uncorrected fit and leaves the six constants
    // out.
    ASSERT_EQ(betas.size(), 12u);
    RegionGlmCallerOptions options;
    // The same settings the MDM carries, z per study and predictors per subject; with others the
    // betas would not be comparable.
    options.zTransformation = 1;
    options.separatePredictors = 2;
    std::vector<RegionGlmStore> stores;
    // Fits the VOI at index 0 without a dialog and fills one store for each index asked for.
    ASSERT_TRUE(window->fitVOIGLMs(doc, mdm, {0}, options, stores));
    ASSERT_EQ(stores.size(), 1u);
    const RegionGlmStore& s = stores[0];
    EXPECT_EQ(s.kind, RegionGlmStore::Kind::RegionFit);
    // Constants have no results here, though their names are counted among the 18 below. The beta
    // of predictor j is at 4 * j, so the one of predictor 3 is at index 12.
    ASSERT_EQ(s.roiGLMResults.size(), 4u * 12u);
    EXPECT_EQ(s.roiGLMNrOfSubjects, 6);
    EXPECT_EQ(s.roiGLMNrOfConstantBetas, 6);
    EXPECT_EQ(s.roiGLMPredictorNames.size(), 18);
    for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(s.roiGLMResults[size_t(4 * j)], betas[size_t(j)], 1e-4 * std::max(1.0, std::fabs(betas[size_t(j)])));
    // The main window keeps a copy of this fit as its current store.
    EXPECT_EQ(window->regionGlmStore.roiGLMResults, s.roiGLMResults);
}

TEST_F(RegionGlmDialog, PerSubjectFitPageMatchesLstsqAndScipy)
{
    TimeCoursePlotDlg* plot = voiPlot();
    ASSERT_NE(plot, nullptr);
    const ModalCheck run = whenModalShows([&](QWidget* w) { walk(qobject_cast<ROIGLMDlg*>(w), true); });
    plot->ROIGLMBtn->click();
    ASSERT_TRUE(run.ran());
    // A reference, so it follows whatever the window stores later; the failure check below
    // therefore needs a real copy.
    const RegionGlmStore& store = window->regionGlmStore;
    ASSERT_EQ(store.kind, RegionGlmStore::Kind::PerSubject);
    ASSERT_EQ(store.roiGLMNrOfSubjects, 6);
    // Three betas for each of six subjects, in the order A, B, constant, with no standard errors
    // in between. This is the order of the script's VALUES line, so the two can be compared index
    // by index.
    ASSERT_EQ(store.roiGLMResults.size(), 18u);
    EXPECT_EQ(store.roiGLMPredictorNames, (QStringList{"A", "B"}));
    EXPECT_EQ(store.roiGLMSubjectIDs, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
    QString out;
    // In this mode the script fits each subject alone on A, B and a constant, then compares A - 2
    // * B of subjects 1 to 3 with plain A of subjects 4 to 6, on 6 - 2 = 4 degrees of freedom.
    ASSERT_TRUE(runPython(kReference, out, {dir.path(), "rfx"})) << out.toStdString();
    EXPECT_FALSE(out.contains("BAD")) << out.toStdString();
    // Four cells for each subject and six of the group test make exactly 30, so a single cell left
    // out fails here.
    EXPECT_GE(cellsCompared(out), 30) << out.toStdString();
    std::vector<double> values;
    for (const QString& l : out.split('\n'))
        if (l.startsWith("VALUES"))
            values = parseNumbers(l.mid(6));
    ASSERT_EQ(values.size(), 18u);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_NEAR(store.roiGLMResults[i], values[i], 1e-4 * std::max(1.0, std::fabs(values[i]))) << i;

    // A failing per-subject fit leaves the store as it was.
    const RegionGlmStore before = store;
    // The MDM still lists this run, so the fit meets a study it cannot read.
    QFile::remove(dir.filePath("S4_run.vtc"));
    RegionGlmCallerOptions options;
    options.zTransformation = 1;
    options.separatePredictors = 2;
    EXPECT_FALSE(window->fitVOIRFXGLMForANCOVA(doc, 0, mdm, options));
    EXPECT_EQ(window->regionGlmStore.roiGLMResults, before.roiGLMResults);
    // An SDM describes one run and so has no subjects to compare; it is turned down with a message
    // of its own.
    EXPECT_FALSE(window->fitVOIRFXGLMForANCOVA(doc, 0, dir.filePath("S1_run.sdm"), options));
    EXPECT_EQ(lastMessage(feedback), "INFO - Only multi-subject design matrix (MDM) files can be used for ROI RFX GLMs!");
}

TEST_F(RegionGlmDialog, SingleVoiGlmReportsUnderTheVoisName)
{
    RegionGlmCallerOptions options;
    options.tables = true;
    // computeSingleVOIGLM() opens the dialog itself and waits for it, so the callback only has to
    // confirm how it was called and press the fit button.
    const ModalCheck run = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<ROIGLMDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->calledFromROIDlg && dlg->singleVOIGLMFromROIDlg);
        dlg->FitGLMBtn->click();
    });
    EXPECT_TRUE(window->computeSingleVOIGLM(doc, 0, dir.filePath("S3_run.sdm"), options));
    EXPECT_TRUE(run.ran());
    QFile report(dir.filePath("ROI_GLM_Info.html"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray html = report.readAll();
    // The name in the heading comes from the VOI file, as no plot window is involved.
    EXPECT_TRUE(html.contains("<h1 align=\"center\"> VOI motor - GLM Results</h1>")) << html.left(600).constData();
    EXPECT_FALSE(html.contains("Model | Confounds"));   // one study
    // One run of 40 volumes, not the 240 of the six-run design.
    EXPECT_TRUE(html.contains("data points = 40 &nbsp;"));
    EXPECT_FALSE(QFile::exists(dir.filePath("$temp$.mdm")));
    // Without the hook the plot windows' button is off.
    g_TimeCoursePlotHooks.runROIGLMDlg = nullptr;
    TimeCoursePlotDlg* plot = voiPlot();
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(plot->ROIGLMBtn->isEnabled());
}

}  // namespace
