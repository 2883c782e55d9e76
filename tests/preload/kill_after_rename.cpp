// Preloaded into a chromakeep run by the report tests: the run is killed (SIGKILL, nothing to
// catch) right after its Nth successful rename, N from $CK_KILL_AFTER_RENAMES, so a test can stop
// a report between any two of its steps, every time at the same one.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using RenameFunction = int (*)(const char*, const char*);

std::atomic<int> renames{0};

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const RenameFunction real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    const char* limit = std::getenv("CK_KILL_AFTER_RENAMES");
    if (result == 0 && limit && ++renames == std::atoi(limit)) ::kill(::getpid(), SIGKILL);
    return result;
}
