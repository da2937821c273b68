// SPDX-License-Identifier: MIT
// Runs the built program as a user's shell would, with pipes, files, devices and pseudo-terminals
// on its standard streams, and checks what it writes and how it exits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>  // posix_openpt, grantpt, unlockpt, ptsname
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "expression_shapes.hpp"
#include "postfix_to_prefix.hpp"

// The environment, which POSIX has the program declare: glibc's <unistd.h> declares it too,
// macOS's does not.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

using namespace std::string_literals;

constexpr std::string_view prompt = "Enter the postfix expression: ";
constexpr std::string_view result_label = "Prefix expression: ";
constexpr int timeout_ms = 60'000;

// What two tests need of the system, which not every POSIX system has (macOS has neither): the
// tool that runs a program under an address-space limit, and a device that is always full.
constexpr const char* prlimit_path = "/usr/bin/prlimit";
constexpr const char* full_device_path = "/dev/full";

// `given`: a descriptor of the test's own (a file, a terminal), shared with the program.
enum class output_kind { pipe, full_device, closed, given };
enum class input_kind { pipe, directory, given };

// The descriptors of the streams that are `given`; standard error is a pipe unless one is given
// for it.
struct given_streams {
    int input = -1;
    int output = -1;
    int errors = -1;
};

struct child_process {
    pid_t pid = -1;
    int input = -1;   // our end of its standard input, when that is a pipe
    int output = -1;  // our end of its standard output, when that is a pipe
    int errors = -1;  // our end of its standard error, when that is a pipe
};

struct finished_run {
    std::string output;
    std::string errors;
    int exit_status = -1;
};

void close_fd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// The program built for another processor runs under the emulator that the build names, its
// words separated by '|'; the build's own runs as it is.
std::vector<std::string> emulator_words() {
    std::vector<std::string> words;
    // NOLINTNEXTLINE(readability-redundant-string-init): empty in a build for this machine
    const std::string_view emulator = PROGRAM_EMULATOR;
    for (std::size_t from = 0; from < emulator.size();) {
        const std::size_t end = std::min(emulator.find('|', from), emulator.size());
        words.emplace_back(emulator.substr(from, end - from));
        from = end + 1;
    }
    return words;
}

bool under_emulator() { return !std::string_view(PROGRAM_EMULATOR).empty(); }

// A portable build cannot tell a terminal from a file.
#if defined(POSTFIX_TO_PREFIX_PORTABLE)
#define SKIP_WITHOUT_TERMINAL_QUERIES() \
    GTEST_SKIP() << "a portable build asks nothing of the terminal"
#else
#define SKIP_WITHOUT_TERMINAL_QUERIES() static_cast<void>(0)
#endif

// A pipe whose ends the program does not inherit, but for those made its standard streams. POSIX
// has no pipe2 (macOS lacks it); the tests start no thread that could spawn in between.
bool open_pipe(std::array<int, 2>& ends) {
    return pipe(ends.data()) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 &&
           fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

// With an address-space limit (in bytes; 0 for none), the program runs under prlimit.
child_process start_program(output_kind output = output_kind::pipe,
                            input_kind input = input_kind::pipe,
                            const std::vector<std::string>& arguments = {},
                            std::size_t address_space_limit = 0, given_streams given = {}) {
    // A child that stops reading must not kill us with SIGPIPE; its own default is restored.
    std::signal(SIGPIPE, SIG_IGN);

    std::array<int, 2> in_pipe{-1, -1};
    std::array<int, 2> out_pipe{-1, -1};
    std::array<int, 2> err_pipe{-1, -1};
    if (!open_pipe(in_pipe) || !open_pipe(out_pipe) || !open_pipe(err_pipe)) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (input) {
        case input_kind::pipe:
            posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
            break;
        case input_kind::directory:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/", O_RDONLY, 0);
            break;
        case input_kind::given:
            posix_spawn_file_actions_adddup2(&actions, given.input, STDIN_FILENO);
            break;
    }
    switch (output) {
        case output_kind::pipe:
            posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
            break;
        case output_kind::full_device:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, full_device_path, O_WRONLY,
                                             0);
            break;
        case output_kind::closed:
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
            break;
        case output_kind::given:
            posix_spawn_file_actions_adddup2(&actions, given.output, STDOUT_FILENO);
            break;
    }
    posix_spawn_file_actions_adddup2(&actions, given.errors >= 0 ? given.errors : err_pipe[1],
                                     STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words;
    if (address_space_limit != 0) {
        words = {prlimit_path, "--as=" + std::to_string(address_space_limit)};
    }
    const std::vector<std::string> emulator = emulator_words();
    words.insert(words.end(), emulator.begin(), emulator.end());
    words.emplace_back(PROGRAM_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string program = words.front();
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    child_process child;
    const int spawned =
        posix_spawnp(&child.pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    child.input = in_pipe[1];
    child.output = out_pipe[0];
    child.errors = err_pipe[0];
    if (input != input_kind::pipe) {
        close_fd(child.input);
    }
    if (output != output_kind::pipe) {
        close_fd(child.output);
    }
    if (given.errors >= 0) {
        close_fd(child.errors);
    }
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        close_fd(child.input);
        close_fd(child.output);
        close_fd(child.errors);
        child.pid = -1;
    }
    return child;
}

// Reads standard output until `count` bytes have come, or the time is up, or it closes.
std::string read_output(child_process& child, std::size_t count) {
    std::string received;
    while (child.output >= 0 && received.size() < count) {
        pollfd ready{child.output, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) {
            break;
        }
        std::array<char, 4096> buffer{};
        const ssize_t got = read(child.output, buffer.data(), count - received.size());
        if (got <= 0) {
            break;
        }
        received.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return received;
}

// Writes the next part of `input` that the pipe takes; closes it once all is sent, or once the
// program has stopped reading.
void send_some(child_process& child, std::string_view input, std::size_t& sent) {
    const std::size_t chunk = std::min<std::size_t>(input.size() - sent, 1 << 16);
    const ssize_t put = write(child.input, input.data() + sent, chunk);
    if (put > 0) {
        sent += static_cast<std::size_t>(put);
    }
    if ((put < 0 && errno != EAGAIN) || sent == input.size()) {
        close_fd(child.input);
    }
}

// Appends what `fd` has to `received`; closes it at the end of the stream.
void receive_some(int& fd, std::string& received) {
    std::array<char, 1 << 16> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
        close_fd(fd);
    } else {
        received.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Sends `input` and closes standard input, collects both outputs, and waits for the exit.
finished_run finish(child_process& child, std::string_view input, std::string output_so_far = {}) {
    finished_run run{std::move(output_so_far), {}, -1};
    if (child.pid < 0) {
        return run;
    }
    std::size_t sent = 0;
    if (input.empty()) {
        close_fd(child.input);
    }
    while (child.input >= 0 || child.output >= 0 || child.errors >= 0) {
        std::array<pollfd, 3> waiting{{{child.input, POLLOUT, 0},
                                       {child.output, POLLIN, 0},
                                       {child.errors, POLLIN, 0}}};  // poll skips fds below 0
        if (poll(waiting.data(), waiting.size(), timeout_ms) <= 0) {
            ADD_FAILURE() << "the program did not finish in time";
            kill(child.pid, SIGKILL);
            break;
        }
        if (waiting[0].revents != 0) {
            send_some(child, input, sent);
        }
        if (waiting[1].revents != 0) {
            receive_some(child.output, run.output);
        }
        if (waiting[2].revents != 0) {
            receive_some(child.errors, run.errors);
        }
    }
    close_fd(child.input);
    close_fd(child.output);
    close_fd(child.errors);
    int status = 0;
    waitpid(child.pid, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

finished_run run_program(std::string_view input, output_kind output = output_kind::pipe) {
    child_process child = start_program(output);
    return finish(child, input);
}

std::string success_output(std::string_view prefix) {
    return std::string(prompt) + std::string(result_label) + std::string(prefix) + "\n";
}

struct prompt_and_reply_case {
    std::string name;
    std::string input;
    std::string output;
    std::string errors;
    int exit_status;
};

void PrintTo(const prompt_and_reply_case& example, std::ostream* out) { *out << example.name; }

class PromptAndReply : public testing::TestWithParam<prompt_and_reply_case> {};

TEST_P(PromptAndReply, WritesExactlyTheExpectedBytes) {
    const prompt_and_reply_case& expected = GetParam();
    const finished_run run = run_program(expected.input);
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(run.errors, expected.errors);
    EXPECT_EQ(run.exit_status, expected.exit_status);
}

INSTANTIATE_TEST_SUITE_P(
    PipedInput, PromptAndReply,
    testing::Values(
        prompt_and_reply_case{"OneLine", "ab+c*\n", success_output("*+abc"), "", 0},
        prompt_and_reply_case{"LeadingWhitespace", "  \nab+\n", success_output("+ab"), "", 0},
        prompt_and_reply_case{"EveryWhitespaceByte", " \t\n\v\f\rab+\r\n", success_output("+ab"),
                              "", 0},
        prompt_and_reply_case{"OnlyTheFirstWordIsRead", "ab+ cd*\nef/\n", success_output("+ab"), "",
                              0},
        prompt_and_reply_case{"NoLineEndAtEndOfInput", "ab+", success_output("+ab"), "", 0},
        prompt_and_reply_case{"SurplusOperandsAreSilent", "ab+c\n", success_output("c"), "", 0},
        prompt_and_reply_case{"BytesOutsideAscii", "\x80\xfe\0+\n"s, success_output("+\xfe\0"s), "",
                              0},
        prompt_and_reply_case{
            "MalformedExpression", "ab+-\n", std::string(prompt),
            "postfix-to-prefix: malformed expression: operator '-' at position 4 has "
            "fewer than two operands\n",
            1},
        prompt_and_reply_case{"EmptyInput", "", std::string(prompt),
                              "postfix-to-prefix: no expression was read\n", 1},
        prompt_and_reply_case{"OnlyWhitespace", " \n\t\n", std::string(prompt),
                              "postfix-to-prefix: no expression was read\n", 1}),
    [](const testing::TestParamInfo<prompt_and_reply_case>& param_info) {
        return param_info.param.name;
    });

TEST(Program, IgnoresCommandLineArguments) {
    child_process child = start_program(output_kind::pipe, input_kind::pipe, {"--help", "x"});
    const finished_run run = finish(child, "ab-\n");
    EXPECT_EQ(run.output, success_output("-ab"));
    EXPECT_EQ(run.exit_status, 0);
}

TEST(Program, PromptsBeforeAnyInputIsSent) {
    child_process child = start_program();
    const std::string shown = read_output(child, prompt.size());
    EXPECT_EQ(shown, prompt);
    const finished_run run = finish(child, "ab*\n", shown);
    EXPECT_EQ(run.output, success_output("*ab"));
    EXPECT_EQ(run.exit_status, 0);
}

TEST(Program, ConvertsAnExpressionOfMegabytes) {
    std::mt19937_64 engine(7);
    const std::string postfix = random_tree(engine, 3'000'000);
    const finished_run run = run_program(postfix + "\n");
    EXPECT_TRUE(run.output == success_output(postfix_to_prefix::convert_to_prefix(postfix)));
    EXPECT_EQ(run.exit_status, 0);
}

// Sets O_NONBLOCK on the descriptor's open file description, which the program then shares.
bool make_non_blocking(int fd) {
    // NOLINTNEXTLINE(*-vararg): fcntl's own signature
    const int flags = fcntl(fd, F_GETFL);
    // NOLINTNEXTLINE(*-vararg): fcntl's own signature
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Standard input and output that whoever started the program left non-blocking, as an event loop
// may, are waited for: with a writer that sends the expression in small pieces, slower than the
// program reads, and a reader that lets the result fill the pipe before it takes it in small
// pieces, the whole reply comes, and nothing on standard error.
TEST(Program, WaitsForNonBlockingInputAndOutput) {
#if defined(POSTFIX_TO_PREFIX_PORTABLE)
    GTEST_SKIP() << "a portable build reads and writes through the standard library's streams, "
                    "which fail on a non-blocking descriptor";
#endif
    std::mt19937_64 engine(33);
    const std::string postfix = random_tree(engine, 100'000);  // three times a pipe's 64 KiB
    const std::string input = postfix + "\n";
    std::array<int, 2> to_program{-1, -1};
    std::array<int, 2> from_program{-1, -1};
    ASSERT_TRUE(open_pipe(to_program) && open_pipe(from_program));
    ASSERT_TRUE(make_non_blocking(to_program[0]) && make_non_blocking(from_program[1]));
    child_process child = start_program(output_kind::given, input_kind::given, {}, 0,
                                        {to_program[0], from_program[1]});
    close(to_program[0]);
    close(from_program[1]);

    constexpr std::size_t piece = 4096;
    constexpr auto pause = std::chrono::microseconds(500);
    for (std::size_t sent = 0; sent < input.size();) {
        const ssize_t put =
            write(to_program[1], input.data() + sent, std::min(piece, input.size() - sent));
        if (put <= 0) {
            break;  // the program stopped reading
        }
        sent += static_cast<std::size_t>(put);
        std::this_thread::sleep_for(pause);
    }
    close(to_program[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the result fills the pipe
    std::string output;
    std::array<char, piece> buffer{};
    for (ssize_t got = 0; (got = read(from_program[0], buffer.data(), buffer.size())) > 0;) {
        output.append(buffer.data(), static_cast<std::size_t>(got));
        std::this_thread::sleep_for(pause);
    }
    close(from_program[0]);
    const finished_run run = finish(child, "");  // its standard error, and its exit
    EXPECT_TRUE(output == success_output(postfix_to_prefix::convert_to_prefix(postfix)))
        << output.size() << " bytes: " << output.substr(0, 80);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_status, 0);
}

// A file the test writes, open for reading; closed and removed at the end of the scope.
class input_file {
  public:
    explicit input_file(const std::string& contents) {
        std::array<char, 32> name_template{"/tmp/program_test.XXXXXX"};
        fd_ = mkstemp(name_template.data());
        path_ = name_template.data();
        if (fd_ < 0 ||
            write(fd_, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
            ADD_FAILURE() << "cannot write " << path_;
        }
        lseek(fd_, 0, SEEK_SET);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    input_file(input_file&&) = delete;
    input_file& operator=(input_file&&) = delete;
    ~input_file() {
        close(fd_);
        unlink(path_.c_str());
    }
    [[nodiscard]] int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The program shares the file's offset with the test, as with `{ postfix-to-prefix; cat; } <
// file`: it must leave it just past the word, on success and on failure alike, so that the next
// reader gets the rest, beginning with the whitespace that ended the word.
TEST(Program, LeavesTheRestOfAFileForTheNextReader) {
    struct offset_case {
        std::string input;
        off_t offset;
        int exit_status;
    };
    const std::string long_word = left_deep_chain(50'000);
    for (const auto& [input, offset, exit_status] :
         {offset_case{"ab+ cd*\nef/\n", 3, 0}, offset_case{"\n\tab+-\ntail", 6, 1},
          offset_case{"  ab+", 5, 0}, offset_case{" \n", 2, 1},
          offset_case{long_word + "\n" + std::string(50'000, 'x'),
                      static_cast<off_t>(long_word.size()), 0}}) {
        const input_file file(input);
        child_process child =
            start_program(output_kind::pipe, input_kind::given, {}, 0, {file.fd(), -1});
        const finished_run run = finish(child, "");
        EXPECT_EQ(lseek(file.fd(), 0, SEEK_CUR), offset) << input.substr(0, 20);
        EXPECT_EQ(run.exit_status, exit_status) << input.substr(0, 20);
    }
}

// A pseudo-terminal in its first settings: canonical mode (a line is edited, then delivered
// whole), with echo.
struct pseudo_terminal {
    int master = -1;
    int slave = -1;
};

pseudo_terminal open_pseudo_terminal() {
    pseudo_terminal terminal;
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return terminal;
    }
    const char* const name = ptsname(terminal.master);  // NOLINT(concurrency-mt-unsafe)
    terminal.slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0) {
        ADD_FAILURE() << "cannot open the pseudo-terminal's slave";
    }
    return terminal;
}

// Reads what the terminal shows until it holds at least `count` bytes, or until the program has
// gone (the slave is closed on all sides), or the time is up.
std::string screen_of(const pseudo_terminal& terminal,
                      std::size_t count = std::numeric_limits<std::size_t>::max()) {
    std::string shown;
    while (shown.size() < count) {
        pollfd ready{terminal.master, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) {
            break;
        }
        std::array<char, 4096> buffer{};
        const ssize_t got = read(terminal.master, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        shown.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return shown;
}

// A terminal keeps at most 4095 bytes of a line, and drops what is typed past them: a word that
// reaches that far may be cut, and is refused rather than converted wrong.
TEST(Terminal, RefusesAWordThatFilledTheTerminalsLine) {
    SKIP_WITHOUT_TERMINAL_QUERIES();
    const std::string fits = "a" + left_deep_chain(2046);  // 4094 bytes, surplus in front
    const std::string too_long_message =
        "postfix-to-prefix: the line is too long for the terminal, which keeps only its first "
        "4095 bytes: give the expression through a file or a pipe\n";
    struct line_case {
        std::string name;
        std::string line;
        std::string output;
        std::string errors;
        int exit_status;
    };
    for (const auto& [name, line, output, errors, exit_status] :
         {line_case{"4094 bytes", fits, success_output(postfix_to_prefix::convert_to_prefix(fits)),
                    "", 0},
          line_case{"4095 bytes", fits + "a", std::string(prompt), too_long_message, 1},
          line_case{"5000 bytes", left_deep_chain(2499) + "a", std::string(prompt),
                    too_long_message, 1},
          line_case{"a short word before a 4500-byte tail", "ab+ " + std::string(4500, 'x'),
                    success_output("+ab"), "", 0}}) {
        pseudo_terminal terminal = open_pseudo_terminal();
        child_process child =
            start_program(output_kind::pipe, input_kind::given, {}, 0, {terminal.slave, -1});
        close_fd(terminal.slave);
        const std::string typed = line + "\n";
        EXPECT_EQ(write(terminal.master, typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
        const finished_run run = finish(child, "");
        screen_of(terminal);
        close_fd(terminal.master);
        EXPECT_TRUE(run.output == output) << name;
        EXPECT_EQ(run.errors, errors) << name;
        EXPECT_EQ(run.exit_status, exit_status) << name;
    }
}

// The program's standard input in a run whose output and messages go to a terminal.
enum class typed_into { terminal, pipe, null_device, directory };

struct screen_case {
    std::string name;
    typed_into input;
    std::string typed;   // typed at the terminal, or sent through the pipe
    std::string screen;  // every byte that the terminal receives, from the prompt on
    int exit_status;
};

// The prompt, then `parts`, as the terminal shows them.
std::string screen_after_prompt(std::initializer_list<std::string_view> parts) {
    std::string screen(prompt);
    for (const std::string_view part : parts) {
        screen += part;
    }
    return screen;
}

// Runs the program with standard output and standard error at a terminal that echoes, as a
// user's are; at a terminal, the keys are typed once the prompt shows, as a user types them.
// Returns all that the terminal received, and the run's exit status.
std::pair<std::string, int> run_at_terminal(typed_into input, const std::string& typed) {
    pseudo_terminal terminal = open_pseudo_terminal();
    int null_device = -1;
    given_streams given{terminal.slave, terminal.slave, terminal.slave};
    input_kind kind = input_kind::given;
    switch (input) {
        case typed_into::terminal:
            break;
        case typed_into::pipe:
            kind = input_kind::pipe;
            break;
        case typed_into::null_device:
            null_device = open("/dev/null", O_RDONLY | O_CLOEXEC);
            given.input = null_device;
            break;
        case typed_into::directory:
            kind = input_kind::directory;
            break;
    }
    child_process child = start_program(output_kind::given, kind, {}, 0, given);
    close_fd(terminal.slave);
    close_fd(null_device);
    std::string shown;
    if (input == typed_into::terminal) {
        shown = screen_of(terminal, prompt.size());
        EXPECT_EQ(write(terminal.master, typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
    }
    const finished_run run = finish(child, input == typed_into::pipe ? typed : "");
    shown += screen_of(terminal);
    close_fd(terminal.master);
    return {shown, run.exit_status};
}

// With standard output at a terminal, a message starts a line of its own: after the prompt, or
// after what was typed when Ctrl-D sent it without a line end, the line is ended first; after
// an Enter it is not ended again. The result follows typed input on a line of its own too, but
// follows the prompt on its line where nothing was echoed (input through a pipe). The terminal
// shows a line end as CR LF, and echoes no Ctrl-D.
TEST(Terminal, MessagesAndTheResultStartALineOfTheirOwn) {
    SKIP_WITHOUT_TERMINAL_QUERIES();
    const std::string nothing_read = "postfix-to-prefix: no expression was read\r\n";
    const std::string malformed =
        "postfix-to-prefix: malformed expression: operator '-' at position 4 has fewer than two "
        "operands\r\n";
    const std::string result = std::string(result_label) + "+ab\r\n";
    const std::string full_line = "a" + left_deep_chain(2046) + "a";  // 4095 bytes
    for (const auto& [name, input, typed, screen, exit_status] :
         {screen_case{"Ctrl-D at the prompt", typed_into::terminal, "\x04",
                      screen_after_prompt({"\r\n", nothing_read}), 1},
          screen_case{"Enter, then Ctrl-D", typed_into::terminal, "\n\x04",
                      screen_after_prompt({"\r\n", nothing_read}), 1},
          screen_case{"blanks, then Ctrl-D twice", typed_into::terminal, "  \x04\x04",
                      screen_after_prompt({"  \r\n", nothing_read}), 1},
          screen_case{"a word, then Enter", typed_into::terminal, "ab+\n",
                      screen_after_prompt({"ab+\r\n", result}), 0},
          screen_case{"a word, then Ctrl-D twice", typed_into::terminal, "ab+\x04\x04",
                      screen_after_prompt({"ab+\r\n", result}), 0},
          screen_case{"a word and more, then Ctrl-D", typed_into::terminal, "ab+ cd\x04",
                      screen_after_prompt({"ab+ cd\r\n", result}), 0},
          screen_case{"a word sent in two, then Enter", typed_into::terminal, "ab\x04+\n",
                      screen_after_prompt({"ab+\r\n", result}), 0},
          screen_case{"a malformed word, then Enter", typed_into::terminal, "ab+-\n",
                      screen_after_prompt({"ab+-\r\n", malformed}), 1},
          screen_case{"a malformed word, then Ctrl-D twice", typed_into::terminal, "ab+-\x04\x04",
                      screen_after_prompt({"ab+-\r\n", malformed}), 1},
          screen_case{"a line too long, then Enter", typed_into::terminal, full_line + "\n",
                      screen_after_prompt(
                          {full_line, "\r\n",
                           "postfix-to-prefix: the line is too long for the terminal, which keeps "
                           "only its first 4095 bytes: give the expression through a file or a "
                           "pipe\r\n"}),
                      1},
          screen_case{"input from /dev/null", typed_into::null_device, "",
                      screen_after_prompt({"\r\n", nothing_read}), 1},
          screen_case{
              "unreadable input", typed_into::directory, "",
              screen_after_prompt({"\r\npostfix-to-prefix: read error: Is a directory\r\n"}), 1},
          screen_case{"a word through a pipe", typed_into::pipe, "ab+\n",
                      screen_after_prompt({result}), 0},
          screen_case{"a malformed word through a pipe", typed_into::pipe, "ab+-\n",
                      screen_after_prompt({"\r\n", malformed}), 1}}) {
        const auto [shown, status] = run_at_terminal(input, typed);
        EXPECT_EQ(shown, screen) << name;
        EXPECT_EQ(status, exit_status) << name;
    }
}

// What the terminal echoes of `typed`: each line end as CR LF, and no Ctrl-D.
std::string echo_of(std::string_view typed) {
    std::string echo;
    for (const char key : typed) {
        if (key == '\n') {
            echo += "\r\n";
        } else if (key != '\x04') {
            echo += key;
        }
    }
    return echo;
}

// Runs the program with `typed` at the terminal of its standard input, and its standard output
// a pipe. Returns the run, and all that the terminal received.
std::pair<finished_run, std::string> run_typed_with_piped_output(std::string_view typed) {
    pseudo_terminal terminal = open_pseudo_terminal();
    child_process child =
        start_program(output_kind::pipe, input_kind::given, {}, 0, {terminal.slave, -1});
    close_fd(terminal.slave);
    EXPECT_EQ(write(terminal.master, typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    finished_run run = finish(child, "");
    std::string shown = screen_of(terminal);
    close_fd(terminal.master);
    return {std::move(run), std::move(shown)};
}

// With standard output a pipe, its bytes are the same whatever was typed, and however the input
// ended: the terminal shows only the echo.
TEST(Terminal, OutputThroughAPipeIsTheSameAtATerminal) {
    struct piped_case {
        std::string typed;
        std::string output;
        std::string errors;
        int exit_status;
    };
    const std::string nothing_read = "postfix-to-prefix: no expression was read\n";
    for (const auto& [typed, output, errors, exit_status] :
         {piped_case{"\x04", std::string(prompt), nothing_read, 1},
          piped_case{"\n\x04", std::string(prompt), nothing_read, 1},
          piped_case{"ab+\n", success_output("+ab"), "", 0},
          piped_case{"ab+\x04\x04", success_output("+ab"), "", 0},
          piped_case{"ab+-\x04\x04", std::string(prompt),
                     "postfix-to-prefix: malformed expression: operator '-' at position 4 has "
                     "fewer than two operands\n",
                     1}}) {
        const auto [run, shown] = run_typed_with_piped_output(typed);
        EXPECT_EQ(shown, echo_of(typed)) << typed;
        EXPECT_TRUE(run.output == output) << typed;
        EXPECT_EQ(run.errors, errors) << typed;
        EXPECT_EQ(run.exit_status, exit_status) << typed;
    }
}

struct output_failure {
    std::string name;
    output_kind output;
    std::string errors;
};

void PrintTo(const output_failure& failure, std::ostream* out) { *out << failure.name; }

class UnwritableOutput : public testing::TestWithParam<output_failure> {};

TEST_P(UnwritableOutput, IsAWriteError) {
    const output_failure& failure = GetParam();
    if (failure.output == output_kind::full_device && access(full_device_path, W_OK) != 0) {
        GTEST_SKIP() << "this system has no " << full_device_path << " to write to";
    }
    const finished_run run = run_program("ab+\n", failure.output);
    EXPECT_EQ(run.errors, failure.errors);
    EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnwritableOutput,
    testing::Values(output_failure{"FullDevice", output_kind::full_device,
                                   "postfix-to-prefix: write error: No space left on device\n"},
                    output_failure{"ClosedOutput", output_kind::closed,
                                   "postfix-to-prefix: write error: Bad file descriptor\n"}),
    [](const testing::TestParamInfo<output_failure>& param_info) { return param_info.param.name; });

// AddressSanitizer reserves far more address space than any limit that would test this.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST(Failures, RunningOutOfMemoryIsAnError) {
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    if (under_emulator()) {
        GTEST_SKIP() << "the emulator's own code buffer does not fit the address-space limit";
    }
    if (access(prlimit_path, X_OK) != 0) {
        GTEST_SKIP() << "this system has no " << prlimit_path
                     << " to run the program under an address-space limit";
    }
    // An expression larger than all the address space the program may have.
    constexpr std::size_t limit_bytes = 32 << 20;
    const std::string word(limit_bytes * 3 / 2, 'a');
    child_process child = start_program(output_kind::pipe, input_kind::pipe, {}, limit_bytes);
    const finished_run run = finish(child, word + "\n");
    EXPECT_EQ(run.output, prompt);
    EXPECT_EQ(run.errors, "postfix-to-prefix: out of memory\n");
    EXPECT_EQ(run.exit_status, 1);
}

// Where a string holds less than the address space (half of it, on 32-bit systems), a word
// too long for it cannot be held either: an endless word of NUL bytes, each an operand, is
// reported as out of memory.
TEST(Failures, AWordLongerThanAStringCanHoldIsOutOfMemory) {
    if (sizeof(void*) > 4) {
        GTEST_SKIP() << "a string here can hold more than the memory the test may take";
    }
    const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zeros, 0);
    child_process child = start_program(output_kind::pipe, input_kind::given, {}, 0, {zeros, -1});
    close(zeros);
    const finished_run run = finish(child, "");
    EXPECT_EQ(run.output, prompt);
    EXPECT_EQ(run.errors, "postfix-to-prefix: out of memory\n");
    EXPECT_EQ(run.exit_status, 1);
}

TEST(Failures, InputThatCannotBeReadIsAnError) {
    child_process child = start_program(output_kind::pipe, input_kind::directory);
    const finished_run run = finish(child, "");
    EXPECT_EQ(run.output, prompt);
    EXPECT_EQ(run.errors, "postfix-to-prefix: read error: Is a directory\n");
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
