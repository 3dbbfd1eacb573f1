/*
 * Parses the texts a client sends for a recurrence rule and turns a rule into the classes it
 * schedules in a zone. period_days lists the days of the k-th period, which is a day, a week from
 * Monday, a month or a year. walk steps k from zero and counts every instance from the start, so
 * count holds whatever the window, but it resolves into instants only the days near the window or
 * near the until day. expand and instance_on are visitors over walk that stop it once past their
 * range, and every instance's instant comes from to_instant.
 */
#include "classes/recurrence.hpp"

#include <array>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>

namespace veltra::classes {

using namespace std::chrono_literals;
using date::days;
using date::local_days;
using date::local_seconds;
using date::sys_seconds;

const date::time_zone* find_zone(std::string_view name)
{
    if (name.empty()) return nullptr;
    // locate_zone throws std::runtime_error for an unknown name; it becomes nullptr so callers
    // test a pointer rather than catch.
    try {
        return date::locate_zone(std::string(name));
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

sys_seconds to_instant(local_seconds wall, const date::time_zone& zone)
{
    // For a skipped time `first` is the offset before the change, which moves
    // the time forward by the change; for a repeated one it is the earlier offset.
    const auto info = zone.get_info(wall);
    // Example: in a zone going from +1h to +2h, a skipped 02:30 minus the first offset of 1h gives
    // 01:30Z, which reads 03:30 after the change.
    return sys_seconds{wall.time_since_epoch()} - info.first.offset;
}

sys_seconds to_instant(const Moment& moment, const date::time_zone& zone)
{
    if (const auto* wall = std::get_if<local_seconds>(&moment)) return to_instant(*wall, zone);
    // An instant is returned as it is; the zone only matters for a wall time.
    return std::get<sys_seconds>(moment);
}

namespace {

// Reads `width` digits at `pos`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t width)
{
    // Too few characters left is malformed; pos advances only when all the digits read, so it is
    // unchanged on failure.
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += width;
    return value;
}

bool skip(std::string_view text, std::size_t& pos, char expected)
{
    // On a mismatch pos is unchanged, so an optional separator can be tried and a second one
    // tested after it.
    if (pos >= text.size() || text[pos] != expected) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<Moment> parse_moment(std::string_view text)
{
    std::size_t pos = 0;
    const auto y = digits(text, pos, 4);
    if (!y || !skip(text, pos, '-')) return std::nullopt;
    const auto mo = digits(text, pos, 2);
    if (!mo || !skip(text, pos, '-')) return std::nullopt;
    const auto d = digits(text, pos, 2);
    // The date and the time may be separated by 'T' or by a space.
    if (!d || !(skip(text, pos, 'T') || skip(text, pos, ' '))) return std::nullopt;
    const auto h = digits(text, pos, 2);
    if (!h || !skip(text, pos, ':')) return std::nullopt;
    const auto mi = digits(text, pos, 2);
    if (!mi) return std::nullopt;
    int s = 0;
    // Seconds are optional; after a '.' at least one digit is required, and the fraction is
    // dropped, so 19:00:00.999 reads as 19:00:00.
    if (skip(text, pos, ':')) {
        const auto sec = digits(text, pos, 2);
        if (!sec) return std::nullopt;
        s = *sec;
        if (skip(text, pos, '.')) {
            const std::size_t begin = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            if (pos == begin) return std::nullopt;
        }
    }
    const date::year_month_day ymd{date::year{*y}, date::month{static_cast<unsigned>(*mo)}, date::day{static_cast<unsigned>(*d)}};
    // A 30 February fails ymd.ok(); hour 24 and second 60 are rejected too.
    if (!ymd.ok() || *h > 23 || *mi > 59 || s > 59) return std::nullopt;
    const auto wall = local_days{ymd} + std::chrono::hours{*h} + std::chrono::minutes{*mi} + std::chrono::seconds{s};
    // Without a suffix the text is a wall time, placed later in the academy's zone.
    if (pos == text.size()) return Moment{wall};
    // 'Z' must be the last character; the wall fields are then already UTC.
    if (text[pos] == 'Z' && pos + 1 == text.size()) return Moment{sys_seconds{wall.time_since_epoch()}};
    if (text[pos] != '+' && text[pos] != '-') return std::nullopt;
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    const auto oh = digits(text, pos, 2);
    if (!oh) return std::nullopt;
    // The colon is optional, so +02:00 and +0200 both read.
    skip(text, pos, ':');
    const auto om = digits(text, pos, 2);
    if (!om || pos != text.size() || *oh > 23 || *om > 59) return std::nullopt;
    const auto offset = sign * (std::chrono::hours{*oh} + std::chrono::minutes{*om});
    // A positive offset is ahead of UTC and is subtracted: 19:00+02:00 gives 17:00Z.
    return Moment{sys_seconds{wall.time_since_epoch()} - offset};
}

std::optional<Frequency> parse_frequency(std::string_view text)
{
    std::string lower(text);
    // Lowercased so that WEEKLY and Weekly match; day codes, by contrast, must be upper case.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "daily") return Frequency::daily;
    if (lower == "weekly") return Frequency::weekly;
    if (lower == "monthly") return Frequency::monthly;
    if (lower == "yearly") return Frequency::yearly;
    return std::nullopt;
}

std::optional<std::uint8_t> parse_day_code(std::string_view text)
{
    static constexpr std::array<std::string_view, 7> codes{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    // The i-th code gives bit i, MO bit 0 through SU bit 6, the layout of by_day.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (text == codes[i]) return static_cast<std::uint8_t>(1u << i);
    return std::nullopt;
}

namespace {

// Monday 0 … Sunday 6.
unsigned day_index(local_days day) { return date::weekday{day}.iso_encoding() - 1; }

// Example: by_day 0b101 (MO and WE) holds for Mondays and Wednesdays.
bool has_day(std::uint8_t by_day, local_days day) { return (by_day >> day_index(day)) & 1u; }

// Calls `visit` with each day of period `k` the rule schedules, in order; returns
// the period's first day (a bound for ending the walk).
local_days period_days(const RecurrenceRule& rule, std::int64_t k, const std::function<void(local_days)>& visit)
{
    const local_days start_day = date::floor<days>(rule.start);
    const date::year_month_day start_ymd{start_day};
    // step is how many days, weeks, months or years period k lies from the start's period.
    const auto step = k * rule.interval;
    const auto every_listed_day = [&](local_days from, local_days to) {
        for (auto d = from; d < to; d += days{1})
            if (has_day(rule.by_day, d)) visit(d);
    };
    switch (rule.frequency) {
    case Frequency::daily: {
        const auto day = start_day + days{step};
        // Without by_day every day of the step is an instance; with it, a day outside the mask
        // yields nothing for that period.
        if (rule.by_day == 0 || has_day(rule.by_day, day)) visit(day);
        return day;
    }
    case Frequency::weekly: {
        // Weeks are aligned on the Monday of the start's week: with interval 2 and a Wednesday
        // start, period 1 is the week whose Monday is 14 days after that Monday.
        const auto monday = start_day - days{day_index(start_day)} + days{7 * step};
        // Without by_day only the start's weekday is visited; with it, every listed day of the
        // week, which in period 0 may fall before the start.
        if (rule.by_day == 0) visit(start_day + days{7 * step});
        else every_listed_day(monday, monday + days{7});
        return monday;
    }
    case Frequency::monthly: {
        const auto ym = date::year_month{start_ymd.year(), start_ymd.month()} + date::months{step};
        const local_days first{ym / 1};
        if (rule.by_day == 0) {
            const auto ymd = ym / start_ymd.day();
            // A day the month lacks is skipped, not moved: a start on the 31st gives nothing in
            // April.
            if (ymd.ok()) visit(local_days{ymd});
        } else {
            every_listed_day(first, local_days{(ym + date::months{1}) / 1});
        }
        return first;
    }
    case Frequency::yearly: {
        const auto y = start_ymd.year() + date::years{step};
        const local_days first{y / date::January / 1};
        if (rule.by_day == 0) {
            const auto ymd = y / start_ymd.month() / start_ymd.day();
            // Likewise a start on 29 February yields only in leap years.
            if (ymd.ok()) visit(local_days{ymd});
        } else {
            every_listed_day(first, local_days{(y + date::years{1}) / date::January / 1});
        }
        return first;
    }
    }
    // Reached only for a value outside the four frequencies.
    return start_day;
}

// Walks the rule's instances in order, from its start, until `visit` returns
// false, the series ends or its days pass `last_day`. Days before `first_day`
// (minus a day of margin for zone offsets) are counted without being resolved
// to instants.
void walk(const RecurrenceRule& rule, const date::time_zone& zone, local_days first_day, local_days last_day,
          const std::function<bool(const Instance&)>& visit)
{
    // An interval or count below 1 schedules nothing.
    if (rule.interval < 1 || (rule.count && *rule.count < 1)) return;
    const auto start_instant = to_instant(rule.start, zone);
    std::optional<sys_seconds> until;
    std::optional<local_days> until_day;
    if (rule.until) {
        until = to_instant(*rule.until, zone);
        if (*until < start_instant) return;
        // until_day is until's local day; days close to it are resolved so that the until check
        // sees their real instant.
        until_day = date::floor<days>(zone.to_local(*until));
    }
    // until wins: count is ignored when both are set.
    const std::optional<std::int64_t> count = rule.until ? std::nullopt : rule.count;
    const local_days start_day = date::floor<days>(rule.start);
    // The start's offset into its day, applied to the day of every instance.
    const auto time_of_day = rule.start - local_seconds{start_day};

    std::int64_t emitted = 0;
    bool done = false;
    // A generous bound: a yearly rule on 29 February with a large interval may
    // skip centuries, nothing needs more periods than this.
    constexpr std::int64_t max_periods = 200000;
    for (std::int64_t k = 0; k < max_periods && !done; ++k) {
        const auto period_start = period_days(rule, k, [&](local_days day) {
            // With by_day, days of period 0 before the start are neither counted nor visited.
            if (done || day < start_day) return;
            // Earlier days are only counted, which keeps count right from the start without
            // converting each of them; until needs no check for them, as they lie more than a day
            // before until's local day.
            const bool resolve = day >= first_day - days{1} || (until_day && day >= *until_day - days{1});
            if (!resolve) {
                ++emitted;
            } else {
                const auto wall = local_seconds{day} + time_of_day;
                const auto instant = to_instant(wall, zone);
                // The first instance past until ends the walk and is not counted.
                if (until && instant > *until) {
                    done = true;
                    return;
                }
                ++emitted;
                // A visitor returning false stops the walk after this instance.
                if (!visit(Instance{day, zone.to_local(instant), instant})) done = true;
            }
            // Unresolved days count too, so count 3 ends the series after its third instance even
            // when the window begins later.
            if (count && emitted >= *count) done = true;
        });
        // Periods without instances are still stepped until one begins after last_day, bounded by
        // max_periods.
        if (period_start > last_day) break;
    }
}

}  // namespace

std::vector<Instance> expand(const RecurrenceRule& rule, sys_seconds from, sys_seconds to, const date::time_zone& zone)
{
    std::vector<Instance> found;
    // An inverted range yields nothing.
    if (to < from) return found;
    const auto first_day = date::floor<days>(zone.to_local(from));
    // One local day past to, so the period holding to is walked in full.
    const auto last_day = date::floor<days>(zone.to_local(to)) + days{1};
    walk(rule, zone, first_day, last_day, [&](const Instance& instance) {
        // Instances come in order, so the first after to ends the walk; resolved ones before from
        // are skipped without stopping it.
        if (instance.start > to) return false;
        if (instance.start >= from) found.push_back(instance);
        return true;
    });
    return found;
}

std::optional<Instance> instance_on(const RecurrenceRule& rule, local_days day, const date::time_zone& zone)
{
    std::optional<Instance> found;
    // Keeps the instance on that day and stops at the first instance on or after it, since
    // instances come in day order.
    walk(rule, zone, day, day, [&](const Instance& instance) {
        if (instance.day == day) found = instance;
        return instance.day < day;
    });
    return found;
}

}  // namespace veltra::classes
