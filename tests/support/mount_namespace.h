// A mount namespace of the calling process's own, for tests that put a small tmpfs where
// a program writes (a full disk) without touching the host's mounts.
#pragma once

// Moves this process into a mount namespace of its own: directly as root, or else inside
// a user namespace of its own in which this user is root. Mounts stay private to it (no
// propagation back to the host). False when the system allows neither.
bool OwnMountNamespace();
