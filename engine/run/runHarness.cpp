#include "runHarness.h"

#include <QStringList>

#include <algorithm>

QString RunHarness::prelude()
{
    return QStringLiteral(
        "#define _GNU_SOURCE 1\n"
        "#ifndef TV_TRACE\n"
        "#define TV_TRACE 0\n"
        "#endif\n"
        "#ifndef TV_LINES\n"
        "#define TV_LINES 0\n"
        "#endif\n"
        "// Before each element: which it is and, through __TV_F, the variables of the function it is in.\n"
        "#if TV_TRACE || TV_LINES\n"
        "static void __tv_ev(int n, void* const* frame);\n"
        "static void __tv_sw(int n, void* const* frame);\n"
        "#define __TV_E(n, f) __tv_ev((n), (f))\n"
        "#define __TV_W(n, f) __tv_sw((n), (f))\n"
        "#else\n"
        "#define __TV_E(n, f) ((void)0)\n"
        "#define __TV_W(n, f) ((void)0)\n"
        "#endif\n"
        "#define __TV_F ((void* const*)0)\n");
}

QString RunHarness::text() const
{
    const int count = variables.size();
    QStringList sizes;
    QStringList offsets;
    QStringList globals;
    int total = 0;
    int record = 7;
    for (int i = 0; i < count; ++i) {
        const int size = RunUnit::valueSize(variables.at(i).type);
        sizes << QString::number(size);
        offsets << QString::number(total);
        total += size;
        record += 2 + size;
        globals << (i < frameCount ? QStringLiteral("0") : globalAddresses.value(i - frameCount, QStringLiteral("0")));
    }
    sizes << QStringLiteral("0");
    offsets << QString::number(total);
    globals << QStringLiteral("0");
    const int buffer = std::max(1 << 16, 2 * record);

    QString t;
    t += QStringLiteral("\n\n// Run harness\n");
    if (!platformDefinitions.isEmpty())
        t += QStringLiteral("// Platform variables as plain variables of their types\n") + platformDefinitions;
    t += QStringLiteral(
        "#include <errno.h>\n"
        "#include <fcntl.h>\n"
        "#include <signal.h>\n"
        "#include <stdlib.h>\n"
        "#include <string.h>\n"
        "#include <sys/mman.h>\n"
        "#include <sys/resource.h>\n"
        "#include <ucontext.h>\n"
        "#include <unistd.h>\n");
    t += QStringLiteral("#define __TV_VARS %1\n#define __TV_FRAME %2\n#define __TV_ELEMENTS %3\n#define __TV_MAXREC %4\n")
             .arg(count)
             .arg(frameCount)
             .arg(elementCount)
             .arg(record);
    t += QStringLiteral("static const unsigned short __tv_size[] = { %1 };\n").arg(sizes.join(QStringLiteral(", ")));
    t += QStringLiteral("static const unsigned int __tv_off[] = { %1 };\n").arg(offsets.join(QStringLiteral(", ")));
    t += QStringLiteral("static void* const __tv_global[] = { %1 };\n").arg(globals.join(QStringLiteral(", ")));
    t += QStringLiteral("static unsigned char __tv_shadow[%1];\n").arg(total + 1);
    t += QStringLiteral("static unsigned char __tv_seen[%1];\n").arg(count + 1);
    t += QStringLiteral("static unsigned char __tv_buf[%1];\n").arg(buffer);
    t += QStringLiteral(
        "static size_t __tv_len;\n"
        "static int __tv_fd = -1;\n"
        "static int __tv_ctl = -1;\n"
        "static volatile unsigned char* __tv_flags;\n"
        "static volatile sig_atomic_t __tv_cur;\n"
        "static const char** __tv_line;\n"
        "static size_t* __tv_linelen;\n"
        "\n"
        "static void __tv_flush(void)\n"
        "{\n"
        "  size_t at = 0;\n"
        "  while (at < __tv_len && __tv_fd >= 0) {\n"
        "    ssize_t w = write(__tv_fd, __tv_buf + at, __tv_len - at);\n"
        "    if (w < 0) {\n"
        "      if (errno == EINTR) continue;\n"
        "      __tv_fd = -1;\n"
        "      break;\n"
        "    }\n"
        "    at += (size_t)w;\n"
        "  }\n"
        "  __tv_len = 0;\n"
        "}\n"
        "\n"
        "static void __tv_put(const void* p, size_t n)\n"
        "{\n"
        "  if (__tv_len + n > sizeof __tv_buf) __tv_flush();\n"
        "  memcpy(__tv_buf + __tv_len, p, n);\n"
        "  __tv_len += n;\n"
        "}\n"
        "\n"
        "#if TV_TRACE\n"
        "// Told to stop: everything so far goes out, then the parent says when to go on.\n"
        "static void __tv_pause(int n)\n"
        "{\n"
        "  unsigned char tag = 'P';\n"
        "  __tv_put(&tag, 1);\n"
        "  __tv_put(&n, 4);\n"
        "  __tv_flush();\n"
        "  for (;;) {\n"
        "    char c;\n"
        "    ssize_t r = read(__tv_ctl, &c, 1);\n"
        "    if (r >= 0 || errno != EINTR) break;\n"
        "  }\n"
        "}\n"
        "#endif\n"
        "\n"
        "#if TV_TRACE || TV_LINES\n"
        "static void __tv_ev(int n, void* const* frame)\n"
        "{\n"
        "  __tv_cur = n;\n"
        "#if TV_LINES\n"
        "  if (__tv_line && n <= __TV_ELEMENTS) fwrite(__tv_line[n], 1, __tv_linelen[n], stdout);\n"
        "  (void)frame;\n"
        "#endif\n"
        "#if TV_TRACE\n"
        "  if (__tv_fd < 0) return;\n"
        "  if (__tv_len + __TV_MAXREC > sizeof __tv_buf) __tv_flush();\n"
        "  unsigned char* rec = __tv_buf + __tv_len;\n"
        "  rec[0] = 'E';\n"
        "  memcpy(rec + 1, &n, 4);\n"
        "  size_t at = 7;\n"
        "  unsigned short k = 0;\n"
        "  for (unsigned short i = 0; i < __TV_VARS; ++i) {\n"
        "    const void* p = i < __TV_FRAME ? (frame ? frame[i] : 0) : __tv_global[i];\n"
        "    if (!p) continue;\n"
        "    unsigned char* s = __tv_shadow + __tv_off[i];\n"
        "    const unsigned short z = __tv_size[i];\n"
        "    if (__tv_seen[i] && memcmp(s, p, z) == 0) continue;\n"
        "    __tv_seen[i] = 1;\n"
        "    memcpy(s, p, z);\n"
        "    memcpy(rec + at, &i, 2);\n"
        "    memcpy(rec + at + 2, p, z);\n"
        "    at += 2u + z;\n"
        "    ++k;\n"
        "  }\n"
        "  memcpy(rec + 5, &k, 2);\n"
        "  __tv_len += at;\n"
        "  if (__tv_flags && (__tv_flags[0] || __tv_flags[n])) __tv_pause(n);\n"
        "#endif\n"
        "}\n"
        "\n"
        "// A switch's selector stands before each of its cases: one pass reports it once.\n"
        "static void __tv_sw(int n, void* const* frame)\n"
        "{\n"
        "  if (__tv_cur != n) __tv_ev(n, frame);\n"
        "}\n"
        "#endif\n"
        "\n"
        "#if TV_LINES\n"
        "static void __tv_load_lines(const char* path)\n"
        "{\n"
        "  int fd = open(path, O_RDONLY | O_CLOEXEC);\n"
        "  if (fd < 0) return;\n"
        "  size_t size = 0, room = 1 << 16;\n"
        "  char* data = malloc(room);\n"
        "  for (;;) {\n"
        "    if (!data) { close(fd); return; }\n"
        "    ssize_t r = read(fd, data + size, room - size);\n"
        "    if (r < 0 && errno == EINTR) continue;\n"
        "    if (r <= 0) break;\n"
        "    size += (size_t)r;\n"
        "    if (size == room) data = realloc(data, room *= 2);\n"
        "  }\n"
        "  close(fd);\n"
        "  __tv_line = calloc(__TV_ELEMENTS + 1, sizeof *__tv_line);\n"
        "  __tv_linelen = calloc(__TV_ELEMENTS + 1, sizeof *__tv_linelen);\n"
        "  if (!__tv_line || !__tv_linelen) { __tv_line = 0; return; }\n"
        "  size_t from = 0;\n"
        "  for (int n = 1; n <= __TV_ELEMENTS && from < size; ++n) {\n"
        "    size_t end = from;\n"
        "    while (end < size && data[end] != '\\n') ++end;\n"
        "    __tv_line[n] = data + from;\n"
        "    __tv_linelen[n] = end < size ? end - from + 1 : end - from;\n"
        "    from = end + 1;\n"
        "  }\n"
        "  for (int n = 0; n <= __TV_ELEMENTS; ++n)\n"
        "    if (!__tv_line[n]) __tv_line[n] = \"\";\n"
        "}\n"
        "#endif\n"
        "\n"
        "// A fault: which signal, the element last reported and where the code stood.\n"
        "static void __tv_crash(int sig, siginfo_t* info, void* context)\n"
        "{\n"
        "  unsigned long long pc = 0;\n"
        "#if defined(__x86_64__)\n"
        "  pc = (unsigned long long)((ucontext_t*)context)->uc_mcontext.gregs[REG_RIP];\n"
        "#elif defined(__aarch64__)\n"
        "  pc = (unsigned long long)((ucontext_t*)context)->uc_mcontext.pc;\n"
        "#else\n"
        "  (void)context;\n"
        "#endif\n"
        "  int element = __tv_cur;\n"
        "  int code = info ? info->si_code : 0;\n"
        "  unsigned char tag = 'C';\n"
        "  __tv_put(&tag, 1);\n"
        "  __tv_put(&sig, 4);\n"
        "  __tv_put(&code, 4);\n"
        "  __tv_put(&element, 4);\n"
        "  __tv_put(&pc, 8);\n"
        "  __tv_flush();\n"
        "  raise(sig);\n"
        "}\n"
        "\n");

    // main: the limits first, then the channels the parent named, the inputs, the call.
    const QVector<RunVariable> ins = [&] {
        QVector<RunVariable> out;
        for (const RunVariable& v : variables)
            if (v.role == RunVariable::Role::Input)
                out << v;
        return out;
    }();
    t += QStringLiteral("int main(int argc, char** argv)\n{\n");
    t += QStringLiteral("  struct rlimit limit = { %1ULL, %1ULL };\n").arg(512ULL * 1024 * 1024);
    t += QStringLiteral(
        "  setrlimit(RLIMIT_AS, &limit);\n"
        "  static char altstack[1 << 16];\n"
        "  stack_t stack;\n"
        "  memset(&stack, 0, sizeof stack);\n"
        "  stack.ss_sp = altstack;\n"
        "  stack.ss_size = sizeof altstack;\n"
        "  sigaltstack(&stack, 0);\n"
        "  struct sigaction action;\n"
        "  memset(&action, 0, sizeof action);\n"
        "  action.sa_sigaction = __tv_crash;\n"
        "  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;\n"
        "  sigemptyset(&action.sa_mask);\n"
        "  const int faults[] = { SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT };\n"
        "  for (unsigned i = 0; i < sizeof faults / sizeof *faults; ++i) sigaction(faults[i], &action, 0);\n"
        "  const char* path = getenv(\"TARVIK_RUN_TRACE\");\n"
        "  if (path && *path) __tv_fd = open(path, O_WRONLY | O_CLOEXEC);\n"
        "#if TV_TRACE\n"
        "  path = getenv(\"TARVIK_RUN_CONTROL\");\n"
        "  if (path && *path) __tv_ctl = open(path, O_RDONLY | O_CLOEXEC);\n"
        "  path = getenv(\"TARVIK_RUN_FLAGS\");\n"
        "  if (path && *path) {\n"
        "    int fd = open(path, O_RDONLY | O_CLOEXEC);\n"
        "    if (fd >= 0) {\n"
        "      void* map = mmap(0, __TV_ELEMENTS + 1, PROT_READ, MAP_SHARED, fd, 0);\n"
        "      if (map != MAP_FAILED) __tv_flags = map;\n"
        "      close(fd);\n"
        "    }\n"
        "  }\n"
        "#endif\n"
        "#if TV_LINES\n"
        "  path = getenv(\"TARVIK_RUN_LINES\");\n"
        "  if (path && *path) __tv_load_lines(path);\n"
        "#endif\n"
        "  (void)__tv_line;\n"
        "  (void)__tv_linelen;\n"
        "  (void)__tv_ctl;\n"
        "  (void)__tv_flags;\n"
        "  (void)__tv_shadow;\n"
        "  (void)__tv_seen;\n"
        "  (void)__tv_off;\n"
        "  (void)__tv_global;\n");
    t += QStringLiteral("  if (argc != %1) {\n"
                        "    fputs(\"tarvik run: wrong number of inputs\\n\", stderr);\n"
                        "    return 125;\n"
                        "  }\n")
             .arg(ins.size() + 1);
    QStringList callArguments;
    if (!classIdentifier.isEmpty()) {
        t += QStringLiteral("  static struct %1 __tv_self;\n").arg(classIdentifier);
        callArguments << QStringLiteral("&__tv_self");
    }
    QStringList outputIndex;
    int input = 0;
    for (int i = 0; i < variables.size(); ++i) {
        const RunVariable& v = variables.at(i);
        const QString name = QStringLiteral("__tv_v%1").arg(i);
        if (v.role == RunVariable::Role::Input) {
            ++input;
            QString read;
            if (v.type == QLatin1String("float") || v.type == QLatin1String("double"))
                read = QStringLiteral("strtod(argv[%1], 0)");
            else if (v.type.startsWith(QLatin1String("unsigned ")))
                read = QStringLiteral("strtoull(argv[%1], 0, 10)");
            else if (v.type == QLatin1String("bool"))
                read = QStringLiteral("strtol(argv[%1], 0, 10) != 0");
            else
                read = QStringLiteral("strtoll(argv[%1], 0, 10)");
            t += QStringLiteral("  %1 %2 = (%1)%3;\n").arg(v.type, name, read.arg(input));
            callArguments << name;
        } else if (v.role == RunVariable::Role::Output) {
            t += QStringLiteral("  %1 %2 = 0;\n").arg(v.type, name);
            callArguments << QLatin1Char('&') + name;
            outputIndex << QString::number(i);
        }
    }
    t += QStringLiteral("  %1(%2);\n").arg(functionIdentifier, callArguments.join(QStringLiteral(", ")));
    t += QStringLiteral("  fflush(stdout);\n"
                        "  {\n"
                        "    unsigned char tag = 'R';\n"
                        "    unsigned short k = %1;\n"
                        "    __tv_put(&tag, 1);\n"
                        "    __tv_put(&k, 2);\n")
             .arg(outputIndex.size());
    for (const QString& index : outputIndex)
        t += QStringLiteral("    { unsigned short i = %1; __tv_put(&i, 2); __tv_put(&__tv_v%1, sizeof __tv_v%1); }\n")
                 .arg(index);
    t += QStringLiteral("  }\n"
                        "  __tv_flush();\n"
                        "  return 0;\n"
                        "}\n");
    return t;
}
