// Runs a command and prints what it cost: "cpu-seconds wall-seconds peak-KB", CPU being
// user + system time to the microsecond. GNU time prints hundredths, cut short, which on a
// run of a fifth of a second is an error of several percent and always the same way.
// The command's output goes to /dev/null, its errors to the file given with -e.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  int first = 1;
  const char* errors = "/dev/null";
  if (argc > 2 && std::strcmp(argv[1], "-e") == 0) {
    errors = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "Uso: vestran-medir-proceso [-e ERRORES] ORDEN [ARGUMENTOS…]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) < 0) {
    std::perror("wait4");
    return 2;
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  std::printf("%.6f %.6f %ld\n", seconds(use.ru_utime) + seconds(use.ru_stime), wall.count(),
              use.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
