#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Another copy of the program in a process of its own (copy_once), on the
// aliases of this process. It keeps its tables open until this goes.
class TCopyProcess {
public:
    // `program` is copy_once's path (TRASLADO_COPY_ONCE in the tests that use it).
    TCopyProcess(const std::string& program, const std::string& sourceAlias, const std::string& sourceTable,
                 const std::string& destinationAlias, const std::string& destinationTable)
        : m_program(program) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<std::string> args = {m_program, sourceAlias, sourceTable, destinationAlias, destinationTable};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
        if (rc != 0) {
            close(m_input);
            close(m_output);
            throw std::runtime_error("cannot run " + m_program);
        }
    }
    ~TCopyProcess() {
        close(m_input);  // the end of its input ends it
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                ADD_FAILURE() << "copy_once did not end";
                break;
            }
            usleep(10000);
        }
        close(m_output);
    }
    TCopyProcess(const TCopyProcess&) = delete;
    TCopyProcess& operator=(const TCopyProcess&) = delete;

    // The one message its copy showed; a generous limit keeps a hang from hanging the test.
    std::string Message() {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (text.empty() || text.back() != '\n') {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{m_output, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "(no message)";
            char buffer[256];
            ssize_t got = read(m_output, buffer, sizeof buffer);
            if (got <= 0) return "(ended without a message) " + text;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        text.pop_back();
        return text;
    }

    // Ends it at once, as a crash would: nothing of it closes in order.
    void Kill() { kill(m_pid, SIGKILL); }

private:
    std::string m_program;
    pid_t m_pid = 0;
    int m_input = -1;
    int m_output = -1;
};

}  // namespace testsupport
