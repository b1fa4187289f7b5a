#include "tests/support/Fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <future>

namespace testsupport {

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

std::filesystem::path OwnNullDevice(const std::filesystem::path& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : std::filesystem::path();
}

namespace {

// Opens the FIFO from both ends until `done` is ready: a reader waits for a writer and a writer for a reader,
// so whoever waits on it is given both, each closed at once.
template <class Future>
void ReleaseUntil(const std::filesystem::path& fifo, const Future& done)
{
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        for (int mode : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
            const int fd = ::open(fifo.c_str(), mode | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
}

}  // namespace

bool EndsWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& work,
                          std::chrono::milliseconds limit)
{
    auto done = std::async(std::launch::async, work);
    const bool inTime = done.wait_for(limit) == std::future_status::ready;
    if (!inTime)
        ReleaseUntil(fifo, done);
    done.get();
    return inTime;
}

bool EndsHereWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& work,
                              std::chrono::milliseconds limit)
{
    std::promise<void> ended;
    const std::shared_future<void> done = ended.get_future().share();
    auto released = std::async(std::launch::async, [&fifo, done, limit] {
        if (done.wait_for(limit) == std::future_status::ready)
            return false;
        ReleaseUntil(fifo, done);
        return true;
    });
    {
        // Ended however `work` leaves, so that the releasing thread ends too.
        struct Signal {
            std::promise<void>& ended;
            ~Signal() { ended.set_value(); }
        } signal{ended};
        work();
    }
    return !released.get();
}

}  // namespace testsupport
