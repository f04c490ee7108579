#pragma once
// Binary streams for every file format: little-endian unless a reader of a
// foreign format asks for big-endian, single-precision floats, zero-ended
// Latin-1 strings, bulk arrays, and checked reads. Once a read runs
// past the end of the data the reader is marked truncated and every later read
// fails, so a reader checks `ok()` once after a block of fields.
//
//   BinaryReader in(&file);
//   qint16 version = 0; in.read(version);
//   std::vector<quint8> voxels(n); in.readArray(voxels.data(), n);
//   if (!in.ok()) { why = "file is shorter than its header promises"; return false; }

#include <QByteArray>
#include <QDataStream>
#include <QSysInfo>
#include <QString>

#include <cstdint>
#include <type_traits>

class QIODevice;

// Byte order of a stream; the system's own files are always little-endian.
enum class StreamByteOrder { LittleEndian, BigEndian };

class BinaryReader
{
public:
    explicit BinaryReader(QIODevice* device, StreamByteOrder order = StreamByteOrder::LittleEndian);

    template <typename T>
    bool read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "read() takes numbers");
        if (!m_ok)
            return false;
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            m_stream.setFloatingPointPrecision(std::is_same_v<T, float> ? QDataStream::SinglePrecision
                                                                       : QDataStream::DoublePrecision);
            m_stream >> value;
        } else if constexpr (sizeof(T) == 1) {
            char c = 0;
            if (m_stream.readRawData(&c, 1) != 1) {
                m_ok = false;
                return false;
            }
            value = static_cast<T>(c);
            return true;
        } else {
            m_stream >> value;
        }
        if (m_stream.status() != QDataStream::Ok)
            m_ok = false;
        return m_ok;
    }

    // Reads `count` numbers into `out` (a raw block when the stream's order is
    // the machine's, swapped otherwise).
    template <typename T>
    bool readArray(T* out, qint64 count)
    {
        static_assert(std::is_arithmetic_v<T>, "readArray() takes numbers");
        if (!readRaw(reinterpret_cast<char*>(out), count * qint64(sizeof(T))))
            return false;
        if constexpr (sizeof(T) > 1) {
            if (m_swap) {
                for (qint64 i = 0; i < count; ++i)
                    out[i] = swapped(out[i]);
            }
        }
        return true;
    }

    bool readRaw(char* out, qint64 bytes);
    // Reads bytes up to and including a zero byte; at most maxLength characters are kept.
    bool readZString(QString& out, int maxLength = 1 << 20);
    bool skip(qint64 bytes);
    // Moves to an absolute position; false (and not ok) when it lies outside the data.
    bool seek(qint64 position);

    bool ok() const { return m_ok; }
    bool atEnd() const;
    qint64 pos() const;
    QIODevice* device() const { return m_device; }
    StreamByteOrder byteOrder() const { return m_order; }

private:
    template <typename T>
    static T swapped(T v)
    {
        T r;
        auto* s = reinterpret_cast<unsigned char*>(&v);
        auto* d = reinterpret_cast<unsigned char*>(&r);
        for (size_t i = 0; i < sizeof(T); ++i)
            d[i] = s[sizeof(T) - 1 - i];
        return r;
    }

    QIODevice* m_device;
    QDataStream m_stream;
    StreamByteOrder m_order;
    bool m_swap;
    bool m_ok = true;
};

class BinaryWriter
{
public:
    explicit BinaryWriter(QIODevice* device, StreamByteOrder order = StreamByteOrder::LittleEndian);

    template <typename T>
    bool write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "write() takes numbers");
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            m_stream.setFloatingPointPrecision(std::is_same_v<T, float> ? QDataStream::SinglePrecision
                                                                       : QDataStream::DoublePrecision);
            m_stream << value;
        } else if constexpr (sizeof(T) == 1) {
            const char c = static_cast<char>(value);
            return writeRaw(&c, 1);
        } else {
            m_stream << value;
        }
        if (m_stream.status() != QDataStream::Ok)
            m_ok = false;
        return m_ok;
    }

    template <typename T>
    bool writeArray(const T* data, qint64 count)
    {
        static_assert(std::is_arithmetic_v<T>, "writeArray() takes numbers");
        if constexpr (sizeof(T) > 1) {
            if (m_swap) {
                for (qint64 i = 0; i < count; ++i)
                    if (!write(data[i]))
                        return false;
                return true;
            }
        }
        return writeRaw(reinterpret_cast<const char*>(data), count * qint64(sizeof(T)));
    }

    bool writeRaw(const char* data, qint64 bytes);
    // Writes the text as Latin-1 bytes followed by one zero byte.
    bool writeZString(const QString& text);

    bool ok() const { return m_ok; }

private:
    QIODevice* m_device;
    QDataStream m_stream;
    bool m_swap;
    bool m_ok = true;
};
