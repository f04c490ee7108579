#pragma once
// How often each 16-bit value occurs, counted piece after piece into four
// 32-bit tables (so that runs of one value, the background, do not wait on
// one counter) that are added into 64-bit totals before any could overflow.
// The tables come as zeroed room the system hands over as it is touched: a
// count of 12-bit data touches a sixteenth of their pages.
//
//   ValueCountTables t;
//   t.start();             // throws std::bad_alloc
//   t.add(values, n);      // as often as pieces come
//   std::vector<std::uint64_t> sum(65536, 0);
//   t.addTo(sum);

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

class ValueCountTables {
public:
    static constexpr std::size_t kValues = 65536;

    [[nodiscard]] bool started() const { return bool(m_tables); }
    void start() { m_tables = zeroed<std::uint32_t>(4 * kValues); }
    void add(const std::uint16_t* v, std::size_t n)
    {
        // Each table counts at most a quarter of the values between two flushes.
        constexpr std::size_t kFlushAfter = std::size_t(1) << 32, kPiece = std::size_t(1) << 15;
        for (std::size_t done = 0; done < n; done += kPiece) {
            const std::size_t m = std::min(kPiece, n - done);
            if (m_sinceFlush + m > kFlushAfter)
                flush();
            count(v + done, m);
            m_sinceFlush += m;
        }
    }
    // Adds all that was counted to `sum` (kValues entries).
    void addTo(std::vector<std::uint64_t>& sum) const
    {
        if (!started())
            return;
        const std::uint32_t* t = m_tables.get();
        for (std::size_t v = 0; v < kValues; ++v)
            sum[v] += (m_totals ? m_totals[v] : 0) + std::uint64_t(t[v]) + t[v + kValues] + t[v + 2 * kValues] +
                      t[v + 3 * kValues];
    }

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    template <class T>
    static std::unique_ptr<T[], Free> zeroed(std::size_t n)
    {
        T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (!p)
            throw std::bad_alloc();
        return std::unique_ptr<T[], Free>(p);
    }
    void count(const std::uint16_t* v, std::size_t n)
    {
        std::uint32_t* const t0 = m_tables.get();
        std::uint32_t* const t1 = t0 + kValues;
        std::uint32_t* const t2 = t1 + kValues;
        std::uint32_t* const t3 = t2 + kValues;
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++t0[v[i]];
            ++t1[v[i + 1]];
            ++t2[v[i + 2]];
            ++t3[v[i + 3]];
        }
        for (; i < n; ++i)
            ++t0[v[i]];
    }
    void flush()
    {
        if (!m_totals)
            m_totals = zeroed<std::uint64_t>(kValues);
        std::uint32_t* t = m_tables.get();
        for (std::size_t v = 0; v < kValues; ++v) {
            m_totals[v] += std::uint64_t(t[v]) + t[v + kValues] + t[v + 2 * kValues] + t[v + 3 * kValues];
            t[v] = t[v + kValues] = t[v + 2 * kValues] = t[v + 3 * kValues] = 0;
        }
        m_sinceFlush = 0;
    }

    std::unique_ptr<std::uint32_t[], Free> m_tables;   // four of kValues, null until started
    std::unique_ptr<std::uint64_t[], Free> m_totals;   // what the flushes added up, null until the first
    std::size_t m_sinceFlush = 0;
};
