// A FidoNet node address: zone, net, node and point. The mail robot, the
// message bases and the configuration's addresses share it.
#ifndef TESSARON_BASE_NET_ADDRESS_H_
#define TESSARON_BASE_NET_ADDRESS_H_

#include <cstdint>

namespace tessaron {

// Point 0 is the node itself.
struct NetAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

}  // namespace tessaron

#endif  // TESSARON_BASE_NET_ADDRESS_H_
