// Runs one command as a child and reports what the kernel accounted to that
// child alone: wall-clock seconds, user and system CPU seconds and peak
// resident set size. Anything the command talks to (a database server started
// elsewhere) is not counted.
//
//   bench_measure COMMAND [ARGS...]
//
// The command's own output passes through; after it ends one line is printed
// on stdout:
//   MEASURE {"wall":S,"user":S,"sys":S,"cpu":S,"maxrssKb":K,"exit":CODE}
// The exit code of bench_measure is the command's (128 + signal when killed).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_measure COMMAND [ARGS...]\n");
    return 2;
  }
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const double user = Seconds(usage.ru_utime), sys = Seconds(usage.ru_stime);
  std::printf("MEASURE {\"wall\":%.6f,\"user\":%.6f,\"sys\":%.6f,\"cpu\":%.6f,\"maxrssKb\":%ld,\"exit\":%d}\n", wall,
              user, sys, user + sys, usage.ru_maxrss, code);
  return code;
}
