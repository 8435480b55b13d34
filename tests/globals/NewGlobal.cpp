// Globals of the kinds the process-wide check is there to see — a counter at namespace scope,
// a static local and a thread_local scratch value — built into a small library of their own
// for the check's own tests.
namespace {
int g_newCounter = 0;
}

int CountSomething() {
  static int calls = 0;
  thread_local int perThread = 0;
  return ++g_newCounter + ++calls + ++perThread;
}
