#include "storage/migrations.hpp"

namespace veltra::storage {

const std::vector<Migration>& sqlite_migrations()
{
    static const std::vector<Migration> list = {
        {1, "accounts", R"sql(
CREATE TABLE academies (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  join_code TEXT NOT NULL UNIQUE,
  is_draft INTEGER NOT NULL DEFAULT 1,
  owner_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  is_admin INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'unverified',
  belt_color TEXT,
  weight_category TEXT,
  gender TEXT,
  birthday TEXT,
  phone_number TEXT,
  profile_picture_url TEXT,
  mfa_enabled INTEGER NOT NULL DEFAULT 0,
  mfa_secret TEXT,
  mfa_pending_secret TEXT,
  mfa_last_step INTEGER,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE user_roles (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'professor', 'student')),
  status TEXT NOT NULL CHECK (status IN ('validated', 'blocked', 'pending_for_approval', 'owner_managed')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (user_id, academy_id)
);
CREATE INDEX user_roles_academy ON user_roles(academy_id);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);
CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_session ON access_tokens(session_id);
CREATE TABLE mfa_backup_codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  pending INTEGER NOT NULL DEFAULT 1,
  used_at INTEGER
);
CREATE INDEX mfa_backup_codes_user ON mfa_backup_codes(user_id);
CREATE TABLE mfa_challenges (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE throttles (
  key TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  window_start INTEGER NOT NULL,
  locked_until INTEGER
);
)sql"},
        {2, "crash_events", R"sql(
CREATE TABLE crash_events (
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  level TEXT NOT NULL,
  message TEXT NOT NULL,
  release TEXT NOT NULL,
  platform TEXT NOT NULL,
  url TEXT NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    };
    return list;
}

}  // namespace veltra::storage
