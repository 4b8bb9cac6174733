#include "commands/update_check.h"

#include <curl/curl.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "commands/registry.h"
#include "commands/families.h"
#include "payload/json/writer.h"
#include "pdf_engine/core/unicode.h"

namespace rz::commands {

const char* const APP_VERSION = ROVOZIROV_VERSION;
const char* const DEFAULT_UPDATE_MANIFEST_URL = ROVOZIROV_UPDATE_MANIFEST_URL;

namespace {

// The variable that points the check at another manifest (a test server, a
// mirror).
constexpr const char* kManifestVariable = "DADUDOVAZ_IVODID_ORU";
constexpr long kTimeLimitMs = 4000;
constexpr long kMaxRedirects = 10;
// A manifest is a few hundred bytes; a server that streams more is not one.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
constexpr std::size_t kMaxManifestDepth = 128;

// ---------------------------------------------------------------- versions

// A plain unsigned 32-bit decimal: an optional "+", then digits only.
std::uint32_t version_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size()) return 0;
  return value;
}

}  // namespace

VersionTriple parse_version_triple(std::string_view text) {
  text = rz::engine::trim_unicode_white_space(text);
  while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  std::array<std::string_view, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = text.find('.');
    parts[i] = text.substr(0, dot);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    if (i + 1 == parts.size()) break;
  }
  // "4-beta" as a patch is 4; a pre-release tag says nothing about order here.
  parts[2] = parts[2].substr(0, parts[2].find('-'));
  return {version_part(parts[0]), version_part(parts[1]), version_part(parts[2])};
}

namespace {

// ---------------------------------------------------------------- manifest

enum Field : int { kVersion, kReleaseDate, kNotes, kExeUrl, kZipUrl, kExeSize, kZipSize, kFieldCount };

int match_update_manifest_field(std::string_view key) {
  static constexpr std::array<std::string_view, kFieldCount> names = {
      "version", "releaseDate", "notes", "exeUrl", "zipUrl", "exeSize", "zipSize"};
  for (int i = 0; i < kFieldCount; ++i) {
    if (names[i] == key) return i;
  }
  return -1;
}

bool is_optional(int field) {
  return field == kReleaseDate || field == kNotes || field == kExeSize || field == kZipSize;
}
bool is_size(int field) {
  return field == kExeSize || field == kZipSize;
}

// Reads the manifest from the parser's events rather than a finished tree, so
// that a repeated key is seen (a tree keeps only one value per key).
class ManifestReader {
 public:
  using json = nlohmann::json;

  bool null() { return scalar(Scalar::Null, nullptr, 0); }
  bool boolean(bool) { return scalar(Scalar::Other, nullptr, 0); }
  bool number_integer(json::number_integer_t) { return scalar(Scalar::Other, nullptr, 0); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(Scalar::Unsigned, nullptr, value); }
  bool number_float(json::number_float_t, const json::string_t&) { return scalar(Scalar::Other, nullptr, 0); }
  bool string(json::string_t& value) { return scalar(Scalar::String, &value, 0); }
  bool binary(json::binary_t&) { return false; }

  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    if (depth_ != 1) return true;  // inside a skipped value
    if (!keys_.insert(name).second) return false;
    field_ = match_update_manifest_field(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::optional<RemoteUpdateManifest> take() {
    if (!top_seen_ || (top_is_array_ && position_ != kFieldCount)) return std::nullopt;
    for (const int required : {kVersion, kExeUrl, kZipUrl}) {
      if (!seen_[required]) return std::nullopt;
    }
    return std::move(manifest_);
  }

 private:
  enum class Scalar { Null, String, Unsigned, Other };

  // The field the value now starting at the top level belongs to; -1 when it
  // is skipped; -2 when no value may stand here.
  int field_for_value() {
    if (!top_is_array_) return field_;
    const int at = position_++;
    return at < kFieldCount ? at : -2;
  }

  bool open(bool is_array) {
    if (depth_ == 0) {
      if (top_seen_) return false;
      top_seen_ = true;
      top_is_array_ = is_array;
    } else if (depth_ == 1) {
      // A container is no field's value; under an unknown key it is skipped.
      if (field_for_value() != -1) return false;
    }
    return ++depth_ <= kMaxManifestDepth;
  }

  bool close() {
    --depth_;
    return true;
  }

  bool scalar(Scalar kind, std::string* text, std::uint64_t number) {
    if (depth_ == 0) return false;  // a manifest is an object or an array
    if (depth_ > 1) return true;    // inside a skipped value
    const int field = field_for_value();
    if (field == -1) return true;
    if (field < 0 || seen_[field]) return false;
    seen_[field] = true;
    if (kind == Scalar::Null) return is_optional(field);
    if (is_size(field)) {
      if (kind != Scalar::Unsigned) return false;
      (field == kExeSize ? manifest_.exe_size : manifest_.zip_size) = number;
      return true;
    }
    if (kind != Scalar::String) return false;
    switch (field) {
      case kVersion: manifest_.version = std::move(*text); break;
      case kReleaseDate: manifest_.release_date = std::move(*text); break;
      case kNotes: manifest_.notes = std::move(*text); break;
      case kExeUrl: manifest_.exe_url = std::move(*text); break;
      case kZipUrl: manifest_.zip_url = std::move(*text); break;
      default: return false;
    }
    return true;
  }

  std::size_t depth_ = 0;
  bool top_seen_ = false;
  bool top_is_array_ = false;
  int position_ = 0;  // array form: the next element's field
  int field_ = -1;    // object form: the field of the current key
  std::set<std::string, std::less<>> keys_;
  std::array<bool, kFieldCount> seen_{};
  RemoteUpdateManifest manifest_;
};

}  // namespace

std::optional<RemoteUpdateManifest> read_remote_update_manifest(std::string_view body) {
  // The parser would step over a byte order mark; a manifest must not have one.
  if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  ManifestReader reader;
  // Strict: anything but JSON white space after the value is an error.
  if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader)) return std::nullopt;
  return reader.take();
}

// ---------------------------------------------------------------- answers

std::string write_update_check_result(const UpdateCheckResult& result) {
  payload::JsonWriter out;
  const auto text = [&](std::string_view key, const std::optional<std::string>& value) {
    out.key(key);
    value ? out.string(*value) : out.null();
  };
  const auto size = [&](std::string_view key, const std::optional<std::uint64_t>& value) {
    out.key(key);
    value ? out.u64(*value) : out.null();
  };
  out.begin_object();
  out.key("online");
  out.boolean(result.online);
  out.key("hasUpdate");
  out.boolean(result.has_update);
  out.key("currentVersion");
  out.string(result.current_version);
  text("latestVersion", result.latest_version);
  text("releaseDate", result.release_date);
  text("notes", result.notes);
  text("exeUrl", result.exe_url);
  text("zipUrl", result.zip_url);
  size("exeSize", result.exe_size);
  size("zipSize", result.zip_size);
  out.end_object();
  return out.take();
}

UpdateCheckResult offline_update_result() {
  UpdateCheckResult result;
  result.current_version = APP_VERSION;
  return result;
}

UpdateCheckResult update_check_result(const std::optional<RemoteUpdateManifest>& manifest) {
  UpdateCheckResult result = offline_update_result();
  result.online = true;
  if (!manifest) return result;
  result.has_update = parse_version_triple(manifest->version) > parse_version_triple(APP_VERSION);
  result.latest_version = manifest->version;
  result.release_date = manifest->release_date;
  result.notes = manifest->notes;
  result.exe_url = manifest->exe_url;
  result.zip_url = manifest->zip_url;
  result.exe_size = manifest->exe_size;
  result.zip_size = manifest->zip_size;
  return result;
}

// ---------------------------------------------------------------- the request

namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What came back, as far as the transfer got.
struct Exchange {
  std::string body;
  long status = 0;                // of the response whose headers are being read
  bool success_headers = false;   // a 2xx response's headers were complete
};

// A status line starts every response, also each one of a redirect chain.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    exchange.success_headers = false;
    exchange.status = 0;
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      const std::string_view rest = line.substr(space + 1);
      std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), exchange.status);
    }
  } else if (line == "\r\n" || line == "\n") {
    exchange.success_headers = exchange.status >= 200 && exchange.status <= 299;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (exchange.body.size() + length > kMaxBodyBytes) return 0;  // ends the transfer with a write error
  exchange.body.append(data, length);
  return length;
}

struct EasyHandle {
  CURL* handle = curl_easy_init();
  ~EasyHandle() {
    if (handle) curl_easy_cleanup(handle);
  }
};

}  // namespace

UpdateCheckResult check_app_update_at(const std::string& url) {
  // An empty address is how the check is switched off: no traffic at all.
  if (url.empty()) return offline_update_result();
  init_curl_once();
  EasyHandle easy;
  if (!easy.handle) return offline_update_result();
  CURL* curl = easy.handle;
  Exchange exchange;
  bool configured =
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      // From the start until the body is read, redirects included.
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeLimitMs) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      // libcurl also reads files and speaks FTP, SMB and more; an address from
      // the environment or a redirect must not reach those.
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      // A proxy's answer to CONNECT is no response of the server's.
      curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange) == CURLE_OK;
  if (!configured) return offline_update_result();

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    // Headers of a success status arrived, then the body failed (too long,
    // cut off, too slow): the server is there, its manifest is not usable.
    if (exchange.success_headers) return update_check_result(std::nullopt);
    return offline_update_result();
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return offline_update_result();
  return update_check_result(read_remote_update_manifest(exchange.body));
}

UpdateCheckResult check_app_update() {
  try {
    // Read anew at every check; set but empty switches the check off.
    const char* value = std::getenv(kManifestVariable);
    std::string url = DEFAULT_UPDATE_MANIFEST_URL;
    if (value && rz::engine::is_valid_utf8(value)) url = value;
    return check_app_update_at(url);
  } catch (...) {
    // The check has no failure of its own to report (out of memory included).
    return offline_update_result();
  }
}

namespace {

Job check_app_update_command(Args&) {
  // Any argument object is accepted; none is read.
  return [] {
    return write_update_check_result(check_app_update());
  };
}

}  // namespace

void register_update_commands(Registry& registry) {
  registry.add_async("check_app_update", check_app_update_command);
}

}  // namespace rz::commands
