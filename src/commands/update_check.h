#pragma once
// Asking the release server whether a newer version has been published.
//
// One bounded GET of a small JSON manifest, read strictly, and a comparison
// of its version with ours. The check never fails towards the page: anything
// that goes wrong ends in one of two answers, "offline" (no usable response)
// or "unusable manifest" (a success status, but a body we cannot trust).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rz::commands {

// This build's version; every answer carries it as currentVersion.
extern const char* const APP_VERSION;
// The manifest's address when DADUDOVAZ_IVODID_ORU is not set; a setting of
// the build, empty when the build names no release server.
extern const char* const DEFAULT_UPDATE_MANIFEST_URL;

struct VersionTriple {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  auto operator<=>(const VersionTriple&) const = default;
};

// Lenient: " v1.2.3-beta " reads as 1.2.3; a part that is not a plain
// unsigned 32-bit number reads as 0 on its own. Never fails.
VersionTriple parse_version_triple(std::string_view text);

struct RemoteUpdateManifest {
  std::string version;
  std::optional<std::string> release_date;
  std::optional<std::string> notes;
  std::string exe_url;
  std::string zip_url;
  std::optional<std::uint64_t> exe_size;
  std::optional<std::uint64_t> zip_size;
};

// The manifest as an object of the seven keys or as an array of seven values
// in field order. Strict: a repeated key, a missing required field, a value
// of the wrong kind, a byte order mark or anything after the value gives
// nullopt.
std::optional<RemoteUpdateManifest> read_remote_update_manifest(std::string_view body);

struct UpdateCheckResult {
  bool online = false;
  bool has_update = false;
  std::string current_version;
  std::optional<std::string> latest_version;
  std::optional<std::string> release_date;
  std::optional<std::string> notes;
  std::optional<std::string> exe_url;
  std::optional<std::string> zip_url;
  std::optional<std::uint64_t> exe_size;
  std::optional<std::uint64_t> zip_size;
};

// The page's record: every key present, an empty detail as null.
std::string write_update_check_result(const UpdateCheckResult& result);

// The answer for a fetched manifest (nullopt: the unusable-manifest answer).
UpdateCheckResult update_check_result(const std::optional<RemoteUpdateManifest>& manifest);
UpdateCheckResult offline_update_result();

// The whole check: the address from DADUDOVAZ_IVODID_ORU (read now) or the
// build's default, one GET of at most 4 s, then the answer. Blocks the
// calling thread for the request; never throws.
UpdateCheckResult check_app_update();
// The same against a given address.
UpdateCheckResult check_app_update_at(const std::string& url);

}  // namespace rz::commands
