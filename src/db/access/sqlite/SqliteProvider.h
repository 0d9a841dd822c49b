// The SQLite provider: database files through libsqlite3, registered under
// the provider name "SQLite".
//
// Connection settings: Database is the file path (":memory:" for a private
// in-memory database). Server, Port and UserName are not used.
// Provider options read:
//   "ForceCreateDatabase"  "True": a missing file is created; otherwise a
//                          missing file fails at connect.
//   "BusyTimeout"          milliseconds to wait for a lock held by another
//                          connection (default 5000).
//   "UseUnicode"           "True": text columns report ftWideString /
//                          ftWideMemo instead of ftString / ftMemo.
//   "Direct", "NativeDate" accepted; this provider always works in-process
//                          and keeps dates as the texts it is given.
// Encryption cannot be honoured by this engine: a non-empty Password or any
// of the options "EncryptionKey", "EncryptionAlgorithm", "EncryptionKeyNew"
// fails at connect with a message saying so, rather than opening the file
// unencrypted.
#pragma once

namespace corvane {

inline constexpr const char* kSqliteProviderName = "SQLite";

// Registers the provider with TProviderRegistry. Idempotent.
void RegisterSqliteProvider();

}  // namespace corvane
