// Handing `play` over to the window program beside this executable.
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace app {

namespace {
constexpr const char* kWindowProgram = "chromakeep-window";
}  // namespace

int runWindowProgram(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "chromakeep: cannot find the window program: %s\n",
                     ec.message().c_str());
        return 1;
    }
    const std::string program = (self.parent_path() / kWindowProgram).string();
    // What this process wrote so far must not be lost with its image.
    std::fflush(stdout);
    std::fflush(stderr);
    execv(program.c_str(), argv);
    std::fprintf(stderr, "chromakeep: cannot start the window program %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace app
