// Whether a handle a BBS hands over really is a connected stream socket. A drop file can
// name a socket handle that is no socket (or none at all): the door then talks on
// standard input and output.
#pragma once

// True when `fd` is an open socket of type SOCK_STREAM (getsockopt SO_TYPE); false for
// -1, a closed handle, a file, pipe or terminal, or a datagram socket.
bool IsStreamSocket(int fd);
