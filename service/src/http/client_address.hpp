#pragma once
// Who the client is: the peer's address, or, behind a load balancer we were
// told to trust, the address its X-Forwarded-For header names. No sockets
// here, so tests and fuzz targets reach it directly.
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::http {

// An address in its canonical text form ("::ffff:10.0.0.1" becomes
// "10.0.0.1"), or nothing when `text` is not an address. Brackets and a port
// ("[::1]:80", "10.0.0.1:443") are accepted and dropped.
std::optional<boost::asio::ip::address> parse_address(std::string_view text);

// What per-address limits count by: an IPv4 address itself, an IPv6
// address's /64 network (one host or household is usually given a whole
// /64, so counting single addresses would give it billions of shares).
// Text that is no address is its own group.
std::string address_group(std::string_view address);

// The proxies whose X-Forwarded-For header is believed: single addresses and
// networks ("10.0.0.0/8", "fd00::/8").
class TrustedProxies {
public:
    TrustedProxies() = default;
    // Throws std::invalid_argument naming the first entry that is neither.
    explicit TrustedProxies(const std::vector<std::string>& entries);

    bool empty() const { return v4_.empty() && v6_.empty(); }
    bool contains(const boost::asio::ip::address& address) const;
    bool contains(std::string_view address) const;

private:
    std::vector<boost::asio::ip::network_v4> v4_;
    std::vector<boost::asio::ip::network_v6> v6_;
};

// The client's address for a request that came from `peer` with the given
// X-Forwarded-For value (several header lines joined with commas, in order).
// An untrusted peer is the client, whatever it sends. A trusted one has
// appended the address it saw to the header: walk the list from the right,
// skipping further trusted proxies, and take the first address that is not
// one. Entries left of it were written by the client and are never read.
std::string client_address(std::string_view peer, std::string_view forwarded_for, const TrustedProxies& trusted);

}  // namespace veltra::http
