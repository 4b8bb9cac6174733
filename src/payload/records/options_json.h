#pragma once
// Readers of the tool option records.

#include "payload/json/value.h"
#include "payload/records/options.h"

namespace rz::payload {

WatermarkOptions read_watermark_options(JsonView value);
HeaderFooterOptions read_header_footer_options(JsonView value);
EncryptOptions read_encrypt_options(JsonView value);
UpdateMetadataInput read_update_metadata_input(JsonView value);

}  // namespace rz::payload
