// Node numbers for callers that come without a BBS: a node is a lock file in the
// inbox's folder .nodes (1, 2, ... up to the limit), held by flock for as long as the
// process lives. The kernel frees it however the process ends (kill -9 too), so no
// stale node outlives its caller. A held node's file holds its caller's address, so
// that the callers from one address can be counted; the look at all nodes and the
// taking of one happen under a lock on the folder (its file "lock", so that it holds
// over NFS too), so two callers never count past a limit together.
#pragma once
#include <string>

enum class NodeGrant {
  Granted,
  AllBusy,      // `nodes` callers are on already
  AddressBusy,  // `perAddress` callers from this address are on already
  Failed,       // the folder or a lock file cannot be made or opened
};

struct NodeLock {
  int fd = -1;  // held until the process ends (close-on-exec)
  int node = 0;
};

constexpr int kMaxNodes = 9999;
constexpr size_t kMaxAddressSize = 64;

// Takes the lowest free node of 1..`nodes` in the inbox `inboxFd` (an open directory).
// `perAddress` 0, or an empty `address`, sets no limit per address. On Failed, `error`
// says why in one line.
NodeGrant TakeNode(int inboxFd, int nodes, int perAddress, const std::string& address, NodeLock* out,
                   std::string* error);
