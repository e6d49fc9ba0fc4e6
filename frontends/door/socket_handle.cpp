/*
 * Checks through getsockopt SO_TYPE whether a handle is a stream socket.
 */
#include "socket_handle.h"

#include <sys/socket.h>

bool IsStreamSocket(int fd) {
  if (fd < 0) return false;
  int type = 0;
  socklen_t length = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}
