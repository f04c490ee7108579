#pragma once
// Changes the data files of a functional project rather than its header: the
// data prefix, the slice order (reverse or un-interleave), and mirroring,
// rotating and shifting of every slice image. Each action calls one document
// method; all but "Shift" close the dialog afterwards.
//
//   FMRPropertiesOptionsDlg dlg(propertiesDlg);
//   dlg.bind(doc);   // presets the controls
//   (void)runDialogOver(dlg, doc);   // ends when doc goes with its window

#include "ui_fmr_properties_options_dlg.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class CerebrixZnDoc;

// The document methods the actions call (tests replace them).
struct FMRProjectFileActions {
    std::function<bool(CerebrixZnDoc&, const QString&)> changeSTCPrefix;
    std::function<bool(CerebrixZnDoc&)> reverseSliceOrder;
    std::function<bool(CerebrixZnDoc&)> uninterleaveSliceOrder;
    std::function<bool(CerebrixZnDoc&, bool horizontal)> flipSlices;
    std::function<bool(CerebrixZnDoc&, int degrees)> rotateSlices;
    std::function<bool(CerebrixZnDoc&, int count, bool horizontal, bool cyclic)> shiftSlices;
};
// The document's own methods.
FMRProjectFileActions documentFMRProjectFileActions();

class FMRPropertiesOptionsDlg : public QDialog, public Ui::FMRPropertiesOptionsDlg
{
    Q_OBJECT

public:
    explicit FMRPropertiesOptionsDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;
    FMRProjectFileActions actions = documentFMRProjectFileActions();

    // Binds the document and presets the controls from it.
    void bind(CerebrixZnDoc* document);

public slots:
    void selectUnInterleaveSliceOrderOption();
    void selectReverseSliceOrderOption();
    void selectNewSTCPrefixOption();
    void selectFlipHorizontallyOption();
    void selectFlipVerticallyOption();
    void selectShiftHorizontallyOption();
    void selectShiftVerticallyOption();
    void changeSTCPrefix();
    void editSliceOrder();
    void flipSlices();
    void rotateSlices();
    void shiftSlices();
};
