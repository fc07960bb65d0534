#include "merge/disk/TemporaryFileCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <semaphore.h>
#include <system_error>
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

// An InterruptStop waits on the semaphore; posting it is one of the few
// things a handler may do. The flag is taken by the first interrupt, so that
// the second one ends the program.
sem_t g_interrupted;
std::once_flag g_interruptedMade;
std::atomic<bool> g_interruptStops{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void removeAndEnd(int signalNumber)
{
    const int savedErrno = errno;
    if (signalNumber == SIGINT && g_interruptStops.exchange(false)) {
        ::sem_post(&g_interrupted);
        errno = savedErrno;
        return;
    }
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
        // An interrupt that only asks to stop returns to a read or a write
        // that must go on.
        action.sa_flags = SA_RESTART;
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

InterruptStop::InterruptStop(std::function<void()> heard)
    : m_heard(std::move(heard))
{
    std::call_once(g_interruptedMade, [] { ::sem_init(&g_interrupted, 0, 0); });
    // A post left by the last one, whose interrupt came as it ended.
    while (::sem_trywait(&g_interrupted) == 0) {
    }
    try {
        m_watcher = std::thread([this]() {
            while (::sem_wait(&g_interrupted) != 0 && errno == EINTR) {
            }
            if (m_ending.load())
                return;
            m_source.request_stop();
            if (m_heard)
                m_heard();
        });
    } catch (const std::system_error &) {
        // No thread to spare: an interrupt ends the program as before.
        return;
    }
    g_interruptStops.store(true);
}

InterruptStop::~InterruptStop()
{
    g_interruptStops.store(false);
    if (!m_watcher.joinable())
        return;
    m_ending.store(true);
    ::sem_post(&g_interrupted);
    m_watcher.join();
}
