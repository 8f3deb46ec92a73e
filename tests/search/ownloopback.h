#pragma once

// The loopback address on which the fault tests run their servers and find closed ports. The servers of other tests
// live on 127.0.0.1 on ports the system hands out: a port that one of them expects closed, or frees for a moment
// while a test restarts its server, is never taken here, nor the other way round.
inline constexpr char kOwnLoopback[] = "127.0.54.1";
