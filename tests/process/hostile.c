/* Programs that try to outlive their run. Each process ends itself after 30 s (alarm), so that
   a broken containment cannot leave anything on the machine for long. */
#define _GNU_SOURCE 1
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void wait_for_end(void)
{
  alarm(30);
  for (;;) pause();
}

int main(int argc, char** argv)
{
  const char* mode = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? atoi(argv[2]) : 0;
  alarm(30);
  if (strcmp(mode, "spin") == 0) {
    for (volatile unsigned long i = 0;; ++i) {}
  }
  if (strcmp(mode, "tree") == 0) { /* count forks in a row: 2^count processes */
    for (int i = 0; i < count; ++i) if (fork() == 0) alarm(30);
    printf("ready\n");
    fflush(stdout);
    wait_for_end();
  }
  if (strcmp(mode, "daemon") == 0) { /* a grandchild in a session of its own; main exits 0 */
    if (fork() == 0) {
      setsid();
      if (fork() == 0) wait_for_end();
      _exit(0);
    }
    sleep(1);
    return 0;
  }
  if (strcmp(mode, "bomb") == 0) { /* forks until refused or count reached */
    for (int i = 0; i < count; ++i) {
      pid_t pid = fork();
      if (pid == 0) wait_for_end();
      if (pid < 0) break;
    }
    wait_for_end();
  }
  if (strcmp(mode, "eat") == 0) { /* count MB, touched */
    char* memory = malloc((size_t)count << 20);
    if (!memory) return 3;
    memset(memory, 1, (size_t)count << 20);
    return 0;
  }
  if (strcmp(mode, "read") == 0) { /* reads standard input to its end */
    char buffer[256];
    size_t total = 0, got;
    while ((got = fread(buffer, 1, sizeof buffer, stdin)) > 0) total += got;
    printf("%zu\n", total);
    return 0;
  }
  return 2;
}
