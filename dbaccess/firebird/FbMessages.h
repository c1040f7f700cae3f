#pragma once

// The Firebird driver's own texts; everything else it shows is the library's
// or the server's. The connect time-out is the engine's kServerConnectTimeout.
namespace dbaccess::firebird::msg {

// The alias's LANGDRIVER names a code page the system cannot convert.
inline constexpr const char* kUnknownCodePage = "O alias '%s' tem um LANGDRIVER desconhecido: '%s'";

}  // namespace dbaccess::firebird::msg
