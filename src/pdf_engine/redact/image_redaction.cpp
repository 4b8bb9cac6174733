/*
 * Paints the covered pixels of an image into a new copy of its stream and does the same for its
 * masks. redact_image runs paint_sampled on the image and, only if that changed something, on each
 * mask stream. There Coverage maps the box back into the image's unit square to find rows and
 * columns, and the pixels are changed either in decoded JPEG data or in packed samples. What
 * cannot be painted ends in an EngineError, so a caller never gets a half-painted copy.
 */
#include "pdf_engine/redact/image_redaction.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// The pixels of a width x height grid (rows from the top) that reach into the box.
class Coverage {
 public:
  // Works out a half-open range of rows and columns. With a placement that scales by 100, a box
  // from (25, 0) to (50, 50) becomes x 0.25 to 0.5 and y 0 to 0.5; in a 10 x 10 image that is
  // columns 2 to 4 and rows 5 to 9.
  Coverage(const Matrix& placement, const Rect& box, std::uint32_t width, std::uint32_t height)
      : width_(width), height_(height) {
    const auto inverse = invert(placement);
    // A placement without an inverse squeezes the image flat; no pixel counts as covered then.
    if (!inverse) return;
    // The box in the image's unit square.
    quad_ = transform_rect(*inverse, box);
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Point& p : quad_) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The comparisons are strict, so a box that only touches an edge of the image does not meet
    // it. The negated form also sends bounds that never got a usable number out here.
    if (!(x1 > 0 && x0 < 1 && y1 > 0 && y0 < 1)) return;
    // A pixel that only touches the box's edge is not under it.
    constexpr double kEdge = 1e-7;
    // The small shift absorbs rounding: a box edge meant to lie on column 3 but computed as
    // 2.9999999999 would otherwise take in column 2 as well.
    col0_ = clamp_index(std::floor(x0 * width + kEdge), width);
    col1_ = clamp_index(std::ceil(x1 * width - kEdge), width);
    // Row 0 is the top of the unit square (y = 1).
    row0_ = clamp_index(std::floor((1 - y1) * height + kEdge), height);
    row1_ = clamp_index(std::ceil((1 - y0) * height - kEdge), height);
    any_ = col0_ < col1_ && row0_ < row1_;
    // Unturned or turned by right angles: every pixel of the range is under the box.
    const double tiny = 1e-12;
    // With b and c zero, or a and d zero, the box stays a rectangle along the pixel grid.
    // Otherwise the range only bounds a slanted shape, and paint() has to test each pixel in it.
    aligned_ = (std::fabs(inverse->b) < tiny && std::fabs(inverse->c) < tiny) ||
               (std::fabs(inverse->a) < tiny && std::fabs(inverse->d) < tiny);
  }

  // Calls `paint_pixel(row, col)` for every covered pixel (until it returns
  // false); whether there was one.
  template <class Paint>
  bool paint(Paint&& paint_pixel) const {
    if (!any_) return false;
    bool painted = false;
    for (std::uint32_t row = row0_; row < row1_; ++row) {
      for (std::uint32_t col = col0_; col < col1_; ++col) {
        if (!aligned_) {
          // The pixel's own rectangle in the unit square. Rows count downwards while y grows
          // upwards, so in an image 10 rows high row 0 spans y from 0.9 to 1.
          const Rect pixel{static_cast<double>(col) / width_, 1 - static_cast<double>(row + 1) / height_,
                           static_cast<double>(col + 1) / width_, 1 - static_cast<double>(row) / height_};
          if (!quad_meets_rect(quad_, pixel, 1e-9)) continue;
        }
        painted = true;
        if (!paint_pixel(row, col)) return true;
      }
    }
    return painted;
  }

  // The range alone does not settle this, since a slanted box can leave its bounding range without
  // a covered pixel. The callback stops the search at the first hit.
  bool any() const {
    return paint([](std::uint32_t, std::uint32_t) { return false; });
  }

 private:
  // Written as a negation so that NaN also gives 0. A result equal to `limit` is allowed because
  // it serves as the end of a range.
  static std::uint32_t clamp_index(double value, std::uint32_t limit) {
    if (!(value > 0)) return 0;
    return value >= limit ? limit : static_cast<std::uint32_t>(value);
  }

  std::uint32_t width_, height_;
  std::array<Point, 4> quad_{};
  bool aligned_ = false;
  std::uint32_t col0_ = 0, col1_ = 0, row0_ = 0, row1_ = 0;
  bool any_ = false;
};

[[noreturn]] void unreadable(const std::string& why) {
  throw EngineError::invalid("an image under the box cannot be painted over: " + why);
}

std::uint32_t dimension(const PdfObject& dict, const char* key) {
  const PdfObject value = dict.get(key);
  // The upper limit also keeps the cast to 32 bits below from losing anything.
  if (!value.is_integer() || value.integer_value() <= 0 || value.integer_value() > 1'000'000) {
    unreadable(std::string("its ") + key + " is not a usable size");
  }
  return static_cast<std::uint32_t>(value.integer_value());
}

// The filters of a stream as names.
std::vector<std::string> filters_of(const PdfObject& dict) {
  // The names keep the order in which a reader undoes the filters, so the last one is closest to
  // the pixels; paint_sampled relies on that to recognise JPEG data.
  std::vector<std::string> names;
  const PdfObject filter = dict.get("Filter");
  if (filter.is_name()) names.push_back(filter.name_value());
  for (const auto& item : filter.items()) {
    if (item.is_name()) names.push_back(item.name_value());
  }
  return names;
}

// Colour components of the colour space, and the component values (0..1) of
// the paint in it; spaces without a simple conversion get zero components.
std::vector<double> paint_components(const PdfObject& space, Rgb paint, bool& known) {
  known = true;
  PdfObject family = space.is_array() ? space.at(0) : space;
  // An ICC profile is not evaluated: its component count picks the device space that stands in for
  // it. Any other count leaves the family unknown, and the image is refused.
  if (family.is_name("ICCBased")) {
    const PdfObject n = space.at(1).is_stream() ? space.at(1).stream_dict().get("N") : PdfObject();
    const std::int64_t count = n.is_integer() ? n.integer_value() : 0;
    if (count == 1) family = PdfObject::name("DeviceGray");
    if (count == 3) family = PdfObject::name("DeviceRGB");
    if (count == 4) family = PdfObject::name("DeviceCMYK");
  }
  const double r = paint.r, g = paint.g, b = paint.b;
  if (family.is_name("DeviceGray") || family.is_name("CalGray") || family.is_name("G")) {
    return {0.299 * r + 0.587 * g + 0.114 * b};
  }
  if (family.is_name("DeviceRGB") || family.is_name("CalRGB") || family.is_name("RGB")) return {r, g, b};
  if (family.is_name("DeviceCMYK") || family.is_name("CMYK")) {
    // The part common to all inks goes into black. For the paint (0.5, 0.25, 0), k is 0.5 and the
    // result is 0, 0.5, 1, 0.5. Pure black returns early because 1 - k would be a division by
    // zero.
    const double k = 1 - std::max({r, g, b});
    if (k >= 1) return {0, 0, 0, 1};
    return {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
  }
  // The paint colour is not converted for these spaces. The number of zeros still has to match the
  // space, because put_pixel and the row size take the components per pixel from it.
  if (family.is_name("Indexed") || family.is_name("I") || family.is_name("Separation")) return {0};
  if (family.is_name("Lab")) return {0, 0, 0};
  if (family.is_name("DeviceN") && space.at(1).is_array()) return std::vector<double>(space.at(1).size(), 0);
  known = false;
  return {};
}

// Sample values (0 .. 2^bpc - 1) for the component values, through Decode.
std::vector<std::uint32_t> samples_for(const std::vector<double>& values, const PdfObject& decode, int bpc) {
  const double top = static_cast<double>((1u << bpc) - 1);
  std::vector<std::uint32_t> samples;
  for (std::size_t i = 0; i < values.size(); ++i) {
    double low = 0, high = 1;
    if (decode.size() >= 2 * (i + 1) && decode.at(2 * i).is_number() && decode.at(2 * i + 1).is_number()) {
      low = decode.at(2 * i).number_value(), high = decode.at(2 * i + 1).number_value();
    }
    // Undoes the Decode mapping, which turns a sample into a colour value. At 8 bits 0.25 gives 64
    // with the default range, but 191 with a Decode of [1 0]. Equal ends would divide by zero, so
    // they give 0.
    double s = high == low ? 0 : (values[i] - low) / (high - low);
    s = std::clamp(s, 0.0, 1.0) * top;
    samples.push_back(static_cast<std::uint32_t>(std::lround(s)));
  }
  return samples;
}

// Writes the samples of one pixel into packed rows.
void put_pixel(std::string& data, std::size_t row_bytes, std::uint32_t row, std::uint32_t col, int bpc,
               const std::vector<std::uint32_t>& samples) {
  const std::size_t components = samples.size();
  for (std::size_t k = 0; k < components; ++k) {
    // Position of the sample in its row, in bits. With 4 bits and 3 components, column 1 starts at
    // bit 12: byte 1, shift 0, its lower half.
    const std::size_t bit = (static_cast<std::size_t>(col) * components + k) * static_cast<std::size_t>(bpc);
    const std::size_t at = static_cast<std::size_t>(row) * row_bytes;
    const std::uint32_t value = samples[k];
    if (bpc == 8) {
      data[at + bit / 8] = static_cast<char>(value);
    } else if (bpc == 16) {
      // Samples of 16 bits are stored with the high byte first.
      data[at + bit / 8] = static_cast<char>(value >> 8);
      data[at + bit / 8 + 1] = static_cast<char>(value & 0xFF);
    } else {
      auto& byte = reinterpret_cast<unsigned char&>(data[at + bit / 8]);
      // Sizes of 1, 2 and 4 bits divide a byte evenly, so a sample never crosses into the next
      // one. The mask keeps the neighbouring samples in the same byte.
      const int shift = 8 - bpc - static_cast<int>(bit % 8);
      const unsigned mask = ((1u << bpc) - 1u) << shift;
      byte = static_cast<unsigned char>((byte & ~mask) | ((value << shift) & mask));
    }
  }
}

// A copy of a sampled image stream (image, soft mask or stencil mask) with
// the covered pixels painted; nothing when none is covered.
std::optional<PdfObject> paint_sampled(rz::pdf::PdfDocument& document, const PdfObject& image,
                                       const Matrix& placement, const Rect& box, Rgb paint, bool as_mask) {
  const PdfObject dict = image.stream_dict();
  const std::uint32_t width = dimension(dict, "Width");
  const std::uint32_t height = dimension(dict, "Height");
  const Coverage coverage(placement, box, width, height);
  // Leaving here comes before the checks of size, filter and colour space, so an image the box
  // does not touch is not refused for any of them.
  if (!coverage.any()) return std::nullopt;
  check_image_size(width, height);

  const std::vector<std::string> filters = filters_of(dict);
  PdfObject copy_dict = dict.copy();
  // The first three keys describe the old encoding. Alternates and OPI can lead to other versions
  // of the same picture, which would still show what is painted over here.
  for (const char* key : {"Length", "Filter", "DecodeParms", "Alternates", "OPI"}) copy_dict.remove(key);

  if (!filters.empty() && (filters.back() == "DCTDecode" || filters.back() == "DCT")) {
    if (filters.size() != 1) unreadable("its JPEG data is wrapped in further filters");
    DecodedImage decoded;
    try {
      // With DCTDecode as the only filter, the raw stream bytes are the JPEG data itself.
      const std::string raw = image.raw_stream_data();
      decoded = decode_image_as(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()),
                                ImageFormat::Jpeg);
    } catch (const EngineError& e) {
      unreadable("its JPEG data cannot be decoded (" + e.message() + ")");
    }
    const std::uint32_t w = decoded.width, h = decoded.height;
    const int channels = decoded.channels();
    const double grey = 0.299 * paint.r + 0.587 * paint.g + 0.114 * paint.b;
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(std::lround(paint.r * 255)),
                                 static_cast<std::uint8_t>(std::lround(paint.g * 255)),
                                 static_cast<std::uint8_t>(std::lround(paint.b * 255))};
    // Coverage is worked out again because the JPEG data carries its own size, which may differ
    // from the dictionary's. Rows and columns must fit the decoded pixels, and Width and Height
    // are set to match below.
    Coverage(placement, box, w, h).paint([&](std::uint32_t row, std::uint32_t col) {
      std::uint8_t* px = decoded.pixels.data() + (static_cast<std::size_t>(row) * w + col) * channels;
      if (channels == 1) {
        px[0] = static_cast<std::uint8_t>(std::lround(grey * 255));
      } else {
        std::copy(rgb, rgb + 3, px);
      }
      return true;
    });
    copy_dict.set("Width", PdfObject::integer(w));
    copy_dict.set("Height", PdfObject::integer(h));
    if (decoded.jpeg_components == 4) {
      // The decoder turned CMYK into RGB: store the pixels as RGB samples.
      copy_dict.set("ColorSpace", PdfObject::name("DeviceRGB"));
      // A Decode array written for four CMYK components does not fit the three RGB ones.
      copy_dict.remove("Decode");
      copy_dict.set("BitsPerComponent", PdfObject::integer(8));
      return document.new_stream(std::string(decoded.pixels.begin(), decoded.pixels.end()), copy_dict);
    }
    // The whole picture is encoded anew, so pixels outside the box can change slightly too.
    const Bytes jpeg = encode_jpeg(decoded, 92);
    // The stream is made empty first, and the JPEG bytes are then set as raw data together with
    // their filter.
    PdfObject added = document.new_stream("", copy_dict);
    added.set_raw_stream_data(std::string(jpeg.begin(), jpeg.end()), PdfObject::name("DCTDecode"),
                              PdfObject());
    return added;
  }

  if (!image.stream_decodable()) {
    unreadable("its data uses a filter that cannot be decoded (" + (filters.empty() ? "?" : filters.back()) +
               ")");
  }
  // A stencil has one bit per pixel, whatever BitsPerComponent says.
  const bool stencil = dict.get("ImageMask").is_boolean() && dict.get("ImageMask").boolean_value();
  int bpc = stencil ? 1 : 8;
  if (!stencil) {
    const PdfObject b = dict.get("BitsPerComponent");
    bpc = b.is_integer() ? static_cast<int>(b.integer_value()) : 8;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
      unreadable("its sample size is not supported");
  }
  std::vector<std::uint32_t> samples;
  if (stencil) {
    // Samples of 1 are not painted (0 with a Decode of [1 0]).
    const PdfObject decode = dict.get("Decode");
    const bool inverted = decode.size() >= 1 && decode.at(0).is_number() && decode.at(0).number_value() == 1;
    // The covered pixels become unpainted ones, so no part of the old shape is left in them.
    samples = {inverted ? 0u : 1u};
  } else if (as_mask) {
    // A soft mask painted opaque: the fill over it is all that shows.
    samples = samples_for({1.0}, dict.get("Decode"), bpc);
  } else {
    bool known = false;
    const std::vector<double> values = paint_components(dict.get("ColorSpace"), paint, known);
    if (!known) unreadable("its colour space is not supported");
    samples = samples_for(values, dict.get("Decode"), bpc);
  }
  // Each row starts on a whole byte: 10 pixels of one 1-bit component take 2 bytes. Resizing to
  // row_bytes * height below pads short data and also cuts off anything stored after the last row.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * samples.size() * bpc + 7) / 8;
  std::string data;
  try {
    data = image.stream_data();
  } catch (const EngineError& e) {
    unreadable("its data cannot be decoded (" + e.message() + ")");
  }
  // Readers draw short data as if the rest were zeros; so does the copy.
  data.resize(row_bytes * height, '\0');
  coverage.paint([&](std::uint32_t row, std::uint32_t col) {
    put_pixel(data, row_bytes, row, col, bpc, samples);
    return true;
  });
  // The samples are handed over decoded; the old filter keys were taken out of the dictionary
  // above.
  return document.new_stream(std::move(data), copy_dict);
}

}  // namespace

std::optional<PdfObject> redact_image(rz::pdf::PdfDocument& document, const PdfObject& image,
                                      const Matrix& placement, const Rect& box, Rgb paint) {
  auto painted = paint_sampled(document, image, placement, box, paint, false);
  if (!painted) return std::nullopt;
  // The masks cover the same unit square and would keep the covered shapes.
  PdfObject dict = painted->stream_dict();
  // A mask can have a different size from its image, so each gets its own coverage from the same
  // placement and box.
  for (const char* key : {"SMask", "Mask"}) {
    const PdfObject mask = dict.get(key);
    // Mask can also be an array of colour ranges, which holds no pixels to paint.
    if (!mask.is_stream()) continue;
    auto masked = paint_sampled(document, mask, placement, box, paint, std::string_view(key) == "SMask");
    // `dict` belongs to the new stream, so setting the key points the copy at the painted mask
    // while the original keeps its own.
    if (masked) dict.set(key, *masked);
  }
  return painted;
}

}  // namespace rz::engine
