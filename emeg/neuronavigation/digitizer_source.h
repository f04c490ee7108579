#pragma once
// Where live marker frames come from. A source delivers, on the GUI thread,
// one raw triple per channel and the state of the pen button for every
// frame while it runs. No digitizer device is driven here: DmpReplaySource
// plays a recorded marker movie on a timer as if it came live, the button
// read from the pen-button channel (marker seen = pressed). A device driver
// would be one more source. The button's channel must carry no marker (the
// view gives -1, no button, when it does): a marker channel is seen in
// nearly every frame, which would hold the button down.
//
//   DmpReplaySource source(movie, penButtonChannel);
//   source.setPenButtonChannel(-1);                    // markers only, the button stays up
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
    // The channel that carries the pen button; -1: none, the button stays up.
    void setPenButtonChannel(int channel) { m_buttonChannel = channel; }
    int penButtonChannel() const { return m_buttonChannel; }

signals:
    void frameArrived(const std::vector<C3dVector>& triples, bool penButtonDown);
    // The source ended by itself (the end of a recording).
    void finished();

protected:
    int m_buttonChannel = -1;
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
    // Emits the next sample at once (the timer's step).
    void step();

private:
    MarkerMovie m_movie;
    int m_next = 0;
    QTimer m_timer;
};
