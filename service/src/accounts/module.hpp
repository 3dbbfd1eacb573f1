#pragma once
// Sign-in, sessions, second factor and the signed-in user. Tables: users,
// sessions, refresh_tokens, access_tokens, mfa_backup_codes, mfa_challenges,
// throttles. Provides AccountsService and the router's authenticator.
#include <memory>
#include <vector>

#include "accounts/crypto.hpp"
#include "core/module.hpp"
#include "core/settings.hpp"

namespace veltra::accounts {

std::unique_ptr<core::Module> make_module();

// The key sealing second-factor secrets: from the settings, else from
// <data-dir>/secret.key, created (mode 0600) on first use.
crypto::Key load_secret_key(const core::Settings& settings);

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::accounts
