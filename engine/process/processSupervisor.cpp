#include "processSupervisor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Everything here runs in a fork of a threaded program: system calls only, no locks, no heap.
namespace {

enum Ending { Exited = 1, Stopped = 2, ProcessLimit = 3, ParentGone = 4 }; // as cContainedProcess::Ending

volatile sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
}

void onWake(int)
{
    // Only cuts the sleep below short.
}

void catchSignal(int number, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr); // no SA_RESTART: a signal cuts the sleep short
}

void sleepMs(long ms)
{
    struct timespec pause = {0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

// A bit per process ID: the kernel's highest possible ID is 4194304.
const int pidLimit = 1 << 22;
unsigned char g_descendant[pidLimit / 8];
const int tableSize = 65536;
int g_pid[tableSize];
int g_parentOf[tableSize];
char g_state[tableSize];

bool marked(int pid)
{
    return pid > 0 && pid < pidLimit && (g_descendant[pid >> 3] & (1 << (pid & 7)));
}

void mark(int pid)
{
    if (pid > 0 && pid < pidLimit)
        g_descendant[pid >> 3] |= (unsigned char)(1 << (pid & 7));
}

int parseNumber(const char*& at, const char* end)
{
    int value = 0;
    while (at < end && *at >= '0' && *at <= '9')
        value = value * 10 + (*at++ - '0');
    return value;
}

// Appends pid's decimal digits to text at length; the new length.
int appendNumber(char* text, int length, int pid)
{
    char digits[12];
    int count = 0;
    for (int value = pid; value > 0 && count < 11; value /= 10)
        digits[count++] = char('0' + value % 10);
    while (count > 0)
        text[length++] = digits[--count];
    return length;
}

// "/proc/N/stat" holds "N (name) S PPID ..."; the name may hold anything, so the last ')' counts.
bool readParent(int pid, int& parent, char& state)
{
    char path[32] = "/proc/";
    const int length = appendNumber(path, 6, pid);
    std::memcpy(path + length, "/stat", 6);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    if (got <= 0)
        return false;
    const char* end = text + got;
    const char* closing = nullptr;
    for (const char* at = text; at < end; ++at)
        if (*at == ')')
            closing = at;
    if (!closing || end - closing < 5)
        return false;
    state = closing[2];
    const char* at = closing + 4;
    parent = parseNumber(at, end);
    return true;
}

// Every process below the supervisor, marked in g_descendant; how many are alive (not zombies).
int listDescendants(int self, int& listed)
{
    listed = 0;
    const int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[8192];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (*name < '1' || *name > '9')
                continue;
            const char* end = name + std::strlen(name);
            const int pid = parseNumber(name, end);
            int parent = 0;
            char state = 0;
            if (listed < tableSize && readParent(pid, parent, state)) {
                g_pid[listed] = pid;
                g_parentOf[listed] = parent;
                g_state[listed] = state;
                ++listed;
            }
        }
    }
    close(fd);
    std::memset(g_descendant, 0, sizeof g_descendant);
    mark(self);
    // Marked down the tree a level per pass; a pass that marks nothing ends it.
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < listed; ++i)
            if (!marked(g_pid[i]) && marked(g_parentOf[i])) {
                mark(g_pid[i]);
                grew = true;
            }
    }
    int alive = 0;
    for (int i = 0; i < listed; ++i)
        if (g_pid[i] != self && marked(g_pid[i]) && g_state[i] != 'Z')
            ++alive;
    return alive;
}

// Adds the children the kernel lists for each thread of pid to g_pid from `end` on; the new end,
// or -1 when the kernel keeps no such lists.
int addChildren(int pid, int end)
{
    char path[64] = "/proc/";
    int length = appendNumber(path, 6, pid);
    std::memcpy(path + length, "/task", 6);
    const int tasks = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0)
        return end;
    char buffer[2048];
    bool listed = false;
    for (long got; (got = syscall(SYS_getdents64, tasks, buffer, sizeof buffer)) > 0;)
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            char name[64];
            const int size = int(std::strlen(entry->d_name));
            std::memcpy(name, entry->d_name, size_t(size));
            std::memcpy(name + size, "/children", 10);
            const int fd = openat(tasks, name, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            listed = true;
            char text[4096];
            const ssize_t bytes = read(fd, text, sizeof text);
            close(fd);
            for (const char* at = text; bytes > 0 && at < text + bytes && end < tableSize;) {
                const int child = parseNumber(at, text + bytes);
                if (child > 0)
                    g_pid[end++] = child;
                ++at;
            }
        }
    close(tasks);
    return listed ? end : -1;
}

// How many processes are below self, by the kernel's lists of children: a cost per descendant,
// not per process of the machine. Those of them that are zombies count too.
int countDescendants(int self)
{
    int end = addChildren(self, 0);
    if (end < 0) {
        int listed = 0;
        return listDescendants(self, listed);
    }
    for (int next = 0; next < end && end < tableSize; ++next) {
        const int grown = addChildren(g_pid[next], end);
        end = grown < 0 ? end : grown;
    }
    return end;
}

void reap(pid_t child, int& childStatus, bool& childDone)
{
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        if (pid == child) {
            childStatus = status;
            childDone = true;
        }
}

// Kills every descendant, those that left the group or the session too, until none is left:
// a killed process forks no more, and its children come to this subreaper.
int killDescendants(int self, pid_t child, int& childStatus, bool& childDone)
{
    int first = -1;
    for (int round = 0; round < 5000; ++round) {
        int listed = 0;
        const int alive = listDescendants(self, listed);
        if (first < 0)
            first = alive - (childDone ? 0 : 1);
        for (int i = 0; i < listed; ++i)
            if (g_pid[i] != self && marked(g_pid[i]) && g_state[i] != 'Z')
                kill(g_pid[i], SIGKILL);
        reap(child, childStatus, childDone);
        if (alive == 0 && waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD)
            break;
        sleepMs(1);
    }
    return first > 0 ? first : 0;
}

void removeTree(int parentFd, const char* name, int depth)
{
    if (depth > 32)
        return;
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        for (;;) {
            const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (long offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
                    continue;
                if (entry->d_type == DT_DIR)
                    removeTree(fd, entryName, depth + 1);
                else
                    unlinkat(fd, entryName, 0);
            }
        }
        close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

void setLimit(int resource, long long soft, long long hard)
{
    struct rlimit limit;
    limit.rlim_cur = rlim_t(soft);
    limit.rlim_max = rlim_t(hard);
    setrlimit(resource, &limit);
}

// The program's side: limits that the kernel holds in the process itself, then back to exec.
void becomeProgram(const SupervisorSetup& setup, pid_t supervisor)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != supervisor)
        _exit(127);
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGCHLD, SIGUSR1})
        signal(number, SIG_DFL);
    if (setup.cpuSeconds > 0)
        setLimit(RLIMIT_CPU, setup.cpuSeconds, setup.cpuSeconds + 1); // SIGXCPU, then SIGKILL
    if (setup.addressSpace > 0)
        setLimit(RLIMIT_AS, setup.addressSpace, setup.addressSpace);
    if (setup.userProcesses > 0)
        setLimit(RLIMIT_NPROC, setup.userProcesses, setup.userProcesses);
    if (!setup.keepInput) {
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
    }
    close(setup.verdictFd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Ends as the program ended, so that the parent reads its exit code or signal unchanged.
[[noreturn]] void endAs(int status)
{
    if (WIFEXITED(status))
        _exit(WEXITSTATUS(status));
    const int number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    setLimit(RLIMIT_CORE, 0, 0);
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), number);
    _exit(128 + number);
}

} // namespace

void superviseChild(const SupervisorSetup& setup)
{
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Sent when the thread that started us ends: while the other threads of a dying parent still
    // go, getppid() names one of them, so the loop below watches for a parent of another process.
    prctl(PR_SET_PDEATHSIG, SIGUSR1);
    catchSignal(SIGTERM, onStop);
    catchSignal(SIGHUP, onStop);
    catchSignal(SIGINT, onStop);
    catchSignal(SIGCHLD, onWake);
    catchSignal(SIGUSR1, onWake);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t self = getpid();

    const pid_t child = pid_t(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)); // no fork handlers here
    if (child == 0) {
        becomeProgram(setup, self);
        return;
    }
    if (child < 0)
        _exit(127);

    // QProcess learns of the exec through a pipe this copy must not hold open.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        dup2(null, fd);
    if (setup.verdictFd > 3)
        syscall(SYS_close_range, 3u, unsigned(setup.verdictFd - 1), 0u);
    syscall(SYS_close_range, unsigned(setup.verdictFd + 1), ~0u, 0u);

    SupervisorVerdict verdict;
    int childStatus = 0;
    bool childDone = false;
    for (unsigned tick = 0;; ++tick) {
        reap(child, childStatus, childDone);
        if (childDone) {
            verdict.ending = Exited;
            break;
        }
        if (g_stop || getppid() != setup.parent) {
            verdict.ending = getppid() != setup.parent ? ParentGone : Stopped;
            break;
        }
        if (setup.processes > 0 && tick % 5 == 0) {
            const int alive = countDescendants(self);
            if (alive > verdict.peak)
                verdict.peak = alive;
            if (alive > setup.processes) {
                verdict.ending = ProcessLimit;
                break;
            }
        }
        sleepMs(10);
    }
    verdict.killed = killDescendants(self, child, childStatus, childDone);
    if (verdict.ending == ParentGone && setup.folder && *setup.folder)
        removeTree(AT_FDCWD, setup.folder, 0);
    if (write(setup.verdictFd, &verdict, sizeof verdict) < 0) {
        // The parent is gone or no longer listens: nothing to tell.
    }
    endAs(childDone ? childStatus : W_EXITCODE(0, SIGKILL));
}
