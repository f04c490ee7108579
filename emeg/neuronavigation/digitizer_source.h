#pragma once
// Where live marker frames come from. A source delivers, on the GUI thread,
// one raw triple per channel and the state of the pen button for every
// frame while it runs. No digitizer device is driven here: DmpReplaySource
// plays a recorded marker movie on a timer as if it came live, the button
// read from the pen-button channel (marker seen = pressed). A device driver
// would be one more source.
//
//   DmpReplaySource source(movie, penButtonChannel);
//   QObject::connect(&source, &DigitizerSource::frameArrived, view, &View::showLiveFrame);
//   source.start();

#include "emeg/neuronavigation/marker_movie.h"

#include <QObject>
#include <QTimer>

#include <vector>

class DigitizerSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    void frameArrived(const std::vector<C3dVector>& triples, bool penButtonDown);
    // The source ended by itself (the end of a recording).
    void finished();
};

class DmpReplaySource : public DigitizerSource
{
    Q_OBJECT
public:
    // Plays `movie` once, one sample every `intervalMs` milliseconds.
    DmpReplaySource(MarkerMovie movie, int penButtonChannel, int intervalMs = 40, QObject* parent = nullptr);
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_timer.isActive(); }
    int nextSample() const { return m_next; }
    // Emits the next sample at once (the timer's step).
    void step();

private:
    MarkerMovie m_movie;
    int m_buttonChannel = 0;
    int m_next = 0;
    QTimer m_timer;
};
