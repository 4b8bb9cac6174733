// embed_assets DIST-DIR OUT.cpp OUT.bin
//
// Compresses every file below DIST-DIR with brotli and writes the compressed
// bytes, one after another, into OUT.bin, and a C++ source OUT.cpp that pulls
// OUT.bin into the executable's read-only data (.incbin) and holds the table
// of page assets (URL path, media type, offset, stored and expanded size),
// sorted by path.
//
// The assembler includes the blob directly: a generated array initialiser of
// tens of megabytes would take the compiler minutes and gigabytes.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Item {
  std::string key;  // "/assets/index-abc.js"
  fs::path file;
  std::string mime;
  std::string stored;
  std::size_t size = 0;
  std::size_t offset = 0;
};

std::string media_type(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".cjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".gz", "application/gzip"},
  };
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto found = types.find(ext);
  return found == types.end() ? "application/octet-stream" : found->second;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& data) {
  // The best quality for the page's text; large binaries (language data, wasm)
  // at a quality that keeps the build quick.
  const int quality = data.size() > (std::size_t{4} << 20) ? 9 : BROTLI_MAX_QUALITY;
  std::size_t out_size = BrotliEncoderMaxCompressedSize(data.size());
  if (out_size == 0) out_size = data.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The path goes into an assembler string inside a C++ string; rather than
// escape it twice, refuse the characters that would need it.
std::string asm_path(const fs::path& file) {
  const std::string text = file.string();
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\' || c < 0x20) throw std::runtime_error("unusable build path " + text);
  }
  return text;
}

std::uint64_t digest(const std::string& data) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : data) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void compress_all(std::vector<Item>& items) {
  std::size_t next = 0;
  std::mutex mutex;
  std::exception_ptr failure;
  auto worker = [&] {
    for (;;) {
      std::size_t index;
      {
        std::lock_guard lock(mutex);
        if (next == items.size() || failure) return;
        index = next++;
      }
      try {
        const std::string data = read_file(items[index].file);
        items[index].size = data.size();
        items[index].stored = compress(data);
      } catch (...) {
        std::lock_guard lock(mutex);
        failure = std::current_exception();
      }
    }
  };
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::jthread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
  threads.clear();
  if (failure) std::rethrow_exception(failure);
}

void write_table(std::ostream& out, const char* name, const std::vector<Item>& items) {
  out << "constexpr EmbeddedAsset " << name << "[] = {\n";
  for (const Item& item : items) {
    out << "    {" << cpp_string(item.key) << ", " << cpp_string(item.mime) << ", " << item.offset << "u, "
        << item.stored.size() << "u, " << item.size << "u},\n";
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc != 4) {
      std::cerr << "usage: embed_assets DIST-DIR OUT.cpp OUT.bin\n";
      return 2;
    }
    const fs::path dist = argv[1];
    const fs::path out_cpp = argv[2];
    const fs::path out_bin = fs::absolute(argv[3]);

    std::vector<Item> page;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = entry.path().lexically_relative(dist).generic_string();
      page.push_back({"/" + relative, entry.path(), media_type(entry.path()), {}, 0, 0});
    }
    if (std::none_of(page.begin(), page.end(), [](const Item& i) { return i.key == "/index.html"; })) {
      throw std::runtime_error(dist.string() + " has no index.html");
    }
    const auto by_key = [](const Item& a, const Item& b) { return a.key < b.key; };
    std::sort(page.begin(), page.end(), by_key);

    compress_all(page);

    std::size_t offset = 0;
    std::string blob;
    for (Item& item : page) {
      item.offset = offset;
      blob += item.stored;
      offset += item.stored.size();
    }
    std::size_t expanded = 0;
    for (const Item& item : page) expanded += item.size;

    // Written only when changed, so an unchanged page does not relink the program.
    auto write_if_changed = [](const fs::path& file, const std::string& content) {
      if (fs::exists(file) && read_file(file) == content) return;
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << content;
      if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    };
    write_if_changed(out_bin, blob);

    std::ostringstream cpp;
    cpp << "// Generated by embed_assets from the built page; do not edit.\n"
        << "// " << page.size() << " page files, " << expanded << " bytes, " << blob.size()
        << " bytes stored, digest " << std::hex << digest(blob) << std::dec << ".\n\n"
        << "#include \"app/assets.h\"\n\n"
        << "__asm__(\".section .rodata\\n\"\n"
        << "        \".balign 16\\n\"\n"
        << "        \".globl rz_embedded_assets_blob\\n\"\n"
        << "        \".hidden rz_embedded_assets_blob\\n\"\n"
        << "        \".type rz_embedded_assets_blob, @object\\n\"\n"
        << "        \"rz_embedded_assets_blob:\\n\"\n"
        << "        \".incbin \\\"" << asm_path(out_bin) << "\\\"\\n\"\n"
        << "        \".byte 0\\n\"\n"
        << "        \".size rz_embedded_assets_blob, " << blob.size() + 1 << "\\n\"\n"
        << "        \".previous\\n\");\n\n"
        << "extern \"C\" const unsigned char rz_embedded_assets_blob[];\n\n"
        << "namespace rz::app {\nnamespace {\n\n";
    write_table(cpp, "kPageAssets", page);
    cpp << "\n}  // namespace\n\n"
        << "const unsigned char* embedded_blob() { return rz_embedded_assets_blob; }\n"
        << "std::span<const EmbeddedAsset> page_assets() { return {kPageAssets, " << page.size() << "}; }\n"
        << "\n"
        << "}  // namespace rz::app\n";
    write_if_changed(out_cpp, cpp.str());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
}
