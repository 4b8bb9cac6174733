// The runner behind every external program: what the child gets, how long
// we wait for it and its whole process group, and how its end is reported.

#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/tools.h"

namespace rz::platform {
namespace {

using Clock = std::chrono::steady_clock;
using rz::test::ScopedEnv;
using rz::test::TempDir;

ChildCall shell(const TempDir& dir, const std::string& script, std::chrono::seconds deadline = std::chrono::seconds(30)) {
  ChildCall call;
  call.program = "/bin/sh";
  call.arguments = {"-c", script};
  call.working_folder = dir.path().string();
  call.deadline = deadline;
  return call;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool running(pid_t pid) { return rz::test::process_running(pid); }

TEST(ChildProcess, ArgumentsReachTheProgramAsGivenAndNoShellReadsThem) {
  TempDir dir;
  ChildCall call;
  call.program = "printf";  // found on PATH
  call.working_folder = dir.path().string();
  const std::vector<std::string> args = {"a b", "$(touch pwned)", "x;touch pwned2", "'quoted'", "-n", "", "é#%"};
  call.arguments = {"%s|\\n"};
  call.arguments.insert(call.arguments.end(), args.begin(), args.end());
  const ChildOutcome r = run_child(call);
  ASSERT_TRUE(r.exited_zero()) << r.output_tail;
  std::vector<std::string> expected;
  for (const auto& a : args) expected.push_back(a + "|");
  EXPECT_EQ(lines_of(r.output_tail), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned2"));
}

TEST(ChildProcess, ChildRunsInItsOwnGroupWithTheWorkingFolderAndNothingOfOurs) {
  TempDir dir;
  // A descriptor of ours without close-on-exec must not reach the child.
  // It sits at a number no shell takes for itself (they save descriptors at
  // 10 and up, or at 255), so the listing below can be read exactly.
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 3);
  constexpr int leaked = 47;
  ASSERT_EQ(::dup2(opened, leaked), leaked);
  ::close(opened);
  const ChildOutcome r = run_child(shell(dir,
                                         "echo \"tmp=$TMPDIR\"; echo \"cwd=$(pwd)\"; "
                                         "if read line; then echo stdin=data; else echo stdin=empty; fi; "
                                         "echo \"fsize=$(ulimit -f)\"; "
                                         "echo \"group=$(cut -d' ' -f5 /proc/$$/stat) pid=$$\"; "
                                         "ls /proc/$$/fd | tr '\\n' ' '; echo; echo oops >&2"));
  ::close(leaked);
  ASSERT_TRUE(r.exited_zero()) << r.output_tail;
  const auto lines = lines_of(r.output_tail);
  ASSERT_EQ(lines.size(), 7u) << r.output_tail;
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(lines[0], "tmp=" + dir.path().string());
  EXPECT_EQ(lines[1], "cwd=" + folder);
  EXPECT_EQ(lines[2], "stdin=empty");
  EXPECT_EQ(lines[3], "fsize=4194304");  // 2 GiB in blocks of 512 bytes
  // The shell leads a group of its own: its group id is its process id.
  const std::string group = lines[4].substr(6, lines[4].find(' ') - 6);
  EXPECT_EQ(lines[4], "group=" + group + " pid=" + group);
  // The shell's own pipes and saved descriptors may show; ours must not.
  std::set<std::string> fds;
  std::istringstream listing(lines[5]);
  for (std::string fd; listing >> fd;) fds.insert(fd);
  for (const char* standard : {"0", "1", "2"}) EXPECT_TRUE(fds.count(standard)) << lines[5];
  EXPECT_FALSE(fds.count(std::to_string(leaked))) << lines[5];
  EXPECT_EQ(lines[6], "oops");  // stderr shares the one pipe
}

TEST(ChildProcess, WaitsUntilNoProcessOfTheGroupIsLeft) {
  TempDir dir;
  // The program itself ends at once; what it started ends a second later
  // and still reaches the output.
  const auto start = Clock::now();
  const ChildOutcome r = run_child(shell(dir, "(sleep 1; echo late) & echo early; exit 4"));
  const auto waited = Clock::now() - start;
  EXPECT_EQ(r.end, ChildOutcome::End::Exited);
  EXPECT_EQ(r.status, 4);
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_EQ(lines_of(r.output_tail), (std::vector<std::string>{"early", "late"}));
}

TEST(ChildProcess, PastTheDeadlineTheWholeGroupIsStoppedEvenWhenItIgnoresSigterm) {
  TempDir dir;
  const auto start = Clock::now();
  const ChildOutcome r =
      run_child(shell(dir, "trap '' TERM; sleep 100 & echo $! $$; wait; sleep 100", std::chrono::seconds(1)));
  const auto waited = Clock::now() - start;
  EXPECT_EQ(r.end, ChildOutcome::End::TimedOut);
  // One second to the deadline, two more before SIGKILL.
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LT(waited, std::chrono::seconds(8));
  std::istringstream pids(r.output_tail);
  pid_t child = 0, shell_pid = 0;
  ASSERT_TRUE(pids >> child >> shell_pid) << r.output_tail;
  EXPECT_FALSE(running(child));
  EXPECT_FALSE(running(shell_pid));
}

TEST(ChildProcess, ReportsHowTheProgramEnded) {
  TempDir dir;
  EXPECT_EQ(run_child(shell(dir, "exit 3")).status, 3);
  const ChildOutcome killed = run_child(shell(dir, "kill -9 $$"));
  EXPECT_EQ(killed.end, ChildOutcome::End::Signalled);
  EXPECT_EQ(killed.status, 9);

  ChildCall missing = shell(dir, "");
  missing.program = "rovozirov-no-such-program";
  EXPECT_EQ(run_child(missing).end, ChildOutcome::End::NotFound);

  // With SIGCHLD ignored the kernel reaps the child itself: its end is
  // still seen at once, not at the deadline.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &old);
  const auto start = Clock::now();
  const ChildOutcome unreaped = run_child(shell(dir, "echo done", std::chrono::seconds(20)));
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_EQ(unreaped.end, ChildOutcome::End::Exited);
  EXPECT_EQ(unreaped.output_tail, "done\n");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  // Executable, but nothing the kernel can run.
  const std::string junk = dir.file("junk");
  rz::test::write_file(junk, std::string("\x7f" "ELF garbage", 12));
  ::chmod(junk.c_str(), 0755);
  ChildCall bad = shell(dir, "");
  bad.program = junk;
  const ChildOutcome not_started = run_child(bad);
  EXPECT_EQ(not_started.end, ChildOutcome::End::NotStarted);
  EXPECT_NE(not_started.start_error, 0);
}

TEST(ChildProcess, KeepsTheLast64KiBOfOutput) {
  TempDir dir;
  const ChildOutcome r = run_child(shell(dir, "head -c 300000 /dev/zero | tr '\\0' x; echo; echo LAST LINE"));
  ASSERT_TRUE(r.exited_zero());
  EXPECT_EQ(r.output_tail.size(), 65536u);
  EXPECT_TRUE(r.output_tail.ends_with("xxx\nLAST LINE\n"));
  EXPECT_EQ(last_output_line(r.output_tail), "LAST LINE");
}

TEST(ChildProcess, FindsProgramsOnlyInAbsolutePathFolders) {
  TempDir dir;
  const std::string bin = dir.file("bin");
  std::filesystem::create_directory(bin);
  const std::string tool = bin + "/rz-tool";
  rz::test::write_file(tool, std::string("#!/bin/sh\n"));
  ::chmod(tool.c_str(), 0755);
  const std::string plain = bin + "/rz-plain";
  rz::test::write_file(plain, std::string("data"));
  ::chmod(plain.c_str(), 0644);
  std::filesystem::create_directory(bin + "/rz-folder");

  const std::string resolved = std::filesystem::canonical(tool).string();
  ScopedEnv path("PATH", "relative:" + bin + "/:/usr/bin");
  EXPECT_EQ(find_program("rz-tool"), resolved);
  EXPECT_EQ(find_program(tool), resolved);
  EXPECT_EQ(find_program("rz-plain"), std::nullopt);   // not executable
  EXPECT_EQ(find_program("rz-folder"), std::nullopt);  // not a file
  EXPECT_EQ(find_program(""), std::nullopt);
  {
    // An empty or relative entry never searches the current folder.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(bin);
    ScopedEnv relative("PATH", ":.:relative");
    EXPECT_EQ(find_program("rz-tool"), std::nullopt);
    std::filesystem::current_path(old);
  }
}

TEST(ChildProcess, DeadlineOverrideAndLastLine) {
  struct Case {
    const char* value;
    long long seconds;
  };
  for (const Case& c : {Case{"3", 3}, Case{"250", 250}, Case{"0", 120}, Case{"-2", 120}, Case{"3s", 120},
                        Case{"", 120}, Case{"abc", 120}}) {
    ScopedEnv env("ROVOZIROV_CHILD_TIMEOUT_S", c.value);
    EXPECT_EQ(child_deadline(std::chrono::seconds(120)).count(), c.seconds) << c.value;
  }
  EXPECT_EQ(last_output_line("Warning: javaldx\nError: source file could not be loaded\n\n  "),
            "Error: source file could not be loaded");
  EXPECT_EQ(last_output_line("  one line  "), "one line");
  EXPECT_EQ(last_output_line(" \n\r\n"), "");
}

}  // namespace
}  // namespace rz::platform
