// Runs one command with its output to /dev/null, stopped after a time limit,
// and prints "<wall s> <CPU s> <max RSS KiB> <status>" for it:
//
//   measure_run <limit seconds> <command> [<argument>...]
//
// Wall clock time and user plus system CPU time come to the microsecond (GNU
// time's hundredths would blur runs of a few hundredths of a second); the
// maximum resident set is the command's own, as this small process forks it
// (a large parent such as an interpreter would lend it its own peak through
// the fork); the status is the command's exit status, 124 when the limit
// stopped it (as timeout(1) reports it) and 128 + N when signal N ended it.
// bench/release_comparison.sh builds and runs it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t stopped = 0;
pid_t child = 0;

void stopChild(int) {
  stopped = 1;
  kill(child, SIGKILL);
}

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <limit seconds> <command> [<argument>...]\n", argv[0]);
    return 2;
  }
  const unsigned limit = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));

  const double start = now();
  child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  struct sigaction onAlarm {};
  onAlarm.sa_handler = stopChild;
  sigaction(SIGALRM, &onAlarm, nullptr);
  alarm(limit);

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 1;
    }
  }
  const double wall = now() - start;
  alarm(0);

  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (stopped) code = 124;
  // ru_maxrss is in KiB on Linux.
  std::printf("%.4f %.4f %ld %d\n", wall, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime),
              usage.ru_maxrss, code);
  return 0;
}
