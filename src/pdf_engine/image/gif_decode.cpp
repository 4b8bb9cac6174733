/*
 * Decodes the first frame of an in-memory GIF onto a transparent canvas through giflib. GifFile
 * feeds the library from a Reader cursor and turns its error codes into exceptions. Records are
 * read strictly forward, so seek_first_image must run before canvas_size can look at the frame or
 * any row can be fetched. gif_header takes the same first steps and stops before the size check
 * and the pixels.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/codecs.h"

namespace rz::engine::codecs {
namespace {

// Cursor over the caller's bytes, handed to giflib as its UserData. pos never passes data.size(),
// so the subtraction in the callback cannot wrap.
struct Reader {
  Input data;
  std::size_t pos = 0;
};

// Copies at most what is left and advances the cursor. A count below the requested length is how
// giflib learns that the data has run out.
int read_from_memory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(length), reader->data.size() - reader->pos);
  if (n > 0) std::memcpy(buffer, reader->data.data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

[[noreturn]] void fail_code(int code) {
  const char* text = GifErrorString(code);
  throw EngineError::image(std::string("GIF decode error: ") + (text ? text : "unknown error"));
}

[[noreturn]] void fail(std::string message) {
  throw EngineError::image("GIF decode error: " + message);
}

// Owns the giflib handle. It cannot be copied: two owners would close the handle twice, and giflib
// keeps a pointer to the reader_ inside this object.
class GifFile {
 public:
  explicit GifFile(Input data) : reader_{data} {
    int error = 0;
    gif_ = DGifOpen(&reader_, read_from_memory, &error);
    // Throwing from the constructor skips the destructor, so DGifCloseFile is not called with a
    // null handle.
    if (gif_ == nullptr) fail_code(error);
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;
  ~GifFile() {
    int error = 0;
    DGifCloseFile(gif_, &error);
  }
  GifFileType* operator->() const { return gif_; }
  GifFileType* get() const { return gif_; }
  void check(int result) const {
    if (result == GIF_ERROR) fail_code(gif_->Error);
  }

 private:
  Reader reader_;
  GifFileType* gif_ = nullptr;
};

// Walks the records up to the first image descriptor, remembering the
// transparent index its graphics control block names.
int seek_first_image(const GifFile& gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    gif.check(DGifGetRecordType(gif.get(), &type));
    if (type == IMAGE_DESC_RECORD_TYPE) {
      gif.check(DGifGetImageDesc(gif.get()));
      return transparent;
    }
    if (type == TERMINATE_RECORD_TYPE) fail("the file holds no image");
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    gif.check(DGifGetExtension(gif.get(), &code, &block));
    // The block begins with its own length byte; a graphics control block carries 4 bytes, which
    // start at block + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4) {
      GraphicsControlBlock gcb{};
      // A later control block replaces the index of an earlier one.
      if (DGifExtensionToGCB(4, block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    }
    while (block != nullptr) gif.check(DGifGetExtensionNext(gif.get(), &block));
  }
}

// Some writers store a screen smaller than the first frame; the frame wins.
// A frame without pixels covers nothing, wherever it claims to sit: it must
// not stretch a tiny file's canvas to tens of millions of pixels.
Header canvas_size(const GifFile& gif) {
  const GifImageDesc& frame = gif->Image;
  // A 10 x 10 screen with a 20 x 5 frame at left 4, top 2 gives a 24 x 10 canvas: max(10, 24) by
  // max(10, 7).
  const bool covers = frame.Width > 0 && frame.Height > 0;
  Header header;
  header.width = static_cast<std::uint32_t>(std::max(gif->SWidth, covers ? frame.Left + frame.Width : 0));
  header.height = static_cast<std::uint32_t>(std::max(gif->SHeight, covers ? frame.Top + frame.Height : 0));
  return header;
}

}  // namespace

DecodedImage decode_gif(Input data) {
  GifFile gif(data);
  const int transparent = seek_first_image(gif);
  const Header canvas = canvas_size(gif);
  // Must come before the buffer is sized, as four bytes per pixel are allocated from these
  // numbers.
  check_image_size(canvas.width, canvas.height);

  const GifImageDesc frame = gif->Image;
  // The frame's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) fail("the image has no colour table");

  // Pixels the first frame does not cover stay transparent, as a viewer shows them.
  DecodedImage out;
  out.format = ImageFormat::Gif;
  out.width = canvas.width;
  out.height = canvas.height;
  out.layout = PixelLayout::Rgba;
  out.pixels.assign(std::size_t{out.width} * out.height * 4, 0);
  // The canvas is at least Left + Width by Top + Height, so a frame as large as the canvas must
  // start at its corner; a smaller one leaves transparent pixels uncovered.
  bool any_transparent =
      frame.Width < static_cast<int>(out.width) || frame.Height < static_cast<int>(out.height);

  if (frame.Width > 0 && frame.Height > 0) {
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    auto put_row = [&](int row) {
      gif.check(DGifGetLine(gif.get(), line.data(), frame.Width));
      std::uint8_t* dst = out.pixels.data() + (std::size_t(frame.Top + row) * out.width + frame.Left) * 4;
      for (int x = 0; x < frame.Width; ++x, dst += 4) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == transparent) {
          any_transparent = true;
          continue;
        }
        // An index beyond the colour table keeps the zero fill and comes out as opaque black.
        if (index < map->ColorCount) {
          const GifColorType& c = map->Colors[index];
          dst[0] = c.Red, dst[1] = c.Green, dst[2] = c.Blue;
        }
        dst[3] = 255;
      }
    };
    if (frame.Interlace) {
      // Interlaced rows arrive in four passes. With 10 rows they land on 0 8, then 4, then 2 6,
      // then 1 3 5 7 9.
      constexpr int kStart[] = {0, 4, 2, 1};
      constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) put_row(row);
      }
    } else {
      for (int row = 0; row < frame.Height; ++row) put_row(row);
    }
  }

  if (!any_transparent) drop_alpha_if_opaque(out);
  return out;
}

Header gif_header(Input data) {
  GifFile gif(data);
  seek_first_image(gif);
  return canvas_size(gif);
}

}  // namespace rz::engine::codecs
