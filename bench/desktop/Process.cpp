// SPDX-License-Identifier: GPL-3.0-or-later
#include "Process.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void makePipe(int (&ends)[2]) {
    // O_CLOEXEC keeps the benchmark's own pipe ends out of the child. dup2 in the child gives the
    // new standard descriptors no such flag, so those survive the exec.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

// Fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    std::vector<std::string> fields;
    // The last ')' is used because the command name may contain ')' itself. The +2 skips ") " so
    // the first field kept is the state.
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(nameEnd + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

} // namespace

Process::Process(const std::vector<std::string>& command, Pipes pipes) {
    // -1 marks an unused end, so the close loops below can skip pipes that were never asked for.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (pipes.input)
        makePipe(input);
    if (pipes.output)
        makePipe(output);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes.input)
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    if (pipes.output)
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const int error = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends: its read end, and the write end it keeps for the child.
    // A read on m_output can then see end-of-file once the child has exited.
    for (const int fd : {input[0], output[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
    m_input = input[1];
    m_output = output[0];
    // The destructor does not run when a constructor throws, so the benchmark's own ends are
    // closed here before the exception leaves.
    if (error != 0) {
        for (const int fd : {m_input, m_output}) {
            if (fd >= 0)
                ::close(fd);
        }
        throw std::runtime_error("starting " + command[0] + ": " + std::strerror(error));
    }
}

Process::~Process() {
    terminate();
    for (const int fd : {m_input, m_output}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Already-buffered complete lines are returned without touching the pipe. More input is read in
// chunks of up to 4096 bytes, and a chunk may end in the middle of a line; that piece stays in
// m_buffered.
std::optional<std::string> Process::readLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto lineEnd = m_buffered.find('\n');
        if (lineEnd != std::string::npos) {
            std::string line = m_buffered.substr(0, lineEnd);
            m_buffered.erase(0, lineEnd + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (m_output < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd ready{m_output, POLLIN, 0};
        // A timeout or an interrupted poll just goes round again. The next pass computes `left`
        // afresh and returns nullopt once the deadline has passed.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t length = ::read(m_output, chunk, sizeof chunk);
        // 0 means the child closed its output. Any text after the last line end is left in
        // m_buffered and never returned.
        if (length <= 0)
            return std::nullopt;
        m_buffered.append(chunk, static_cast<std::size_t>(length));
    }
}

void Process::write(const std::string& text) {
    // With no input pipe the text is dropped without an error.
    if (m_input >= 0 && ::write(m_input, text.data(), text.size()) < 0)
        throw std::runtime_error(std::string("writing to a window: ") + std::strerror(errno));
}

bool Process::terminate(std::chrono::milliseconds patience) {
    // m_pid is set to -1 at the end, so a second call, such as the destructor's after an explicit
    // terminate, returns true without signalling anything.
    if (m_pid <= 0)
        return true;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool ended = false;
    // The child is reaped by polling every 5 ms until `patience` runs out. Only a reap within that
    // time counts as ending on SIGTERM.
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    return ended;
}

double cpuSeconds(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    // utime and stime, the 14th and 15th fields, the 12th and 13th after the name.
    if (fields.size() < 13)
        return 0;
    // The fields hold clock ticks. For example, 250 user plus 50 system ticks at 100 ticks per
    // second give 3 seconds.
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(::sysconf(_SC_CLK_TCK));
}

double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

namespace {

struct ProcessEntry {
    pid_t pid;
    pid_t parent;
    std::string name;
};

std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string number = entry.path().filename().string();
        // Only numeric entries of /proc are processes; names such as "self" are skipped.
        if (number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string line;
        std::getline(file, line);
        const auto nameBegin = line.find('(');
        const auto nameEnd = line.rfind(')');
        // A process that ended between the listing and the read gives an empty line and is skipped
        // here.
        if (nameBegin == std::string::npos || nameEnd == std::string::npos)
            continue;
        std::istringstream rest(line.substr(nameEnd + 2));
        std::string state;
        pid_t parent = 0;
        // The state field comes first after the name, then the parent's pid.
        rest >> state >> parent;
        processes.push_back(
            {std::stoi(number), parent, line.substr(nameBegin + 1, nameEnd - nameBegin - 1)});
    }
    return processes;
}

} // namespace

std::vector<pid_t> processesNamed(const std::string& name) {
    std::vector<pid_t> found;
    for (const ProcessEntry& process : allProcesses()) {
        // The kernel keeps the first 15 characters of a command's name.
        if (process.name == name.substr(0, 15))
            found.push_back(process.pid);
    }
    return found;
}

std::vector<pid_t> descendants(pid_t pid) {
    const std::vector<ProcessEntry> processes = allProcesses();
    // The vector grows while it is walked by index, so every child found is searched for children
    // in turn, all within one snapshot. For example, if 10 has children 11 and 12, and 11 has
    // child 13, the result for 10 is 11, 12, 13 once the root is erased.
    std::vector<pid_t> found{pid};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const ProcessEntry& process : processes) {
            if (process.parent == found[i])
                found.push_back(process.pid);
        }
    }
    found.erase(found.begin());
    return found;
}
