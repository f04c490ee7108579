#pragma once
// Reads numbers at fixed byte positions of a block in memory, in a chosen
// byte order. A read that would pass the end yields 0, as a header reader
// at a position beyond the file does.
//
//   ByteView v(bytes, /*bigEndian=*/true);
//   const double thickness = v.f64(1544);

#include <QByteArray>
#include <QtEndian>

#include <cstring>

class ByteView
{
public:
    ByteView(const QByteArray& bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}

    bool has(qint64 pos, qint64 count) const { return pos >= 0 && count >= 0 && pos + count <= m_bytes.size(); }

    quint8 u8(qint64 pos) const { return has(pos, 1) ? quint8(m_bytes[qsizetype(pos)]) : 0; }
    quint16 u16(qint64 pos) const { return has(pos, 2) ? load<quint16>(pos) : 0; }
    qint32 i32(qint64 pos) const { return has(pos, 4) ? load<qint32>(pos) : 0; }
    float f32(qint64 pos) const
    {
        if (!has(pos, 4))
            return 0.0f;
        const quint32 bits = load<quint32>(pos);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64(qint64 pos) const
    {
        if (!has(pos, 8))
            return 0.0;
        const quint64 bits = load<quint64>(pos);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }

private:
    template <typename T>
    T load(qint64 pos) const
    {
        const void* p = m_bytes.constData() + pos;
        return m_big ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }

    const QByteArray& m_bytes;
    bool m_big;
};
