// Starts a program as a child process with pipes on its stdin and stdout, so
// that integration tests can talk to the real engine line by line.
#pragma once
#include <string>
#include <vector>

class ChildProcess {
public:
    // argv[0] is the program path. workingDir empty: inherit.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& workingDir = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(const std::string& line);  // appends the newline
    void closeInput();
    // One line without its newline; false on timeout or end of output.
    bool readLine(std::string& line, int timeoutMs);
    // Reads lines until one starts with prefix; returns it, or "" on timeout.
    // Every line read is kept in transcript().
    std::string waitFor(const std::string& prefix, int timeoutMs);
    // Reads everything until the child closes its output (or the timeout).
    std::vector<std::string> readAll(int timeoutMs);
    // Exit status, or -1 when it did not end in time (it is then killed), or
    // 128 + signal when a signal ended it.
    int waitExit(int timeoutMs);
    const std::vector<std::string>& transcript() const { return transcript_; }
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    bool eof_ = false;
    int status_ = -2;
    std::vector<std::string> transcript_;
};

// The program under test: $QUORLE_BIN.
std::string enginePath();
// Test data directory: $QUORLE_DATA_DIR.
std::string dataDir();
