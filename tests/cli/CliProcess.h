#pragma once
// The built command-line program (DRAVIK_CLI) started as a child process with a pipe on each side.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dravik::test {

// The built program started with a pipe on each side, as a grader drives `dravik-cli session`: a line
// is sent, and the answer is read before the next line is sent, so every answer must be flushed at
// once. Reading gives up after a timeout instead of hanging the test. The error output goes to a
// file.
class TCliProcess {
public:
    static constexpr int TimeoutMs = 60000;

    TCliProcess(const std::vector<std::string>& arguments, const std::string& folder,
                const std::string& errFile) {
        std::signal(SIGPIPE, SIG_IGN); // a program that ended early must fail the test, not kill it
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, 2);
            for (const int fd : {in[0], in[1], out[0], out[1]})
                close(fd);
            if (chdir(folder.c_str()) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(DRAVIK_CLI)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(DRAVIK_CLI, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~TCliProcess() {
        CloseInput();
        if (fromChild_ >= 0) close(fromChild_);
        if (pid_ > 0 && status_ == NotWaited) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    TCliProcess(const TCliProcess&) = delete;
    TCliProcess& operator=(const TCliProcess&) = delete;

    // Writes the bytes as they are; false when the program no longer reads.
    bool Write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(toChild_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The next line the program wrote, without its line end; none at the end of its output or after
    // the timeout.
    std::optional<std::string> ReadLine() {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd poll{fromChild_, POLLIN, 0};
            if (::poll(&poll, 1, TimeoutMs) <= 0) {
                timedOut_ = true;
                return std::nullopt;
            }
            char chunk[4096];
            const ssize_t n = read(fromChild_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // A line sent and its answer read.
    std::optional<std::string> Ask(const std::string& line) {
        if (!Write(line + "\n")) return std::nullopt;
        return ReadLine();
    }
    void CloseInput() {
        if (toChild_ >= 0) close(toChild_);
        toChild_ = -1;
    }
    // Ends the input, reads what is left of the output and waits for the exit status (-1 when the
    // program did not exit normally, or was killed because it wrote nothing for the timeout).
    int Finish(std::string* rest = nullptr) {
        CloseInput();
        while (auto line = ReadLine())
            if (rest != nullptr) *rest += *line + "\n";
        if (rest != nullptr) *rest += buffer_;
        if (timedOut_) kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    static constexpr int NotWaited = -2;
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    int status_ = NotWaited;
    bool timedOut_ = false;
    std::string buffer_;
};

} // namespace dravik::test
