// Whole processes: the Kel runner, a program embedding the runtime with nothing set on its
// behalf, beside tclsh, jimsh, python3 and mruby running the same program, each building a text
// of 10^5 pieces and writing it out, which is checked. Run the benchmark under taskset -c N:
// the programs it starts inherit the core.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char **environ;

// Starts program with file as its one argument and collects its standard output; false when it
// cannot start or does not exit with 0.
static bool process_run(const char *program, const std::string &file, std::string &out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(file.c_str()), nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char chunk[65536];
    ssize_t got;
    while (failed == 0 && (got = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, got);
    close(fds[0]);
    int status = 0;
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

static void BM_JoinProcess(benchmark::State &bench, const char *program, const char *script) {
    char file[] = "/tmp/bench_kel_process_XXXXXX";
    int fd = mkstemp(file);
    std::string text = script;
    bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) close(fd);
    const std::string expected = std::string(100000, 'x') + "\n";
    for (auto _ : bench) {
        std::string out;
        if (!written || !process_run(program, file, out) || out != expected) {
            bench.SkipWithError("the program failed or wrote a wrong text");
            break;
        }
    }
    unlink(file);
}

static const char kTclJoin[] =
    "set s {}\nfor {set i 0} {$i < 100000} {incr i} {append s x}\nputs $s\n";

struct Peer {
    const char *name, *program, *script;
};

static const Peer kPeers[] = {
    {"kel", KEL_RUN_PROGRAM, "local s = '' for i = 1, 100000 do s = s .. 'x' end return s"},
    {"tclsh", STELVO_TCLSH, kTclJoin},
    {"jimsh", STELVO_JIMSH, kTclJoin},
    {"python3", "/usr/bin/python3",
     "def run():\n    s = ''\n    for i in range(100000): s = s + 'x'\n    return s\n"
     "print(run())\n"},
    {"mruby", STELVO_MRUBY, "s = ''\n100000.times { s = s + 'x' }\nputs s\n"},
};

static const bool kRegistered = [] {
    for (const Peer &peer : kPeers) {
        benchmark::RegisterBenchmark((std::string("BM_JoinProcess/") + peer.name).c_str(),
                                     BM_JoinProcess, peer.program, peer.script)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
