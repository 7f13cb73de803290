#include "tests/integration/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workingDir) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (status_ == -2 && pid_ > 0) {
        if (waitExit(2000) == -1) { /* killed */ }
    }
    if (fromChild_ >= 0) close(fromChild_);
}

void ChildProcess::send(const std::string& line) {
    if (toChild_ < 0) return;
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(toChild_, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

void ChildProcess::closeInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            transcript_.push_back(line);
            return true;
        }
        if (eof_) {
            if (!pending_.empty()) {
                line = pending_;
                pending_.clear();
                transcript_.push_back(line);
                return true;
            }
            return false;
        }
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) return false;
        pollfd p{fromChild_, POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r <= 0) continue;
        char buf[65536];
        ssize_t n = read(fromChild_, buf, sizeof buf);
        if (n <= 0) eof_ = true;
        else pending_.append(buf, size_t(n));
    }
}

std::string ChildProcess::waitFor(const std::string& prefix, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0 || !readLine(line, left)) return "";
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    }
}

std::vector<std::string> ChildProcess::readAll(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0 || !readLine(line, left)) return lines;
        lines.push_back(line);
    }
}

int ChildProcess::waitExit(int timeoutMs) {
    if (status_ != -2) return status_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            status_ = -1;
            return status_;
        }
        usleep(5000);
    }
}

std::string enginePath() {
    const char* p = getenv("QUORLE_BIN");
    return p ? p : "";
}

std::string dataDir() {
    const char* p = getenv("QUORLE_DATA_DIR");
    return p ? p : "";
}
