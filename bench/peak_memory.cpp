// Runs a command and prints its peak resident memory in KiB and its minor
// page faults. Linked
// statically and using only libc, so that its own memory before the exec is
// far below the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 2;
  std::fprintf(stderr, "peak_memory_kib %ld page_faults %ld\n", usage.ru_maxrss,
               usage.ru_minflt);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
