#pragma once
// While alive, no file of this process can grow past a given size: a write
// beyond fails with EFBIG (SIGXFSZ is ignored meanwhile), the way a full
// disk fails with ENOSPC, without a small file system or any file outside
// the test's own folder.
//
//   const FileSizeLimit limit(4096);
//   ASSERT_TRUE(limit.ok());
//   EXPECT_FALSE(saveBytesSafely(path, QByteArray(8192, 'v'), why));

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_signalSet = ::sigaction(SIGXFSZ, &ignore, &m_oldAction) == 0;
        m_limitSet = m_signalSet && ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        const rlimit limit{std::min(bytes, m_old.rlim_max), m_old.rlim_max};
        m_limitSet = m_limitSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_limitSet)
            (void)::setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_signalSet)
            (void)::sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return m_limitSet; }

private:
    rlimit m_old{};
    struct sigaction m_oldAction {};
    bool m_signalSet = false, m_limitSet = false;
};
