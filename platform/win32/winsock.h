// Winsock's name resolution and address texts, as ws2tcpip.h declares them: getaddrinfo,
// freeaddrinfo, inet_pton, inet_ntop, addrinfo, sockaddr_in, in_addr and INADDR_NONE. The
// system's socket library has the same calls under the same names, so they are that library's.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
