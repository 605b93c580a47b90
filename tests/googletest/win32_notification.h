// GoogleTest's Notification for the -win32 thread model of mingw-w64, whose C++ library has no
// std::mutex or std::condition_variable (the ones GoogleTest builds it from). GoogleTest otherwise
// locks through its own Windows code, so this class is all it lacks. The build includes this file
// ahead of every source that sees GoogleTest, so that all of them agree on the class.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

// Lets a controller thread hold new threads until it notifies them (a manual-reset event).
class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify();
  void WaitForNotification();

 private:
  void* event_;  // HANDLE, kept opaque so that this header pulls in no system header
};

}  // namespace testing::internal
