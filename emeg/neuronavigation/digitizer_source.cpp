/*
 * Replays a recorded marker movie through the live-frame signal, one sample per timer tick, and
 * reports the end one tick after the last sample.
 */
#include "emeg/neuronavigation/digitizer_source.h"

DmpReplaySource::DmpReplaySource(MarkerMovie movie, int penButtonChannel, int intervalMs, QObject* parent)
    : DigitizerSource(parent), m_movie(std::move(movie))
{
    setPenButtonChannel(penButtonChannel);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DmpReplaySource::step);
}

void DmpReplaySource::start()
{
    if (!m_movie.loaded())
        return;
    m_next = 0;
    m_timer.start();
}

void DmpReplaySource::stop()
{
    m_timer.stop();
}

void DmpReplaySource::step()
{
    if (m_next >= m_movie.samples) {
        stop();
        emit finished();
        return;
    }
    std::vector<C3dVector> triples(size_t(m_movie.channels));
    for (int c = 0; c < m_movie.channels; ++c)
        triples[size_t(c)] = m_movie.raw(m_next, c);
    const bool pressed = m_buttonChannel >= 0 && m_buttonChannel < m_movie.channels &&
                         markerSeen(triples[size_t(m_buttonChannel)].x);
    // Advanced before the signal, so that a directly connected slot may call start(): its reset of
    // the index to 0 is not changed afterwards.
    ++m_next;
    emit frameArrived(triples, pressed);
}
