/*
 * Starts Xvfb as a child process with -displayfd, reads the display number it writes into a pipe,
 * and keeps the pid so the destructor can stop it; any failure leaves number_ empty and the reason
 * in error_.
 */
#include "xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

ScopedXvfb::ScopedXvfb(const std::string& program, int width, int height) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the copy duplicated onto descriptor
    // 3, so once the parent closes its write end, read returns 0 when the server exits.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + strerror(errno);
        return;
    }
    // Xvfb writes the display number it chose to descriptor 3, then a newline.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {program, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        error_ = "cannot start " + program + ": " + strerror(rc);
        return;
    }
    std::string got;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // Each wait allows 20 s; a timeout (0) or an error (-1) ends the loop.
        if (poll(&p, 1, 20000) <= 0) {
            error_ = "Xvfb gave no display within 20 s";
            break;
        }
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            error_ = "Xvfb ended without a display";
            break;
        }
        got.append(buf, size_t(n));
        if (got.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!got.empty() && (got.back() == '\n' || got.back() == ' ')) got.pop_back();
    // Only digits are accepted, e.g. "5\n" becomes "5"; anything else is reported as an error.
    if (error_.empty() && !got.empty() && got.find_first_not_of("0123456789") == std::string::npos) number_ = got;
    else if (error_.empty()) error_ = "Xvfb gave an odd display number: " + got;
}

ScopedXvfb::~ScopedXvfb() {
    // pid_ is -1 when spawning failed.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // waitpid is retried after signal interruptions so the server is always reaped.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}
