/*
 * Runs a closure on a detached pthread with a chosen stack size; the closure lives on the heap so
 * that it outlasts the starting call.
 */
#include "platform/threads.h"

#include <pthread.h>

#include <memory>

namespace rz::platform {
namespace {

void* thread_main(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

int start_detached_thread(std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return rc;
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  if (rc == 0) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (rc == 0) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    rc = pthread_create(&thread, &attr, thread_main, owned.get());
    // Ownership passes only on success: thread_main then deletes the body, while after a failed
    // create owned still does.
    if (rc == 0) owned.release();
  }
  pthread_attr_destroy(&attr);
  return rc;
}

}  // namespace rz::platform
