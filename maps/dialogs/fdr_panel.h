#pragma once
// The FDR and threshold panel of the map dialogs: the "Use FDR" / "Use
// statistic value" choice and the FDR group (c(V) choice, q as a combo of the
// map's FDR-table levels or a typed spin box, the read-only count of tested
// values), with the rules the dialogs share. The panel holds no map: each
// dialog reads and writes its own map's fields and calls the rules.
//
//   m_fdr.addModeChoice(ThresholdingGrpBx, kNames);              // or bind the form's widgets
//   m_fdr.buildGroup(this, {kNames, "False Discovery Rate (FDR)", true, false, false});
//   m_fdr.statisticFields = {MinStatValueDSpBx, MaxStatValueDSpBx};
//   m_fdr.offerFdr(hasTable);
//   m_fdr.showMode(map.useFDR);
//   m_fdr.fillLevels(map.fdrTable, row);
//   if (auto t = m_fdr.levelThreshold(map.fdrTable, row)) map.threshMin = *t;

#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Object names of the panel's widgets, as each dialog's tests and scripts know them.
struct FdrPanelNames {
    const char* useFdr;
    const char* useStatistic;
    const char* group;
    const char* cVEquals1;
    const char* cVCorrection;
    const char* q;
    const char* count;
};

struct FdrGroupLayout {
    FdrPanelNames names;
    QString title;
    bool qFromLevels = true;   // q from the map's FDR table (combo) or typed (spin box, 0..1)
    bool qFirst = false;       // rows q, c(V) = 1, c(V) = ln(V) + E, count; else c(V) = ln(V) + E, c(V) = 1, q, count
    bool flat = false;
};

class FdrPanel
{
public:
    QRadioButton* useFdr = nullptr;
    QRadioButton* useStatistic = nullptr;
    QGroupBox* group = nullptr;
    QRadioButton* cVEquals1 = nullptr;
    QRadioButton* cVCorrection = nullptr;
    QLabel* qLabel = nullptr;
    QComboBox* qLevels = nullptr;      // one of qLevels, qValue
    QDoubleSpinBox* qValue = nullptr;
    QLabel* countLabel = nullptr;
    QLineEdit* count = nullptr;
    // The statistic-value thresholds the FDR mode locks.
    std::vector<QWidget*> statisticFields;
    // Whether the c(V) choice is switched on and off with the mode.
    bool cVFollowsMode = true;

    // The two radios, into the group's grid (rows 0 and 1) or box layout.
    void addModeChoice(QGroupBox* thresholding, const FdrPanelNames& names);
    // The FDR group with its grid; parent may be null when a layout takes it.
    void buildGroup(QWidget* parent, const FdrGroupLayout& layout);

    QWidget* qField() const;
    // FDR mode locks the statistic values and frees q, the count (and c(V)).
    void enableForMode(bool fdr) const;
    void showMode(bool fdr) const;
    // With no map selected: thresholds, q and count off; the c(V) choice stays.
    void disableForNoMap() const;
    // A map without FDR table offers no FDR: the radio, q and the c(V) choice are off;
    // a map with one offers it again.
    void offerFdr(bool hasTable) const;
    // Keeps FDR only where it is allowed, else turns to the statistic value; true for FDR.
    bool settleMode(bool fdrAllowed) const;
    void setcVIsOne(bool one) const;

    // Rows of a 3-column FDR table: q, threshold for c(V) = 1, threshold for c(V) = ln(V) + E.
    static int levelCount(const std::vector<float>& table) { return int(table.size() / 3); }
    // The q levels into the combo, row `current` chosen (when there is one).
    void fillLevels(const std::vector<float>& table, int current) const;
    // The threshold of a row for the chosen c(V); nothing for a row the table lacks.
    std::optional<float> levelThreshold(const std::vector<float>& table, int row) const;
};
