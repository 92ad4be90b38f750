#pragma once
// Runs the desktop program for an end-to-end test: its output (stdout and stderr) goes into a
// file. Program starts it and leaves it running (to watch its output, signal it, wait for it);
// runProgram waits for its end and returns the exit status and the output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace lianzi::test {

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program started with `args`, this process's environment plus `extraEnv`, in `cwd` (when
// given); killed at destruction if it still runs.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::string& outputFile, const std::string& cwd = "",
            const std::vector<std::string>& extraEnv = {})
        : m_output(outputFile) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const std::string& e : extraEnv) env.push_back(e);
        std::vector<char*> argv{const_cast<char*>(LIANZI_BINARY)}, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, LIANZI_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_pid > 0; }
    std::string output() const { return readWholeFile(m_output); }
    // Waits (up to `seconds`) until the output holds `text`; false when it never did or the
    // program ended first.
    bool waitForOutput(const std::string& text, double seconds = 240) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(text) != std::string::npos) return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                m_status = status;
                return output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    // Whether the program has not ended yet.
    bool running() {
        if (m_done || m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_done = true;
        m_status = status;
        return false;
    }
    // The raw wait status.
    int wait() {
        if (!m_done && m_pid > 0) {
            ::waitpid(m_pid, &m_status, 0);
            m_done = true;
        }
        return m_status;
    }

private:
    std::string m_output;
    pid_t m_pid = -1;
    bool m_done = false;
    int m_status = 0;
};

// A test of the program on folders of its own: `root` (removed afterwards), with the data and
// cache folders inside it (made by the program).
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
    TempDir folder;
    const std::string root = folder.path(), data = root + "/data", cache = root + "/cache";
};

struct ProgramRun {
    int status = -1;  // the exit code; -1 when it did not start or did not exit by itself
    std::string output;
};

// Runs the program with `args` (and extra environment entries) to its end, its output into a file.
inline ProgramRun runProgram(const std::vector<std::string>& args, const std::string& outputFile,
                             const std::vector<std::string>& extraEnv = {}) {
    ProgramRun run;
    Program program(args, outputFile, "", extraEnv);
    if (program.started()) {
        const int status = program.wait();
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    run.output = program.output();
    return run;
}

}  // namespace lianzi::test
