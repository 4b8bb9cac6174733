#pragma once
// The page built by Vite, compiled into the executable brotli-compressed
// (the table and blob are generated at build time by tools/embed_assets.cpp).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rz::app {

struct EmbeddedAsset {
  const char* path;  // URL path: "/index.html", "/assets/index-1a2b.js"
  const char* media_type;
  std::size_t offset;       // into embedded_blob()
  std::size_t stored_size;  // brotli-compressed
  std::size_t size;         // expanded
};

// Generated: the blob and the table of every file of the built page, sorted
// by path.
const unsigned char* embedded_blob();
std::span<const EmbeddedAsset> page_assets();

// Exact lookup; "/" means "/index.html". nullptr when there is no such file.
const EmbeddedAsset* find_page_asset(std::string_view path);

// The application icon the page's build ships ("/assets/rovozirov-icon-<hash>.png"),
// also the window's icon; nullptr when the build has none.
const EmbeddedAsset* find_icon_asset();

// The file's bytes, expanded; nullopt when the stored bytes do not expand to
// the recorded size (a damaged build).
std::optional<std::string> expand_asset(const EmbeddedAsset& asset);

}  // namespace rz::app
