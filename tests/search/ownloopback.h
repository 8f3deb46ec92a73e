#pragma once

// The loopback address on which a test binary runs its servers and finds closed ports: one of its own per binary, set
// in CMakeLists.txt. The binaries run in parallel and their servers take ports the system hands out; on an address of
// its own, a port that one of them expects closed, or frees for a moment while it restarts a server, is never taken by
// another, nor by a test elsewhere on 127.0.0.1.
#ifndef DOMFALKE_OWN_LOOPBACK
#error "DOMFALKE_OWN_LOOPBACK is set by domfalke_add_dns_test in CMakeLists.txt"
#endif
inline constexpr char kOwnLoopback[] = DOMFALKE_OWN_LOOPBACK;
