#pragma once
// libjpeg reports fatal errors through a callback that must not return. We
// jump back to a setjmp point in a function that holds no C++ objects, so no
// destructor is ever skipped, and let the caller turn the message into an error.
// Warnings (corrupt but recoverable data) are not printed: the decoder goes on.

#include <csetjmp>
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace rz::engine::codecs {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void jpeg_on_fatal_error(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

inline void jpeg_on_output_message(j_common_ptr) {}

inline jpeg_error_mgr* install_jpeg_errors(JpegErrorManager& manager) {
  jpeg_error_mgr* pub = jpeg_std_error(&manager.pub);
  pub->error_exit = jpeg_on_fatal_error;
  pub->output_message = jpeg_on_output_message;
  manager.message[0] = '\0';
  return pub;
}

}  // namespace rz::engine::codecs
