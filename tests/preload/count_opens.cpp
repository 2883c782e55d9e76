// Preloaded into a chromakeep run by the start-up tests: every open of the file $CK_COUNT_OPENS_OF
// names adds a line to the file $CK_COUNT_OPENS_TO, so a test can count how often a run reads a
// file, in each program the run becomes (play hands its command line over to the window program,
// and the variables go with it). A line is written at each open, as a program replaced by another
// never reaches its exit.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FopenFunction = std::FILE* (*)(const char*, const char*);

OpenFunction realOpen() {
    static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    return real;
}

void count(const char* path) {
    const char* counted = std::getenv("CK_COUNT_OPENS_OF");
    const char* to = std::getenv("CK_COUNT_OPENS_TO");
    if (!path || !counted || !to || std::strcmp(path, counted) != 0) return;
    const int fd = realOpen()(to, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char line[] = "opened\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, line, sizeof line - 1);
    ::close(fd);
}

// The mode argument, which is there only when a file may be created.
mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    count(path);
    return realOpen()(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    count(path);
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, "openat"));
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    count(path);
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, "openat64"));
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    count(path);
    return real(dir, path, flags, mode);
}

std::FILE* fopen(const char* path, const char* mode) {
    static const auto real = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen"));
    count(path);
    return real(path, mode);
}

std::FILE* fopen64(const char* path, const char* mode) {
    static const auto real = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen64"));
    count(path);
    return real(path, mode);
}

}  // extern "C"
