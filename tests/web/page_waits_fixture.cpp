// A small program for page_waits_test.mjs: which of its functions can be on the stack while
// pageSleep waits. The functions that can are named waits_*, the others never_*.

#include <functional>
#include <stdexcept>

extern "C" void pageSleep();
extern "C" void pageQuiet();

struct Device {
  virtual ~Device() = default;
  virtual void idle() = 0;
  virtual void draw() = 0;  // the same signature as idle, in another slot
};
struct Browser : Device {
  void idle() override { pageSleep(); }
  void draw() override { pageQuiet(); }
};
struct Counter {
  virtual ~Counter() = default;
  virtual int next(int) = 0;
};
struct Plain : Counter {
  int next(int n) override { return n + 1; }
};

extern "C" Device* device();
extern "C" Counter* counter();
extern "C" void (*handler())();

extern "C" {
void waits_direct() {
  pageSleep();
}
void waits_guarded() {
  try {
    waits_direct();
  } catch (const std::exception&) {
    pageQuiet();
  }
}
void waits_virtual() {
  device()->idle();
}
void never_virtual_other_slot() {
  device()->draw();
}
int never_other_class() {
  return counter()->next(1);
}
void waits_function(const std::function<void()>& f) {
  f();
}
void waits_lambda_passed() {
  waits_function([] { waits_direct(); });
}
void waits_pointer() {
  handler()();
}
void never_quiet() {
  pageQuiet();
}
}

// Keeps the concrete classes and a pointer to a waiting function in the program.
extern "C" void* keep(int which) {
  static Browser b;
  static Plain p;
  return which == 0   ? static_cast<void*>(&b)
         : which == 1 ? static_cast<void*>(&p)
                      : reinterpret_cast<void*>(&waits_direct);
}
