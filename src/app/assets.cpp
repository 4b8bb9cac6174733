/*
 * Finds files in the built-in table and expands their brotli data into new strings. Lookups return
 * pointers into the table, so callers free nothing.
 */
#include "app/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace rz::app {
namespace {

const EmbeddedAsset* find_in(std::span<const EmbeddedAsset> table, std::string_view path) {
  const auto found = std::lower_bound(
      table.begin(), table.end(), path,
      [](const EmbeddedAsset& a, std::string_view p) { return std::string_view(a.path) < p; });
  // For a missing path lower_bound stops at the next greater entry or at the end, so equality is
  // tested too.
  if (found == table.end() || found->path != path) return nullptr;
  return &*found;
}

}  // namespace

const EmbeddedAsset* find_page_asset(std::string_view path) {
  return find_in(page_assets(), path == "/" ? std::string_view("/index.html") : path);
}

const EmbeddedAsset* find_icon_asset() {
  for (const EmbeddedAsset& asset : page_assets()) {
    const std::string_view path = asset.path;
    if (path.starts_with("/assets/rovozirov-icon-") && path.ends_with(".png")) return &asset;
  }
  return nullptr;
}

std::optional<std::string> expand_asset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  // Goes in as the room available and comes back as the bytes written, which lets the check below
  // catch a result that is too short.
  std::size_t out_size = asset.size;
  const auto result = BrotliDecoderDecompress(asset.stored_size, embedded_blob() + asset.offset, &out_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
  return out;
}

}  // namespace rz::app
