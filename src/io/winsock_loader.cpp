/* Winsock on first use: the import slots of the Winsock functions the
   interpreter calls, defined here so that the linker takes them instead of
   the platform's import library. Every slot starts at a stub that loads
   ws2_32.dll, fills all slots from it and goes on into the real function;
   a process that makes no socket never maps the DLL (which costs every
   start of the console interpreter a megabyte and more).

   Without the DLL, or without one of its functions, a slot holds a
   stand-in that returns the function's failure value, so WSAStartup fails
   and the TCP layer reports Winsock as missing. */
#include <windows.h>

namespace {

/* name, bytes of arguments (the stdcall suffix), failure value */
#define WINSOCK_FUNCTIONS(F)   \
  F(WSACleanup, 0, -1)         \
  F(WSAEventSelect, 12, -1)    \
  F(WSAGetLastError, 0, 10091) \
  F(WSAStartup, 8, 10091)      \
  F(__WSAFDIsSet, 8, 0)        \
  F(accept, 12, -1)            \
  F(bind, 12, -1)              \
  F(closesocket, 4, -1)        \
  F(connect, 12, -1)           \
  F(gethostbyname, 4, 0)       \
  F(getpeername, 12, -1)       \
  F(getprotobyname, 4, 0)      \
  F(getsockname, 12, -1)       \
  F(getsockopt, 20, -1)        \
  F(htonl, 4, 0)               \
  F(htons, 4, 0)               \
  F(ioctlsocket, 12, -1)       \
  F(listen, 8, -1)             \
  F(ntohs, 4, 0)               \
  F(recv, 16, -1)              \
  F(select, 20, -1)            \
  F(send, 16, -1)              \
  F(setsockopt, 20, -1)        \
  F(shutdown, 8, -1)           \
  F(socket, 12, -1)

#define NAME_TEXT(name, bytes, fail) #name,
const char *const names[] = {WINSOCK_FUNCTIONS(NAME_TEXT)};
#define COUNT_ONE(name, bytes, fail) +1
const int count = 0 WINSOCK_FUNCTIONS(COUNT_ONE);

}  // namespace

/* The slots, in table order, under the names that callers compiled with
   the platform's headers read; each one's first stub and stand-in, and a
   thunk under the function's plain name for callers that call it directly. */
#define SLOT(name, bytes, fail)       \
  ".globl \"__imp__" #name "@" #bytes \
  "\"\n"                              \
  "\"__imp__" #name "@" #bytes "\": .long winsock_first_" #name "\n"
#define MISSING(name, bytes, fail) ".long winsock_missing_" #name "\n"
#define STUBS(name, bytes, fail)        \
  "winsock_first_" #name                \
  ":\n"                                 \
  "  pushl $\"__imp__" #name "@" #bytes \
  "\"\n"                                \
  "  jmp winsock_first_call\n"          \
  "winsock_missing_" #name              \
  ":\n"                                 \
  "  movl $(" #fail                     \
  "), %eax\n"                           \
  "  ret $" #bytes                      \
  "\n"                                  \
  ".globl \"_" #name "@" #bytes         \
  "\"\n"                                \
  "\"_" #name "@" #bytes "\": jmp *\"__imp__" #name "@" #bytes "\"\n"

__asm__(".section .data\n"
        ".balign 4\n"
        "_scheme_winsock_slots:\n" WINSOCK_FUNCTIONS(SLOT)
        "_scheme_winsock_missing:\n" WINSOCK_FUNCTIONS(MISSING)
        ".text\n"
        /* [esp] the slot, then the caller's return address and arguments:
           load, then jump through the slot with the arguments untouched */
        "winsock_first_call:\n"
        "  pushl %ecx\n"
        "  pushl %edx\n"
        "  call _scheme_load_winsock\n"
        "  popl %edx\n"
        "  popl %ecx\n"
        "  popl %eax\n"
        "  jmp *(%eax)\n" WINSOCK_FUNCTIONS(STUBS));

extern "C" {
extern void *scheme_winsock_slots[];
extern void *scheme_winsock_missing[];

/* Fills every slot once; a second thread arriving meanwhile waits. */
void scheme_load_winsock(void) {
  static volatile LONG state; /* 0 not loaded, 1 loading, 2 loaded */
  if (state == 2) return;
  if (InterlockedCompareExchange(&state, 1, 0) != 0) {
    while (state != 2) Sleep(0);
    return;
  }
  HMODULE m = LoadLibraryA("ws2_32.dll");
  for (int i = 0; i < count; i++) {
    FARPROC p = m ? GetProcAddress(m, names[i]) : nullptr;
    InterlockedExchange((volatile LONG *)&scheme_winsock_slots[i], (LONG)(p ? (void *)p : scheme_winsock_missing[i]));
  }
  InterlockedExchange(&state, 2);
}
}
