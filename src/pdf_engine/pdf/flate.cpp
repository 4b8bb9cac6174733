#include "pdf_engine/pdf/flate.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {

std::string flate_compress(std::span<const unsigned char> data) {
  return guarded([&] {
    std::string out;
    Pl_String sink("flate output", nullptr, out);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    // Written in pieces: the pipeline takes a size_t but zlib counts in 32 bits.
    constexpr std::size_t kPiece = std::size_t{1} << 24;
    for (std::size_t offset = 0; offset < data.size(); offset += kPiece) {
      flate.write(data.data() + offset, std::min(kPiece, data.size() - offset));
    }
    flate.finish();
    return out;
  });
}

}  // namespace rz::pdf
