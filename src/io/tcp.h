/* TCP over Windows Sockets 1.1: listeners (type 64) and connections as
   pairs of ports that share one non-blocking socket. Every wait goes
   through the scheduler; the sockets a blocked thread waits for go into the
   sleep's wait sets. */
#ifndef IO_TCP_H
#define IO_TCP_H

#include "scheme_value.h"
#include "core/thread.h"
#include "io/port.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheme_Tcp_Listener {
  short type; /* 64 */
  short pad;
  int s; /* -1 once closed */
  Scheme_Custodian_Reference *mref;
} Scheme_Tcp_Listener;

#define SCHEME_TCP_LISTENERP(o) SCHEME_HAS_TYPE(o, scheme_listener_type)

/* Write in available mode: waits until the socket takes something, then
   returns the count it took (for write-string-avail). */
long scheme_tcp_write_avail(Scheme_Output_Port *op, const char *str, long offset, long len);
/* Sockets of listeners and connections not closed yet (diagnostics). */
int scheme_tcp_open_socket_count(void);

void scheme_init_network(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
