#include "merge/text/TemporaryFileCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// A handler may only touch what is ready at any instant: fixed buffers and
// lock-free flags, no allocation, no lock.
enum SlotState : int { Free, Filling, Live };

struct Slot {
    std::atomic<int> state{Free};
    char name[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free);

// A run writes one output at a time; the rest are room for runs on other
// threads.
std::array<Slot, 8> g_temporaries;

constexpr std::array<int, 5> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void removeAndEnd(int signalNumber)
{
    const int savedErrno = errno;
    for (Slot &slot : g_temporaries) {
        if (slot.state.load() == Live)
            ::unlink(slot.name);
    }
    // Blocked until this handler returns, the signal then ends the program
    // with its default action, so the parent sees how it ended.
    std::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    errno = savedErrno;
}

} // namespace

void installTemporaryFileCleanup()
{
    for (const int signalNumber : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        ::sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(signalNumber, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

void RegisteredTemporary::hold(const QByteArray &name)
{
    release();
    if (name.size() >= PATH_MAX)
        return;
    for (int i = 0; i < int(g_temporaries.size()); ++i) {
        int expected = Free;
        if (g_temporaries[i].state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(g_temporaries[i].name, name.constData(), std::size_t(name.size()) + 1);
            g_temporaries[i].state.store(Live);
            m_slot = i;
            return;
        }
    }
}

RegisteredTemporary::~RegisteredTemporary()
{
    release();
}

void RegisteredTemporary::release()
{
    if (m_slot >= 0)
        g_temporaries[std::size_t(m_slot)].state.store(Free);
    m_slot = -1;
}
