// The run's side of the child: reports to the parent, pauses, faults and main.
#define _GNU_SOURCE 1
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

#ifndef TV_TRACE
// With every switch at 0 the child still tracks the current element and reports faults and
// returned values, but sends no events.
#define TV_TRACE 0
#endif
#ifndef TV_LINES
#define TV_LINES 0
#endif
#ifndef TV_COVER
#define TV_COVER 0
#endif
#ifndef TV_CASES
#define TV_CASES 0
#endif

// Variables share one index. Those below __tv_frame are locals, whose addresses come with each
// __tv_ev call; from there up to __tv_vars they are globals, found through __tv_global. __tv_off
// places each one's last reported bytes in __tv_shadow.
extern const int __tv_vars, __tv_frame, __tv_elements, __tv_maxrec;
extern const unsigned short __tv_size[];
extern const unsigned int __tv_off[];
extern void* const __tv_global[];
extern unsigned char __tv_shadow[];
extern unsigned char __tv_seen[];
extern const unsigned short __tv_outputs[];
extern const int __tv_output_count;
int __tv_call(int argc, char** argv);
extern int __tv_fell;
#if TV_COVER
// The ways of element p are __tv_ways[__tv_way_at[p]] up to, not including,
// __tv_ways[__tv_way_at[p + 1]], so __tv_way_at needs an entry past the last element.
extern const int __tv_way_at[], __tv_ways[], __tv_slot_at[], __tv_slots;
#endif

static unsigned char* __tv_buf;
static size_t __tv_cap;
static size_t __tv_len;
static int __tv_fd = -1;
static int __tv_ctl = -1;
static volatile unsigned char* __tv_flags;
// Read by the signal handlers, hence volatile sig_atomic_t.
static volatile sig_atomic_t __tv_cur;
static const char** __tv_line;
static size_t* __tv_linelen;
static unsigned long __tv_page = 4096;

// Write may take only part of the buffer, so it loops. After a real error the descriptor is
// dropped for good and later reports are discarded, while the program itself runs on.
static void __tv_flush(void)
{
  size_t at = 0;
  while (at < __tv_len && __tv_fd >= 0) {
    ssize_t w = write(__tv_fd, __tv_buf + at, __tv_len - at);
    if (w < 0) {
      if (errno == EINTR) continue;
      __tv_fd = -1;
      break;
    }
    at += (size_t)w;
  }
  __tv_len = 0;
}

static void __tv_put(const void* p, size_t n)
{
  if (!__tv_buf) return;
  // Flushing can split a record between two writes, so the reader has to keep an incomplete tail
  // until more arrives.
  if (__tv_len + n > __tv_cap) __tv_flush();
  memcpy(__tv_buf + __tv_len, p, n);
  __tv_len += n;
}

#if TV_COVER
// How often each element ran, and per decision which way the next element showed it took.
static unsigned int* __tv_hits;
static unsigned int* __tv_took;
static int __tv_prev;

// Which way a decision took is known only when the next element reports. If p has ways 7 and 9,
// then n = 9 counts in slot 1, and n = 12, which is neither, in the extra slot 2; a decision with
// two ways therefore owns three counters.
static void __tv_tally(int n)
{
  const int p = __tv_prev;
  __tv_prev = n;
  if (p <= 0 || !__tv_took) return;
  const int from = __tv_way_at[p], to = __tv_way_at[p + 1];
  if (from == to) return;
  int slot = to - from;
  for (int i = from; i < to; ++i)
    if (__tv_ways[i] == n) { slot = i - from; break; }
  ++__tv_took[__tv_slot_at[p] + slot];
}

static int __tv_covered;

static void __tv_cover_report(void)
{
  // Several endings lead here (a fault, a timeout, exit, the last case), and the counts must go
  // out once.
  if (!__tv_hits || !__tv_took || __tv_covered) return;
  __tv_covered = 1;
  unsigned char tag = 'V';
  __tv_put(&tag, 1);
  __tv_put(&__tv_elements, 4);
  __tv_put(&__tv_slots, 4);
  __tv_put(__tv_hits + 1, 4 * (size_t)__tv_elements);
  __tv_put(__tv_took, 4 * (size_t)__tv_slots);
}

// A case that ends the program (exit) still counts for what it reached.
static void __tv_cover_at_exit(void)
{
  __tv_cover_report();
  __tv_flush();
}
#endif

long long __tv_int(const char* text) { return strtoll(text, 0, 10); }
unsigned long long __tv_uint(const char* text) { return strtoull(text, 0, 10); }
double __tv_real(const char* text) { return strtod(text, 0); }

#if TV_TRACE
// Told to stop: everything so far goes out, then the parent says when to go on.
static void __tv_pause(int n)
{
  unsigned char tag = 'P';
  __tv_put(&tag, 1);
  __tv_put(&n, 4);
  __tv_flush();
  for (;;) {
    char c;
    ssize_t r = read(__tv_ctl, &c, 1);
    // Any byte lets the program go on, and so does a closed control channel or an error; only an
    // interrupted read waits again.
    if (r >= 0 || errno != EINTR) break;
  }
}
#endif

void __tv_ev(int n, void* const* frame)
{
  // Set before anything else, so that a fault from here on is placed at element n.
  __tv_cur = n;
  (void)frame;
#if TV_COVER
  if (n >= 1 && n <= __tv_elements && __tv_hits) {
    ++__tv_hits[n];
    __tv_tally(n);
  }
#endif
#if TV_LINES
  if (__tv_line && n >= 1 && n <= __tv_elements) fwrite(__tv_line[n], 1, __tv_linelen[n], stdout);
#endif
#if TV_TRACE
  if (__tv_fd < 0) return;
  // The record is built directly in the buffer, so room for the largest one is made beforehand.
  if (__tv_len + (size_t)__tv_maxrec > __tv_cap) __tv_flush();
  unsigned char* rec = __tv_buf + __tv_len;
  rec[0] = 'E';
  memcpy(rec + 1, &n, 4);
  // The header takes 7 bytes: the tag, 4 for the element, 2 for the count k, which is filled in
  // after the loop. One changed 4-byte variable makes a record of 7 + 2 + 4 = 13 bytes.
  size_t at = 7;
  unsigned short k = 0;
  for (unsigned short i = 0; i < (unsigned short)__tv_vars; ++i) {
    const void* p = i < __tv_frame ? (frame ? frame[i] : 0) : __tv_global[i];
    if (!p) continue;
    unsigned char* s = __tv_shadow + __tv_off[i];
    const unsigned short z = __tv_size[i];
    // Only first sightings and changes are sent, so the reader must carry the other values over
    // from earlier events.
    if (__tv_seen[i] && memcmp(s, p, z) == 0) continue;
    __tv_seen[i] = 1;
    memcpy(s, p, z);
    memcpy(rec + at, &i, 2);
    memcpy(rec + at + 2, p, z);
    at += 2u + z;
    ++k;
  }
  memcpy(rec + 5, &k, 2);
  __tv_len += at;
  // The flags are read anew at each element, so a breakpoint set while the program runs takes
  // effect. The event is already in the buffer, and the pause sends it before waiting.
  if (__tv_flags && (__tv_flags[0] || __tv_flags[n])) __tv_pause(n);
#endif
}

// A switch's selector stands before each of its cases: one pass reports it once.
void __tv_sw(int n, void* const* frame)
{
  if (__tv_cur != n) __tv_ev(n, frame);
}

void __tv_returned(void* const* values, int count)
{
  unsigned char tag = 'R';
  unsigned short k = (unsigned short)count;
  __tv_put(&tag, 1);
  __tv_put(&k, 2);
  // values runs parallel to __tv_outputs. Each value goes out as its 2-byte variable index and
  // then its raw bytes, whose length the reader must know from the variable's type.
  for (int i = 0; i < count; ++i) {
    __tv_put(&__tv_outputs[i], 2);
    __tv_put(values[i], __tv_size[__tv_outputs[i]]);
  }
  __tv_flush();
}

#if TV_LINES
static void __tv_load_lines(const char* path)
{
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  size_t size = 0, room = 1 << 16;
  char* data = malloc(room);
  for (;;) {
    if (!data) { close(fd); return; }
    ssize_t r = read(fd, data + size, room - size);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    size += (size_t)r;
    if (size == room) data = realloc(data, room *= 2);
  }
  close(fd);
  __tv_line = calloc((size_t)__tv_elements + 1, sizeof *__tv_line);
  __tv_linelen = calloc((size_t)__tv_elements + 1, sizeof *__tv_linelen);
  // A null __tv_line turns line printing off in __tv_ev.
  if (!__tv_line || !__tv_linelen) { __tv_line = 0; return; }
  size_t from = 0;
  for (int n = 1; n <= __tv_elements && from < size; ++n) {
    size_t end = from;
    while (end < size && data[end] != '\n') ++end;
    // Lines point into data, which is therefore never freed. The length includes the newline, so
    // one fwrite prints the whole line.
    __tv_line[n] = data + from;
    __tv_linelen[n] = end < size ? end - from + 1 : end - from;
    from = end + 1;
  }
  // Elements beyond the end of the file get an empty text of length 0.
  for (int n = 0; n <= __tv_elements; ++n)
    if (!__tv_line[n]) __tv_line[n] = "";
}
#endif

// A fault: which signal, the element last reported and where the code stood.
static void __tv_crash(int sig, siginfo_t* info, void* context)
{
  // Where the code stood, and the words on top of the stack: a fault on entering a function
  // (its stack used up) is the call's, whose return address lies there.
  unsigned long long pc = 0;
  unsigned long long words[8] = { 0 };
  const unsigned long long* sp = 0;
#if defined(__x86_64__)
  pc = (unsigned long long)((ucontext_t*)context)->uc_mcontext.gregs[REG_RIP];
  sp = (const unsigned long long*)((ucontext_t*)context)->uc_mcontext.gregs[REG_RSP];
#elif defined(__aarch64__)
  pc = (unsigned long long)((ucontext_t*)context)->uc_mcontext.pc;
  sp = (const unsigned long long*)((ucontext_t*)context)->uc_mcontext.sp;
  // On this processor a call leaves its return address in register 30, not on the stack; it takes
  // words[0], and the copy below then starts at 1.
  words[0] = (unsigned long long)((ucontext_t*)context)->uc_mcontext.regs[30];
#else
  (void)context;
#endif
  // Read only if mapped: with the stack used up, its pointer may already stand in the guard.
  if (sp && sig == SIGSEGV) {
    const unsigned long page = __tv_page;
    const unsigned long from = (unsigned long)sp & ~(page - 1);
    const unsigned long to = (unsigned long)(sp + 8);
    unsigned char resident[4];
    // mincore wants a page-aligned start and fails if part of the range is unmapped. With
    // 4096-byte pages and sp ending in ff0, the 64 bytes end at 030 of the next page, so two pages
    // are asked about.
    if (to - from <= 4 * page && mincore((void*)from, to - from, resident) == 0)
      for (int i = words[0] ? 1 : 0; i < 8; ++i) words[i] = sp[i];
  }
  int element = __tv_cur;
  int code = info ? info->si_code : 0;
#if TV_COVER
  // Death by a signal skips the atexit handlers, so the counts are sent here.
  __tv_cover_report();
#endif
  unsigned char tag = 'C';
  __tv_put(&tag, 1);
  __tv_put(&sig, 4);
  __tv_put(&code, 4);
  __tv_put(&element, 4);
  __tv_put(&pc, 8);
  __tv_put(words, sizeof words);
  __tv_flush();
  // SA_RESETHAND has restored the default action, so the process now dies of the same signal and
  // the parent sees it in the exit status.
  raise(sig);
}

#if TV_CASES
static int __tv_case = -1;

static void __tv_case_mark(unsigned char tag)
{
  // Flushed first so that the file offset covers all the case has printed through stdout; its
  // output lies between the offsets of its S and X marks.
  fflush(stdout);
  long long at = (long long)lseek(1, 0, SEEK_CUR);
  __tv_put(&tag, 1);
  __tv_put(&__tv_case, 4);
  __tv_put(&at, 8);
  __tv_flush();
}

// The case's own time limit: what it reached goes out, then the parent goes on with the next.
static void __tv_case_timeout(int sig)
{
  (void)sig;
  int element = __tv_cur;
  unsigned char tag = 'T';
  __tv_put(&tag, 1);
  __tv_put(&__tv_case, 4);
  __tv_put(&element, 4);
#if TV_COVER
  __tv_cover_report();
#endif
  __tv_flush();
  // _exit runs no atexit handlers and leaves stdio alone, which may have been interrupted halfway;
  // the report and flush above stand in for them.
  _exit(124);
}

static char* __tv_read_file(const char* path, size_t* size)
{
  *size = 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t room = 1 << 16;
  // The extra byte is for the terminating zero, which the strtol and strchr calls on this text
  // rely on.
  char* data = malloc(room + 1);
  for (;;) {
    if (!data) { close(fd); return 0; }
    ssize_t r = read(fd, data + *size, room - *size);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    *size += (size_t)r;
    if (*size == room) data = realloc(data, (room *= 2) + 1);
  }
  close(fd);
  data[*size] = 0;
  return data;
}

// The cases file: a first line "CASES INPUTS", then each case's inputs one a line, as the
// argument list of a single run gives them. Every case from TARVIK_RUN_FROM on runs in turn,
// from the globals as they were at the start.
static int __tv_run_cases(void)
{
  const char* path = getenv("TARVIK_RUN_CASES");
  const char* from = getenv("TARVIK_RUN_FROM");
  const char* limit = getenv("TARVIK_RUN_LIMIT_MS");
  size_t size = 0;
  char* data = path ? __tv_read_file(path, &size) : 0;
  if (!data) return 126;
  char* at = data;
  long count = strtol(at, &at, 10), inputs = strtol(at, &at, 10);
  if (count < 0 || inputs < 0 || inputs > 100000) return 126;
  while (*at == ' ') ++at;
  if (*at == '\n') ++at;
  char** lines = calloc((size_t)(count * inputs + 1), sizeof *lines);
  if (!lines) return 126;
  // The text is cut in place, each newline becoming a zero. With 3 inputs per case, input 2 of
  // case 1 is lines[1 * 3 + 2]. Lines missing at the end read as empty strings.
  for (long i = 0; i < count * inputs; ++i) {
    lines[i] = at;
    char* end = strchr(at, '\n');
    if (!end) { at += strlen(at); continue; }
    *end = 0;
    at = end + 1;
  }
  size_t total = 0;
  for (int i = __tv_frame; i < __tv_vars; ++i) total += __tv_size[i];
  unsigned char* start = malloc(total + 1);
  if (!start) return 126;
  // The copy is packed, and off advances past null globals too, so the restoring loop below finds
  // each value at the same place.
  for (int i = __tv_frame, off = 0; i < __tv_vars; off += __tv_size[i], ++i)
    if (__tv_global[i]) memcpy(start + off, __tv_global[i], __tv_size[i]);
  // Output goes to a file: a case printing for ever must not fill the disk before its limit.
  struct rlimit written;
  written.rlim_cur = written.rlim_max = (rlim_t)64 << 20;
  // Going over the limit raises SIGXFSZ, which main has routed to __tv_crash.
  setrlimit(RLIMIT_FSIZE, &written);
  signal(SIGALRM, __tv_case_timeout);
  const long ms = limit && *limit ? strtol(limit, 0, 10) : 10000;
  char** argv = calloc((size_t)inputs + 2, sizeof *argv);
  if (!argv) return 126;
  argv[0] = "unit";
  // Counting from a given case lets a new process carry on after one that a case has ended.
  for (long c = from && *from ? strtol(from, 0, 10) : 0; c < count; ++c) {
    for (int i = __tv_frame, off = 0; i < __tv_vars; off += __tv_size[i], ++i)
      if (__tv_global[i]) memcpy(__tv_global[i], start + off, __tv_size[i]);
    for (long i = 0; i < inputs; ++i) argv[i + 1] = lines[c * inputs + i];
    __tv_case = (int)c;
    // Reset so that a fault or timeout before the first element is not blamed on the previous
    // case's last one.
    __tv_cur = 0;
    __tv_fell = 0;
    __tv_case_mark('S');
    struct itimerval timer;
    memset(&timer, 0, sizeof timer);
    // 2500 ms becomes 2 s and 500000 µs. The timer runs on real time, so sleeping counts, and it
    // fires once.
    timer.it_value.tv_sec = ms / 1000;
    timer.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, 0);
    const int status = __tv_call((int)inputs + 1, argv);
    // Disarmed before the X mark, so a finished case cannot also report a timeout.
    memset(&timer, 0, sizeof timer);
    setitimer(ITIMER_REAL, &timer, 0);
#if TV_COVER
    // Closes the last open decision and clears __tv_prev, so the next case's first element is not
    // taken for its outcome.
    __tv_tally(0);
#endif
    // A wrong number of inputs would repeat for every case, so the run ends at once.
    if (status == 125) return 125;
    __tv_case_mark('X');
  }
#if TV_COVER
  __tv_cover_report();
  __tv_flush();
#endif
  return 0;
}
#endif

int main(int argc, char** argv)
{
  // The memory limit first: nothing the item does may take the machine with it.
  const char* limit = getenv("TARVIK_RUN_MEMORY");
  struct rlimit memory;
  // The default is 512 << 20 = 536870912 bytes of address space, which counts all mappings, not
  // just the heap.
  memory.rlim_cur = memory.rlim_max = limit && *limit ? (rlim_t)strtoull(limit, 0, 10) : (rlim_t)512 << 20;
  setrlimit(RLIMIT_AS, &memory);
  __tv_page = (unsigned long)sysconf(_SC_PAGESIZE);
  // At least twice the largest event record, so one always fits after a flush.
  __tv_cap = (size_t)(2 * __tv_maxrec > 65536 ? 2 * __tv_maxrec : 65536);
  __tv_buf = malloc(__tv_cap);
  static char altstack[1 << 16];
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = altstack;
  stack.ss_size = sizeof altstack;
  sigaltstack(&stack, 0);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = __tv_crash;
  // SA_ONSTACK runs the handler on altstack; with the normal stack used up it could not start at
  // all.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  const int faults[] = { SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT, SIGXFSZ };
  for (unsigned i = 0; i < sizeof faults / sizeof *faults; ++i) sigaction(faults[i], &action, 0);
  const char* path = getenv("TARVIK_RUN_TRACE");
  // Close-on-exec keeps programs the unit starts from holding the trace open.
  if (path && *path) __tv_fd = open(path, O_WRONLY | O_CLOEXEC);
#if TV_TRACE
  path = getenv("TARVIK_RUN_CONTROL");
  if (path && *path) __tv_ctl = open(path, O_RDONLY | O_CLOEXEC);
  path = getenv("TARVIK_RUN_FLAGS");
  if (path && *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // One byte per element plus byte 0 for stepping. MAP_SHARED makes the parent's later writes
      // visible, and the mapping outlives the closed descriptor.
      void* map = mmap(0, (size_t)__tv_elements + 1, PROT_READ, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) __tv_flags = map;
      close(fd);
    }
  }
#endif
#if TV_LINES
  path = getenv("TARVIK_RUN_LINES");
  if (path && *path) __tv_load_lines(path);
#endif
#if TV_COVER
  __tv_hits = calloc((size_t)__tv_elements + 1, sizeof *__tv_hits);
  __tv_took = calloc((size_t)__tv_slots + 1, sizeof *__tv_took);
  atexit(__tv_cover_at_exit);
#endif
#if TV_CASES
  (void)argc;
  (void)argv;
  int status = __tv_run_cases();
#else
  int status = __tv_call(argc, argv);
#endif
  if (status == 125) fputs("tarvik run: wrong number of inputs\n", stderr);
  return status;
}
