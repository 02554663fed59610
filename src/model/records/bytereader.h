#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zorvo {

// Bytes read in order, from memory or from a file a piece at a time. Nothing
// is read past the end: every read first checks that the bytes are there and
// fails, reading nothing, otherwise.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual qsizetype remaining() const = 0;
    virtual bool read(void *target, qsizetype n) = 0;
    virtual bool skip(qsizetype n) = 0;

    bool atEnd() const { return remaining() <= 0; }
    bool readInt32(std::int32_t &value) { return read(&value, sizeof value); }

    // A record's raw bytes, as they lie in the file.
    template<typename Record> bool readRecord(Record &record)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        return read(&record, sizeof(Record));
    }

    // The next n bytes as an array of their own.
    bool readBytes(qsizetype n, QByteArray &bytes)
    {
        if (n < 0 || n > remaining()) {
            return false;
        }
        bytes.resize(n);
        return read(bytes.data(), n);
    }
};

// Reads the parts of a file held in memory.
class ByteReader final : public ByteSource {
public:
    ByteReader(const char *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }

    qsizetype remaining() const override { return m_size - m_pos; }
    qsizetype position() const { return m_pos; }
    const char *current() const { return m_data + m_pos; }

    bool read(void *target, qsizetype n) override
    {
        if (n < 0 || n > remaining()) {
            return false;
        }
        if (n > 0) {
            std::memcpy(target, m_data + m_pos, std::size_t(n));
        }
        m_pos += n;
        return true;
    }

    // Hands out the next n bytes without copying them.
    bool take(qsizetype n, const char *&start)
    {
        if (n < 0 || n > remaining()) {
            return false;
        }
        start = m_data + m_pos;
        m_pos += n;
        return true;
    }

    bool skip(qsizetype n) override
    {
        const char *ignored = nullptr;
        return take(n, ignored);
    }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

template<typename Record> void appendRecord(QByteArray &out, const Record &record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    out.append(reinterpret_cast<const char *>(&record), qsizetype(sizeof(Record)));
}

inline void appendInt32(QByteArray &out, std::int32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

} // namespace zorvo
