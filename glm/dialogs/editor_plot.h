#pragma once
// The plot of the design and reference editors: protocol blocks or segment
// lines, the time and value axes, millisecond event bars and the curves,
// painted into the canvas image.
//
//   EditorPlotInput in; in.curves.push_back({values.data(), Qt::white});
//   drawEditorPlot(renderArea->pixmap, in);

#include "glm/design_editor_model.h"

#include <QColor>
#include <QImage>

#include <vector>

class QListWidget;
class QMouseEvent;
class QWidget;

struct EditorPlotCurve {
    const float* values = nullptr;
    QColor color;
};

struct EditorPlotInput {
    int nrOfTimePoints = 0;
    int timeResolution = 1;
    float repetitionTime = 0.0f;
    const std::vector<ProtocolCondition>* conditions = nullptr;
    bool useProtocol = false;
    int segSize = 10, segOffset = 0;
    int timeCourseThick = 3, referenceFuncThick = 3;
    QColor referenceFuncColor{0, 0, 80}, backgroundColor{0, 0, 0}, textColor{255, 255, 255};
    std::vector<EditorPlotCurve> curves;
    std::vector<EditorMsEvent> bars;   // drawn when useProtocol in milliseconds
    std::array<float, 2> axis{-0.5f, 1.5f};
    float widthDivisor = 565.0f, heightDivisor = 145.0f;
    bool msCurveCentred = true;        // ms x of a point: (t - 0.5) x xs, else (t - 1) x xs
};

void drawEditorPlot(QImage& image, const EditorPlotInput& in);

// The condition list of both editors: names with a block of their colour.
void fillConditionList(QListWidget* list, const std::vector<ProtocolCondition>& conditions);
// The value of a condition fill: asked for while Control is held; the passed
// value when the question is cancelled or left empty.
float askConditionValue(QWidget* parent, float value, Qt::KeyboardModifiers modifiers);
// Canvas position of a mouse event; false outside the canvas.
bool canvasPoint(const QWidget* canvas, const QMouseEvent* event, QPoint& pos);
// Makes the condition under canvas x the list's current row (mouse moves).
void selectConditionUnderX(QListWidget* list, const std::vector<ProtocolCondition>& conditions,
                           const EditorPlotLayout& layout, int x, int timeResolution, float tr);
// A millisecond protocol without a TR: says so and returns true.
bool refuseWithoutTR(QWidget* parent, bool milliseconds, float tr);
