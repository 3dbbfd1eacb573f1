#pragma once
// A broken invariant inside a fuzz target: print what broke and abort, so
// libFuzzer keeps the input as a finding (an exception might be swallowed by
// the code under test; an abort never is).
#include <cstdio>
#include <cstdlib>

namespace veltra::fuzz {

inline void require(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace veltra::fuzz
