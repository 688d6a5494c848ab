// lumex-child: a small program that the process and wait tests start.
//
//   lumex-child ACTION ...      actions run left to right:
//     args A B ...   writes each remaining argument on a line of its own
//     out TEXT       writes TEXT to standard output
//     err TEXT       writes TEXT to standard error
//     echo           copies standard input to standard output until its end
//     drain          reads standard input to its end
//     exit N         ends with exit code N
//     connect PORT TEXT   connects to 127.0.0.1:PORT, sends TEXT, closes
//
// Standard streams are binary, so what a test reads is exactly what was
// written.
#include <winsock2.h>
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int connect_and_send(int port, const char *text) {
  WSADATA d;
  if (WSAStartup(MAKEWORD(1, 1), &d)) return 2;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons((u_short)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET || connect(s, (sockaddr *)&a, sizeof a)) return 3;
  send(s, text, (int)strlen(text), 0);
  shutdown(s, 1);
  char buf[64];
  while (recv(s, buf, sizeof buf, 0) > 0) {}
  closesocket(s);
  return 0;
}

int main(int argc, char **argv) {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (!strcmp(a, "args")) {
      for (int k = i + 1; k < argc; k++) printf("%s\n", argv[k]);
      break;
    } else if (!strcmp(a, "out") && i + 1 < argc) {
      fputs(argv[++i], stdout);
    } else if (!strcmp(a, "err") && i + 1 < argc) {
      fputs(argv[++i], stderr);
    } else if (!strcmp(a, "echo") || !strcmp(a, "drain")) {
      /* each piece as it arrives */
      char buf[4096];
      int n;
      fflush(stdout);
      while ((n = _read(0, buf, sizeof buf)) > 0)
        if (a[0] == 'e') _write(1, buf, n);
    } else if (!strcmp(a, "exit") && i + 1 < argc) {
      fflush(stdout);
      return atoi(argv[++i]);
    } else if (!strcmp(a, "connect") && i + 2 < argc) {
      int r = connect_and_send(atoi(argv[i + 1]), argv[i + 2]);
      if (r) return r;
      i += 2;
    } else {
      fprintf(stderr, "lumex-child: bad action %s\n", a);
      return 100;
    }
  }
  fflush(stdout);
  return 0;
}
