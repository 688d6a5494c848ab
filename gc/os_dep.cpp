/* os_dep.cpp - the collector's Win32 layer: page size, fresh memory,
   the extent of the native stack, the processor registers, and the walk
   over writable data regions used when statics are not registered. */
#include "gc_priv.h"

#include <windows.h>

word GC_page_size = 0;

/* every heap section plus the 64 KB chunks of scratch memory */
#define MAX_OS_ALLOCS 8192

static ptr_t os_allocs[MAX_OS_ALLOCS];
static int n_os_allocs = 0;
static int GC_win32s = 0;

void GC_os_init(void)
{
  if (GC_page_size != 0) return;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  GC_page_size = info.dwPageSize;
  DWORD v = GetVersion();
  GC_win32s = (v & 0x80000000) && (v & 0xff) < 4;
}

/* A full table of OS allocations is treated like the OS refusing memory:
   the heap stops growing and allocations take the out-of-memory path,
   instead of the whole process ending. */
ptr_t GC_get_mem(word bytes)
{
  if (n_os_allocs >= MAX_OS_ALLOCS) {
    static int told = 0;
    if (!told++) GC_err_printf("Too many heap sections\n");
    return 0;
  }
  ptr_t result = (ptr_t)VirtualAlloc(NULL, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (result == NULL) return 0;
  if (HBLKDISPL(result) != 0) GC_abort("Bad VirtualAlloc result");
  os_allocs[n_os_allocs++] = result;
  return result;
}

/* Heap growth leaves the last few table entries to scratch memory, so
   that headers can still be made for the heap that exists. */
int GC_os_table_nearly_full(void) { return n_os_allocs >= MAX_OS_ALLOCS - 8; }

int GC_is_os_allocation(ptr_t base)
{
  for (int i = 0; i < n_os_allocs; i++)
    if (os_allocs[i] == base) return 1;
  return 0;
}

/* Bytes from p to the end of its region when that region is committed and
   writable; else 0. The region's allocation base goes to *base. */
word GC_get_writable_length(ptr_t p, ptr_t *base)
{
  MEMORY_BASIC_INFORMATION info;
  SIZE_T n = VirtualQuery(p, &info, sizeof(info));
  if (n != sizeof(info)) GC_abort("Weird VirtualQuery result");
  if (base) *base = (ptr_t)info.AllocationBase;
  DWORD prot = info.Protect & ~(PAGE_GUARD | PAGE_NOCACHE);
  if (info.State != MEM_COMMIT) return 0;
  if (prot != PAGE_READWRITE && prot != PAGE_WRITECOPY && prot != PAGE_EXECUTE_READWRITE &&
      prot != PAGE_EXECUTE_WRITECOPY)
    return 0;
  return (word)info.RegionSize - ((word)p - (word)info.BaseAddress);
}

/* The thread information block of the running thread: fs:[4] is the cold
   end of its stack, fs:[8] the lowest committed address. */
static inline NT_TIB *current_tib(void)
{
  NT_TIB *tib;
  __asm__ volatile("movl %%fs:0x18, %0" : "=r"(tib));
  return tib;
}

void *GC_get_stack_base(void)
{
  volatile int dummy = 0;
  ptr_t sp = (ptr_t)&dummy;
  GC_os_init();
  /* The thread information block is exact when the caller runs on the
     thread's own stack; a frame on any other stack gets the end of the
     committed region that holds it. */
  NT_TIB *tib = current_tib();
  if ((ptr_t)tib->StackLimit <= sp && sp < (ptr_t)tib->StackBase) return tib->StackBase;
  ptr_t trunc = (ptr_t)((word)sp & ~(GC_page_size - 1));
  word len = GC_get_writable_length(trunc, 0);
  return trunc + len;
}

word GC_approx_sp(void)
{
  word sp;
  __asm__ volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

/* The registers and the stack position of the program when a collection
   begins. The collector's own deeper frames and registers hold only
   values it derived while marking; scanning them as roots would keep
   garbage alive. Callee-saved registers of the program are either still
   in these registers or saved in frames above the recorded position. */
static word mutator_regs[7];
static word mutator_sp = 0;

static void __attribute__((noinline)) capture_registers(word *regs)
{
  __asm__ volatile("movl %%eax, 0(%0)\n\t"
                   "movl %%ebx, 4(%0)\n\t"
                   "movl %%ecx, 8(%0)\n\t"
                   "movl %%edx, 12(%0)\n\t"
                   "movl %%ebp, 16(%0)\n\t"
                   "movl %%esi, 20(%0)\n\t"
                   "movl %%edi, 24(%0)\n\t"
                   :
                   : "r"(regs)
                   : "memory");
}

void __attribute__((noinline)) GC_save_mutator_state(void)
{
  capture_registers(mutator_regs);
  mutator_sp = GC_approx_sp();
}

void GC_forget_mutator_state(void)
{
  memset(mutator_regs, 0, sizeof mutator_regs);
  mutator_sp = 0;
}

word GC_mutator_sp(void) { return mutator_sp ? mutator_sp : GC_approx_sp(); }

/* Each register of the collecting thread as a stack word. The scratch
   registers (eax, ecx, edx) hold nothing of the program's across a call,
   so they are read now; the callee-saved ones (ebx, ebp, esi, edi) are
   the program's own as they were when the collection began. */
void __attribute__((noinline)) GC_push_registers(void)
{
  word regs[7];
  capture_registers(regs);
  if (mutator_sp) {
    regs[1] = mutator_regs[1];
    regs[4] = mutator_regs[4];
    regs[5] = mutator_regs[5];
    regs[6] = mutator_regs[6];
  }
  for (int i = 0; i < 7; i++) GC_push_one_stack(regs[i]);
}

/* With statics not registered: every committed read-write region that is
   not a C runtime heap, not one of our own OS allocations and not the
   native stack becomes a temporary root set. */
static int is_crt_heap(ptr_t base)
{
  HANDLE heaps[64];
  DWORD n = GetProcessHeaps(64, heaps);
  if (n > 64) n = 64;
  for (DWORD i = 0; i < n; i++)
    if ((ptr_t)heaps[i] == base) return 1;
  return 0;
}

void GC_register_data_segments(void)
{
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  ptr_t p = (ptr_t)info.lpMinimumApplicationAddress;
  ptr_t limit = (ptr_t)info.lpMaximumApplicationAddress;
  ptr_t stack_region = 0;
  {
    MEMORY_BASIC_INFORMATION si;
    if (VirtualQuery((void *)GC_approx_sp(), &si, sizeof si) == sizeof si)
      stack_region = (ptr_t)si.AllocationBase;
  }
  if (GC_win32s) {
    /* One walk from our own data at start; done by GC_init only. */
    MEMORY_BASIC_INFORMATION si;
    if (VirtualQuery((void *)&GC_page_size, &si, sizeof si) == sizeof si)
      p = (ptr_t)si.AllocationBase;
  }
  ptr_t run_start = 0, run_end = 0;
  while (p < limit) {
    MEMORY_BASIC_INFORMATION mi;
    if (VirtualQuery(p, &mi, sizeof mi) != sizeof mi) break;
    ptr_t next = (ptr_t)mi.BaseAddress + mi.RegionSize;
    if (next <= p) break;
    DWORD prot = mi.Protect & ~(PAGE_GUARD | PAGE_NOCACHE);
    /* Written image data reads as write-copy on some systems. */
    /* A guard page (the growth end of another thread's stack) must never
       be read by this thread. */
    int usable = mi.State == MEM_COMMIT && !(mi.Protect & PAGE_GUARD) &&
                 (prot == PAGE_READWRITE || prot == PAGE_EXECUTE_READWRITE || prot == PAGE_WRITECOPY ||
                  prot == PAGE_EXECUTE_WRITECOPY) &&
                 (ptr_t)mi.AllocationBase != stack_region &&
                 !GC_is_os_allocation((ptr_t)mi.AllocationBase) &&
                 !is_crt_heap((ptr_t)mi.AllocationBase);
    if (usable) {
      if (run_end == (ptr_t)mi.BaseAddress) {
        run_end = next;
      } else {
        if (run_start) GC_add_roots_inner(run_start, run_end, 1);
        run_start = (ptr_t)mi.BaseAddress;
        run_end = next;
      }
    }
    p = next;
  }
  if (run_start) GC_add_roots_inner(run_start, run_end, 1);
}
