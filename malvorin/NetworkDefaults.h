// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The network parameters of the instrument link, kept in one place for the
// library and every front end (the window and fpp-measure).
//
// Environment variables override the defaults, for tests, simulators and
// field diagnosis; they are read when asked for, not cached:
//   FPP_BROADCAST_ADDRESS  the IPv4 address the device search broadcasts to
//   FPP_DISCOVERY_PORT     the UDP port of the discovery datagram
//   FPP_TCP_PORT           the instrument's TCP command port
// A port that is not 1..65535 and an empty address leave the default.
namespace malvorin {

inline constexpr int defaultTcpPort = 8888;
inline constexpr int defaultDiscoveryPort = 8889;
inline constexpr const char* defaultBroadcastAddress = "255.255.255.255";

namespace NetworkDefaults {

std::string broadcastAddress();
int discoveryPort();
int tcpPort();

} // namespace NetworkDefaults
} // namespace malvorin
