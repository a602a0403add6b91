#include "WorkerThreads.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace eng {

void giveWayToTheGame() {
#if defined(__linux__)
    // Any thread may take the idle policy for itself. A lowered nice value
    // is not enough: a nice thread that holds a core when a GL thread wakes
    // keeps it for up to a scheduler tick, which a frame feels.
    const sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

}  // namespace eng
