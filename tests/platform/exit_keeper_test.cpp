// Helper programs end with the program that started them, however it ends,
// and take their working folder along; and a confined program sees nothing
// but the folders it was given.
//
// Each case ends a process of its own: a fork of the test that starts the
// helper and is then killed, or exits while the helper still runs.

#include "platform/process/exit_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/process/child_process.h"
#include "platform/process/sandbox.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/tools.h"

namespace rz::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rz::test::processes_with_command;
using rz::test::TempDir;
using rz::test::wait_until;

// A helper that ignores SIGTERM and leaves two processes behind: one child,
// and one orphan that its parent left to whoever adopts it. Both sleep for a
// time no other process on the machine asks for, which is how they are found.
struct Helper {
  std::string marker;
  ChildCall call;
};

Helper helper(const std::string& folder, bool confined) {
  static int count = 0;
  Helper h;
  h.marker = "sleep 1000." + std::to_string(::getpid()) + std::to_string(++count);
  h.call.program = "/bin/sh";
  h.call.arguments = {"-c", "trap '' TERM; " + h.marker + " & (" + h.marker + " &); touch ready; wait"};
  h.call.working_folder = folder;
  h.call.deadline = 300s;
  if (confined) h.call.confinement = Confinement{};
  return h;
}

// A folder with something in every corner, and a link out of it to a file
// that must survive the removal.
std::string busy_folder(const TempDir& dir) {
  const std::string folder = dir.file("work");
  fs::create_directories(folder + "/a/b/c");
  rz::test::write_file(folder + "/a/b/c/deep.txt", std::string("deep"));
  rz::test::write_file(folder + "/top.txt", std::string("top"));
  rz::test::write_file(dir.file("outside.txt"), std::string("keep me"));
  fs::create_symlink(dir.file("outside.txt"), folder + "/link");
  fs::create_directory_symlink(dir.path(), folder + "/a/up");
  return folder;
}

std::vector<bool> modes() {
  std::vector<bool> m{false};
  if (sandbox_available()) m.push_back(true);
  return m;
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

TEST(ExitKeeper, AProcessKilledMidRunTakesItsHelpersAndItsFolderAlong) {
  for (const bool confined : modes()) {
    SCOPED_TRACE(confined ? "confined" : "plain");
    TempDir dir;
    const std::string folder = busy_folder(dir);
    Helper h = helper(folder, confined);
    const pid_t child = ::fork();
    if (child == 0) {
      guard_folder(folder);
      run_child(h.call);
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(wait_until(
        [&] { return processes_with_command(h.marker).size() >= 2 && fs::exists(folder + "/ready"); }, 30s));
    ::kill(child, SIGKILL);
    reap(child);
    EXPECT_TRUE(
        wait_until([&] { return processes_with_command(h.marker).empty() && !fs::exists(folder); }, 5s))
        << processes_with_command(h.marker).size() << " helper processes left, folder "
        << (fs::exists(folder) ? "still there" : "gone");
    EXPECT_EQ(rz::test::as_string(rz::test::read_file(dir.file("outside.txt"))), "keep me");
  }
}

// The window's close ends the program normally (the event loop returns,
// then exit) while a conversion's thread still waits for its helper.
TEST(ExitKeeper, ANormalExitWithAHelperStillRunningEndsItToo) {
  TempDir dir;
  const std::string folder = busy_folder(dir);
  Helper h = helper(folder, false);
  const pid_t child = ::fork();
  if (child == 0) {
    guard_folder(folder);
    std::thread([&h] { run_child(h.call); }).detach();
    while (!fs::exists(folder + "/ready")) std::this_thread::sleep_for(10ms);
    std::exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(
      wait_until([&] { return processes_with_command(h.marker).empty() && !fs::exists(folder); }, 5s));
}

TEST(ExitKeeper, WhatWasReleasedIsLeftAloneAndTheKeeperEnds) {
  TempDir dir;
  const std::string released = busy_folder(dir);
  // A process in a group of its own that is registered and released again.
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(sleeper, sleeper);
  const std::string keeper_file = dir.file("keeper");
  const pid_t child = ::fork();
  if (child == 0) {
    const auto id = guard_folder(released);
    guard_group(sleeper);
    release_group(sleeper);
    release_folder(id);
    rz::test::write_file(keeper_file, std::to_string(exit_keeper_pid()));
    ::_exit(0);
  }
  reap(child);
  const pid_t keeper = std::atoi(rz::test::as_string(rz::test::read_file(keeper_file)).c_str());
  ASSERT_GT(keeper, 0);
  EXPECT_TRUE(wait_until([&] { return !rz::test::process_running(keeper); }, 5s));
  EXPECT_TRUE(fs::exists(released + "/a/b/c/deep.txt"));
  EXPECT_TRUE(rz::test::process_running(sleeper));
  ::kill(sleeper, SIGKILL);
  reap(sleeper);
}

TEST(Sandbox, AConfinedProgramSeesItsFoldersAndTheSystemOnlyAndNoNetwork) {
  if (!sandbox_available()) GTEST_SKIP() << "bubblewrap cannot create namespaces here";
  TempDir dir;
  const std::string in = dir.file("in"), work = dir.file("work"), outside = dir.file("outside");
  for (const auto& f : {in, work, outside}) fs::create_directory(f);
  rz::test::write_file(in + "/given.txt", std::string("given words"));
  rz::test::write_file(outside + "/secret.txt", std::string("secret words"));
  rz::test::LoopbackServer server(
      [](const std::string&) { return rz::test::LoopbackServer::Reply{"HTTP/1.0 200 OK\r\n\r\n"}; });

  ChildCall call;
  call.program = "/bin/bash";
  call.working_folder = work;
  call.confinement = Confinement{{in}};
  call.arguments = {
      "-c",
      "cat /etc/passwd 2>/dev/null || echo no-accounts; cat " + outside +
          "/secret.txt 2>/dev/null || echo no-outside; "
          "cat " +
          in +
          "/given.txt; echo; "
          "(echo x > " +
          work +
          "/made) 2>/dev/null && echo work-writable; "
          "(echo x > " +
          in +
          "/made) 2>/dev/null || echo input-read-only; "
          "(exec 3<>/dev/tcp/127.0.0.1/" +
          std::to_string(server.port()) +
          ") 2>/dev/null || echo no-network; "
          "echo \"home=$HOME display=${DISPLAY:-none}\"; ls /usr/bin/sh >/dev/null && echo system-visible"};
  const ChildOutcome r = run_child(call);
  ASSERT_TRUE(r.exited_zero()) << r.output_tail;
  EXPECT_EQ(r.output_tail,
            "no-accounts\nno-outside\ngiven words\nwork-writable\ninput-read-only\nno-network\nhome=" + work +
                " display=none\nsystem-visible\n");
  server.stop();
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(fs::exists(work + "/made"));
}

TEST(Sandbox, PastTheDeadlineEverythingTheConfinedProgramStartedEnds) {
  if (!sandbox_available()) GTEST_SKIP() << "bubblewrap cannot create namespaces here";
  TempDir dir;
  Helper h = helper(dir.path().string(), true);
  h.call.deadline = 2s;
  const auto start = std::chrono::steady_clock::now();
  const ChildOutcome r = run_child(h.call);
  EXPECT_EQ(r.end, ChildOutcome::End::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(processes_with_command(h.marker).empty());
}

}  // namespace
}  // namespace rz::platform
