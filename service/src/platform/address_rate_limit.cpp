#include "platform/address_rate_limit.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <algorithm>

namespace veltra::platform {

namespace {

// An IPv6 client usually holds a whole /64: count the network, not each of
// its addresses, as the connection caps do.
std::string key_of(const std::string& address)
{
    boost::system::error_code ec;
    const auto a = boost::asio::ip::make_address(address, ec);
    if (ec || !a.is_v6() || a.to_v6().is_v4_mapped()) return address;
    return boost::asio::ip::network_v6(a.to_v6(), 64).canonical().to_string();
}

}  // namespace

std::optional<std::int64_t> AddressRateLimit::take(const std::string& address)
{
    const auto now = clock_.now();
    std::lock_guard lock(mutex_);
    if (windows_.size() >= sweep_at_) forget_closed_windows(now);
    auto [it, added] = windows_.try_emplace(key_of(address), Window{now, 0});
    auto& w = it->second;
    if (now - w.start >= kWindow) w = Window{now, 0};
    if (w.count >= per_minute_) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(w.start + kWindow - now).count();
        return std::max<std::int64_t>(left, 1);
    }
    ++w.count;
    return std::nullopt;
}

void AddressRateLimit::forget_closed_windows(core::TimePoint now)
{
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= kWindow; });
    // Still large: every window is open. Sweep again at twice the size.
    sweep_at_ = std::max<std::size_t>(4096, windows_.size() * 2);
}

}  // namespace veltra::platform
