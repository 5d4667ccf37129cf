// SIGTERM and SIGINT end the Qt program as closing its window does: a run stops
// between rows first, with every row whole and nothing left open, and shows no
// box for that. The program is the real start-up, driven by program_probe.cpp,
// offscreen, against the real engine.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixture.h"
#include "support/child_process.h"

namespace ostconvert::test {
namespace {

namespace fx = ostconvert::fixture;
using ::testing::HasSubstr;
using ::testing::Not;

// Long enough for any run of these tests; a program still there afterwards has hung.
constexpr auto kHangGuard = std::chrono::seconds(60);

std::string ProbePath() { return BuildDir() + "/tests/qt/ostconvert-probe"; }

// The program, started with the field's text; its report lines are read as they come.
class TProgram {
 public:
  explicit TProgram(const std::string& fieldText) : deadline_(std::chrono::steady_clock::now() + kHangGuard) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      const std::string path = ProbePath();
      execl(path.c_str(), path.c_str(), fieldText.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~TProgram() {
    if (pid_ > 0) Wait();
    close(out_);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Reads on until a line starts with prefix; false when the output ended first.
  bool WaitFor(const std::string& prefix) {
    for (;;) {
      for (size_t end; (end = output_.find('\n', read_)) != std::string::npos;) {
        const std::string line = output_.substr(read_, end - read_);
        read_ = end + 1;
        if (line.rfind(prefix, 0) == 0) return true;
      }
      if (!ReadMore()) return false;
    }
  }

  void Signal(int signal) { kill(pid_, signal); }

  // The exit code once the program has ended by itself; -1 when it ended by a
  // signal or did not end by the hang guard (it is killed then).
  int Wait() {
    while (ReadMore()) {
    }
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline_)
      usleep(10000);
    if (ended == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_; }

 private:
  // False at the end of the output or at the hang guard.
  bool ReadMore() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
  size_t read_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

std::vector<fx::Row> Count(const std::string& db, const std::string& where) {
  return fx::Rows(db, "select count(*) from dbtable where " + where);
}

TEST(QtProgram, StopSignalEndsTheRunBetweenRowsThenTheProgram) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    fx::TempDir dir;
    const std::string db = dir.File("db.fdb");
    fx::CreateDbtable(db);
    const int rows = 600;
    fx::Execute(db, {"execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
                     ") do begin insert into dbtable values (:i, 'row ' || :i || ': <urlsub>' || :i || '</urlsub>');"
                     " i = i + 1; end end"});
    const std::string converted = "xmldsc = 'row ' || id || ': <url>' || id || '</url>'";
    const std::string untouched = "xmldsc = 'row ' || id || ': <urlsub>' || id || '</urlsub>'";

    int done = 0;
    {
      TProgram program(db);
      ASSERT_TRUE(program.WaitFor("caption Label5 ")) << program.Output();
      program.Signal(signal);
      EXPECT_EQ(program.Wait(), 130) << program.Output();
      EXPECT_THAT(program.Output(), Not(HasSubstr("\nbox "))) << "no box for the interruption";
      EXPECT_THAT(program.Output(), Not(HasSubstr("Готово")));
      done = std::stoi(Count(db, converted)[0][0].value());
    }
    // Every row is whole, one or the other; the run stopped in the middle.
    EXPECT_GT(done, 0);
    EXPECT_LT(done, rows);
    EXPECT_EQ(Count(db, untouched), (std::vector<fx::Row>{{std::to_string(rows - done)}}));
    EXPECT_EQ(fx::OtherAttachmentCount(db), 0);

    // The file opens again at once, and a fresh run converts the rest; idle, the
    // same signal ends the program as closing the window does.
    {
      TProgram program(db);
      ASSERT_TRUE(program.WaitFor("idle")) << program.Output();
      const std::string left = std::to_string(rows - done);
      EXPECT_THAT(program.Output(), HasSubstr("caption Label5 " + left + " / " + left + "\n"));
      EXPECT_THAT(program.Output(), HasSubstr("caption Label1 Готово\n"));
      program.Signal(signal);
      EXPECT_EQ(program.Wait(), 0) << program.Output();
    }
    EXPECT_EQ(Count(db, converted), (std::vector<fx::Row>{{std::to_string(rows)}}));
  }
}

// A box that is up when the signal comes is closed, and the program ends.
TEST(QtProgram, StopSignalClosesAnOpenBoxAndEndsTheProgram) {
  TProgram program("");
  ASSERT_TRUE(program.WaitFor("box Укажите файл с базой")) << program.Output();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 0) << program.Output();
}

}  // namespace
}  // namespace ostconvert::test
