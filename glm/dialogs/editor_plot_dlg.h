#pragma once
// What the design and the reference editors share: the canvas before the
// condition list, redrawn only when asked, the list shown and hidden, and the
// mouse over the plot (a move selects the condition under it, a click fills
// that condition or edits the segment under it). An editor says which run it
// draws, adds its curves and makes the edits.
//
//   class MyEditor : public EditorPlotDlg { ... };
//   ui->setupUi(this); setUpPlot(ui->TopRow, editorPlotControlsOf(*ui));

#include "glm/dialogs/editor_plot.h"
#include "protocols/protocol_state.h"

#include <QDialog>

#include <vector>

class QBoxLayout;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class RenderArea;

// The run an editor's plot is drawn over.
struct EditorPlotRun {
    int nrOfTimePoints = 0;
    int timeResolution = 1;
    float repetitionTime = 0.0f;
    const std::vector<ProtocolCondition>* conditions = nullptr;   // never null
    bool milliseconds() const { return timeResolution == 2; }
};

// The plot controls that both editors' forms name alike.
struct EditorPlotControls {
    QListWidget* conditionList = nullptr;
    QCheckBox* useProtocol = nullptr;
    QSpinBox* segmentSize = nullptr;
    QSpinBox* segmentOffset = nullptr;
    QPushButton* protocolButton = nullptr;
};

template <class Form>
EditorPlotControls editorPlotControlsOf(const Form& f)
{
    return {f.m_ConditionList, f.m_UseProtocol, f.m_SegmentSize, f.m_SegmentOffset, f.ProtocolBtn};
}

class EditorPlotDlg : public QDialog
{
    Q_OBJECT

public:
    RenderArea* renderArea = nullptr;
    ProtocolState displayProtocol;      // colours and pens of the plot
    bool redrawPending = true;

    EditorPlotLayout plotLayout() const;

public slots:
    void clickedProtocol();
    void slotConditionFromList(QListWidgetItem* item);

protected:
    // The divisors of the plot layout (see editorPlotLayout).
    EditorPlotDlg(QWidget* parent, float widthDivisor, float heightDivisor);

    // After setupUi: the canvas goes first into row, the list starts hidden,
    // and the protocol and segment controls redraw.
    void setUpPlot(QBoxLayout* row, const EditorPlotControls& controls);
    // The plot is drawn again at the next paint.
    void requestRedraw();
    QColor timeCourseColor() const;

    virtual EditorPlotRun plotRun() const = 0;
    // The editor's axis, curves and bars; the run and the display settings are in.
    virtual void fillPlot(EditorPlotInput& in) const = 0;
    // A redraw with what goes with it in the editor.
    virtual void redraw() { requestRedraw(); }
    // A right (fill 1) or left (fill 0) pick of condition c on the plot or in the list.
    virtual void pickCondition(int c, bool right, Qt::KeyboardModifiers modifiers) = 0;
    // A click on the segment of 1-based time points first to last.
    virtual void editSegment(int first, int last, bool right, bool shift) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    EditorPlotControls plotControls;

private:
    void drawPlot();

    float widthDivisor, heightDivisor;
};
