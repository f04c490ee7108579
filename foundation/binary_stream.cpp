/*
 * Moves numbers, byte blocks and zero-ended text between memory and a device through a QDataStream
 * whose byte order is set once at construction. Raw blocks pass by that byte order, so m_swap
 * tells the array templates whether elements need reversing. Failure is sticky: nothing sets m_ok
 * back to true, and readRaw, skip, seek and writeRaw refuse to work once it is false.
 */
#include "foundation/binary_stream.h"

#include <QIODevice>

#include <algorithm>

namespace {

bool differsFromMachine(StreamByteOrder order)
{
    // A big-endian stream on a little-endian machine compares true with false and yields true:
    // swap.
    const bool bigStream = order == StreamByteOrder::BigEndian;
    return bigStream != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

QDataStream::ByteOrder streamOrder(StreamByteOrder order)
{
    return order == StreamByteOrder::BigEndian ? QDataStream::BigEndian : QDataStream::LittleEndian;
}

}  // namespace

BinaryReader::BinaryReader(QIODevice* device, StreamByteOrder order)
    : m_device(device), m_stream(device), m_order(order), m_swap(differsFromMachine(order))
{
    m_stream.setByteOrder(streamOrder(order));
    m_stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

bool BinaryReader::readRaw(char* out, qint64 bytes)
{
    // A negative count fails the reader for good; a count of zero succeeds and reads nothing.
    if (!m_ok || bytes < 0)
        return m_ok = false;
    qint64 done = 0;
    while (done < bytes) {
        // readRawData takes an int count; read big blocks in pieces.
        const int chunk = int(std::min<qint64>(bytes - done, qint64(1) << 30));
        const int got = m_stream.readRawData(out + done, chunk);
        // A short piece fails the whole call, but bytes already copied stay in out.
        if (got != chunk)
            return m_ok = false;
        done += got;
    }
    return true;
}

bool BinaryReader::readZString(QString& out, int maxLength)
{
    QByteArray bytes;
    char c = 0;
    while (true) {
        if (!readRaw(&c, 1))
            return false;
        if (c == 0)
            break;
        // Characters beyond maxLength are still consumed, so the next read starts behind the zero
        // byte: with maxLength 3, "abcde" gives "abc" and uses six bytes.
        if (bytes.size() < maxLength)
            bytes.append(c);
    }
    out = QString::fromLatin1(bytes);
    return true;
}

bool BinaryReader::skip(qint64 bytes)
{
    if (!m_ok)
        return false;
    if (m_stream.skipRawData(int(bytes)) != bytes)
        m_ok = false;
    return m_ok;
}

bool BinaryReader::seek(qint64 position)
{
    // A position equal to the size is accepted and leaves the reader at the end.
    if (!m_ok || !m_device || position < 0 || position > m_device->size() || !m_device->seek(position))
        return m_ok = false;
    m_stream.resetStatus();
    return true;
}

bool BinaryReader::atEnd() const
{
    return m_stream.atEnd();
}

qint64 BinaryReader::pos() const
{
    return m_device ? m_device->pos() : 0;
}

BinaryWriter::BinaryWriter(QIODevice* device, StreamByteOrder order)
    : m_device(device), m_stream(device), m_swap(differsFromMachine(order))
{
    m_stream.setByteOrder(streamOrder(order));
    m_stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

bool BinaryWriter::writeRaw(const char* data, qint64 bytes)
{
    if (!m_ok)
        return false;
    qint64 done = 0;
    while (done < bytes) {
        const int chunk = int(std::min<qint64>(bytes - done, qint64(1) << 30));
        if (m_stream.writeRawData(data + done, chunk) != chunk)
            return m_ok = false;
        done += chunk;
    }
    return true;
}

bool BinaryWriter::writeZString(const QString& text)
{
    // Characters outside Latin-1 do not survive this conversion.
    const QByteArray bytes = text.toLatin1();
    return writeRaw(bytes.constData(), bytes.size()) && writeRaw("", 1);
}
