/* The crash report written by the unhandled-exception filter. */
#include "runtime/crash_report.h"

#include <string.h>

namespace {

/* Return addresses listed at most: enough to reach the interpreter's
   frames from a fault deep in the toolkit, short enough to read. */
const int MAX_RETURN_ADDRESSES = 40;
/* Stack words looked at, from the stack pointer up (256 KB). */
const int MAX_STACK_WORDS = 65536;

struct Text {
  char buf[512];
  int n;
};

void put(Text *t, const char *s) {
  while (*s && t->n < (int)sizeof t->buf - 1) t->buf[t->n++] = *s++;
}

void put_hex(Text *t, DWORD v) {
  char digits[9];
  for (int i = 7; i >= 0; i--, v >>= 4) digits[i] = "0123456789abcdef"[v & 15];
  digits[8] = 0;
  put(t, digits);
}

void flush(Text *t) {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written;
  if (h && h != INVALID_HANDLE_VALUE && t->n) WriteFile(h, t->buf, (DWORD)t->n, &written, nullptr);
  t->n = 0;
}

const DWORD EXECUTABLE = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

/* The base of the module whose code holds the address, or null. */
HMODULE code_module(DWORD address) {
  MEMORY_BASIC_INFORMATION m;
  if (!VirtualQuery((void *)address, &m, sizeof m)) return nullptr;
  if (m.State != MEM_COMMIT || m.Type != MEM_IMAGE || !(m.Protect & EXECUTABLE)) return nullptr;
  return (HMODULE)m.AllocationBase;
}

/* "module+offset" of a code address, or "(no module)". */
void put_place(Text *t, DWORD address) {
  HMODULE module = code_module(address);
  if (!module) {
    put(t, "(no module)");
    return;
  }
  char path[MAX_PATH];
  DWORD len = GetModuleFileNameA(module, path, sizeof path);
  const char *name = "?";
  if (len && len < sizeof path) {
    name = path;
    for (const char *s = path; *s; s++)
      if (*s == '\\' || *s == '/') name = s + 1;
  }
  put(t, name);
  put(t, "+");
  put_hex(t, address - (DWORD)module);
}

/* Whether a call instruction ends just before the address: a direct call
   (E8 rel32), or an indirect one (FF /2) through a register or memory
   operand of any length. */
bool follows_call(DWORD address) {
  const unsigned char *p = (const unsigned char *)address;
  if (code_module(address - 7) != code_module(address)) return false;
  if (p[-5] == 0xE8) return true;
  for (int len = 2; len <= 7; len++)
    if (p[-len] == 0xFF && ((p[-len + 1] >> 3) & 7) == 2) return true;
  return false;
}

const char *exception_name(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_IN_PAGE_ERROR: return "page read error";
    default: return "exception";
  }
}

void put_register(Text *t, const char *name, DWORD v) {
  put(t, " ");
  put(t, name);
  put(t, "=");
  put_hex(t, v);
}

LONG WINAPI report_and_end(EXCEPTION_POINTERS *info) {
  write_crash_report(info);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void write_crash_report(EXCEPTION_POINTERS *info) {
  Text t = {};
  const EXCEPTION_RECORD *r = info->ExceptionRecord;
  const CONTEXT *c = info->ContextRecord;
  put(&t, "Unhandled ");
  put(&t, exception_name(r->ExceptionCode));
  put(&t, " (code ");
  put_hex(&t, r->ExceptionCode);
  put(&t, ")");
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
    ULONG_PTR kind = r->ExceptionInformation[0];
    put(&t, kind == 0 ? ": read of " : kind == 1 ? ": write to " : ": execution at ");
    put_hex(&t, (DWORD)r->ExceptionInformation[1]);
  }
  put(&t, " at ");
  put_hex(&t, (DWORD)r->ExceptionAddress);
  put(&t, " ");
  put_place(&t, (DWORD)r->ExceptionAddress);
  put(&t, ", thread ");
  put_hex(&t, GetCurrentThreadId());
  put(&t, "\n");
  flush(&t);

  put_register(&t, "eax", c->Eax);
  put_register(&t, "ebx", c->Ebx);
  put_register(&t, "ecx", c->Ecx);
  put_register(&t, "edx", c->Edx);
  put_register(&t, "esi", c->Esi);
  put_register(&t, "edi", c->Edi);
  put(&t, "\n");
  put_register(&t, "eip", c->Eip);
  put_register(&t, "esp", c->Esp);
  put_register(&t, "ebp", c->Ebp);
  put_register(&t, "efl", c->EFlags);
  put(&t, "\n");
  put(&t, "Return addresses on the stack:\n");
  flush(&t);

  /* the words above the stack pointer that point just after a call */
  const DWORD *sp = (const DWORD *)(c->Esp & ~3u);
  const DWORD *top = (const DWORD *)((NT_TIB *)NtCurrentTeb())->StackBase;
  MEMORY_BASIC_INFORMATION m;
  if (sp >= top || !VirtualQuery(sp, &m, sizeof m) || m.State != MEM_COMMIT) return;
  const DWORD *end = (const DWORD *)((const char *)m.BaseAddress + m.RegionSize);
  if (end > top) end = top;
  int found = 0;
  for (int i = 0; sp + i < end && i < MAX_STACK_WORDS && found < MAX_RETURN_ADDRESSES; i++) {
    DWORD v = sp[i];
    if (!code_module(v) || !follows_call(v)) continue;
    found++;
    put(&t, "  [esp+");
    put_hex(&t, (DWORD)(i * 4));
    put(&t, "] ");
    put_hex(&t, v);
    put(&t, " ");
    put_place(&t, v);
    put(&t, "\n");
    flush(&t);
  }
}

void install_crash_report(void) { SetUnhandledExceptionFilter(report_and_end); }
