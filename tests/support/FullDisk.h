#pragma once

#include <csignal>

#include <sys/resource.h>

namespace lumavert::test {

// While one lives, every write that grows a file fails as it does on a full disk: the process's
// file size limit drops to nothing (and its signal is ignored, so the write reports the error).
class FullDisk
{
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = m_previous;
        full.rlim_cur = 0;
        m_full = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isFull() const { return m_full; }

private:
    rlimit m_previous {};
    void (*m_signal)(int) = nullptr;
    bool m_full = false;
};

} // namespace lumavert::test
