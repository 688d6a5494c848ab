/* A program that faults on purpose under the crash report: "execute" calls
   through a null pointer, "write" stores to an unmapped address. Before the
   fault it writes, in hexadecimal, the offset in its module of the function
   that faults, which the report's first return address (execute) or its
   fault address (write) must fall into. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "runtime/crash_report.h"

namespace {

void (*volatile null_function)(void);
int *volatile unmapped = (int *)16;

__attribute__((noinline)) void call_null() {
  null_function();
  printf("not reached\n");
}

__attribute__((noinline)) void write_unmapped() {
  *unmapped = 1;
  printf("not reached\n");
}

void say_offset(void (*f)()) {
  printf("%lx\n", (unsigned long)((DWORD)f - (DWORD)GetModuleHandleA(nullptr)));
  fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  install_crash_report();
  if (argc > 1 && !strcmp(argv[1], "execute")) {
    say_offset(call_null);
    call_null();
  } else if (argc > 1 && !strcmp(argv[1], "write")) {
    say_offset(write_unmapped);
    write_unmapped();
  }
  return 0;
}
