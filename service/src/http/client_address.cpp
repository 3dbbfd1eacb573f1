/*
 * Parses client and proxy addresses from text, groups them for per-address counting, and picks the
 * client out of an X-Forwarded-For chain. parse_address normalises its input so that IPv4-mapped
 * IPv6 forms compare equal to plain IPv4. TrustedProxies stores each entry as a v4 or v6 network,
 * with a single address becoming a /32 or /128. client_address uses both to walk the header from
 * the right, starting at the peer.
 */
#include "http/client_address.hpp"

#include <stdexcept>

namespace veltra::http {

namespace ip = boost::asio::ip;

namespace {

// Strips only spaces and tabs, unlike core::trim, which also strips line breaks.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

ip::address unmapped(const ip::address& a)
{
    if (a.is_v6() && a.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, a.to_v6());
    return a;
}

}  // namespace

std::optional<ip::address> parse_address(std::string_view text)
{
    text = trim(text);
    if (text.starts_with('[')) {
        // "[v6]" or "[v6]:port"
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // "[::1]:80" yields "::1". Whatever follows the closing bracket is dropped without being
        // checked.
        text = text.substr(1, close - 1);
    } else if (text.find(':') != std::string_view::npos && text.find(':') == text.rfind(':')) {
        // One colon: "v4:port" (an IPv6 address has at least two).
        text = text.substr(0, text.find(':'));
    }
    boost::system::error_code ec;
    auto a = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return unmapped(a);
}

std::string address_group(std::string_view address)
{
    const auto a = parse_address(address);
    if (!a) return std::string(address);
    if (a->is_v4()) return a->to_string();
    // canonical() clears the host bits, so 2001:db8::1 and 2001:db8::ffff both give
    // "2001:db8::/64" and share one counter.
    return ip::network_v6(a->to_v6(), 64).canonical().to_string();
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& entries)
{
    for (const auto& raw : entries) {
        const auto entry = trim(raw);
        if (entry.empty()) continue;
        boost::system::error_code ec;
        if (entry.find('/') != std::string_view::npos) {
            if (entry.find(':') != std::string_view::npos) {
                auto net = ip::make_network_v6(entry, ec);
                if (!ec) v6_.push_back(net.canonical());
            } else {
                auto net = ip::make_network_v4(entry, ec);
                if (!ec) v4_.push_back(net.canonical());
            }
        } else if (auto a = parse_address(entry); a && entry.find('[') == std::string_view::npos) {
            if (a->is_v4()) v4_.emplace_back(a->to_v4(), 32);
            else v6_.emplace_back(a->to_v6(), 128);
        } else {
            ec = boost::asio::error::invalid_argument;
        }
        // A failed network parse also sets ec, so every unreadable entry throws rather than being
        // skipped.
        if (ec) throw std::invalid_argument("trusted proxy \"" + std::string(entry) + "\" is neither an address nor a network");
    }
}

bool TrustedProxies::contains(const ip::address& address) const
{
    const auto a = unmapped(address);
    if (a.is_v4()) {
        for (const auto& net : v4_)
            if (ip::network_v4(a.to_v4(), 32).is_subnet_of(net) || net.address() == a.to_v4()) return true;
        return false;
    }
    for (const auto& net : v6_)
        if (ip::network_v6(a.to_v6(), 128).is_subnet_of(net) || net.address() == a.to_v6()) return true;
    return false;
}

bool TrustedProxies::contains(std::string_view address) const
{
    auto a = parse_address(address);
    return a && contains(*a);
}

std::string client_address(std::string_view peer, std::string_view forwarded_for, const TrustedProxies& trusted)
{
    const auto peer_address = parse_address(peer);
    if (!peer_address) return std::string(peer);
    if (!trusted.contains(*peer_address)) return peer_address->to_string();
    // The nearest trusted hop so far: the answer when every entry is trusted
    // or an entry is not an address at all.
    auto nearest = *peer_address;
    while (!forwarded_for.empty()) {
        const auto comma = forwarded_for.rfind(',');
        const auto entry = comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
        forwarded_for = comma == std::string_view::npos ? std::string_view{} : forwarded_for.substr(0, comma);
        // Empty entries, as in "a,,b", are passed over.
        if (trim(entry).empty()) continue;
        const auto a = parse_address(entry);
        // A garbled entry ends the walk. The nearest trusted hop is answered, and nothing to its
        // left is read.
        if (!a) break;
        if (!trusted.contains(*a)) return a->to_string();
        nearest = *a;
    }
    return nearest.to_string();
}

}  // namespace veltra::http
