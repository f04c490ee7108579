#pragma once
// The single-trial maps of a document: the protocol's trials (in volumes),
// the one "TRIAL" predictor as the document's design, one map per trial over
// the linked VTC, saved beside it as "<VTC>_Trials.vmp".
//
//   SingleTrialChoice c{SingleTrialKind::TValues, 100.0f, 5, 15};
//   SingleTrialResult r = runSingleTrialGLMOnDocument(doc, /*anatomical*/ true, c);
//   if (!r.message.isEmpty()) showInfoMessageBox(r.message);

#include "multivariate/single_trial.h"

class CerebrixZnDoc;

struct SingleTrialChoice {
    SingleTrialKind kind = SingleTrialKind::TValues;
    float excludeBelow = 100.0f;
    int pre = 5;
    int post = 15;
};

struct SingleTrialResult {
    bool ran = false;            // maps were computed (anatomical document)
    bool designMade = false;     // the trial design exists (window plot)
    QString message;             // refusal or failure text, empty when silent
    SingleTrialDesign design;
    QString savedFile;
};

SingleTrialResult runSingleTrialGLMOnDocument(CerebrixZnDoc& doc, bool anatomical, const SingleTrialChoice& choice);
