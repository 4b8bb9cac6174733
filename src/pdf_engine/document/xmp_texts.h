#pragma once
// The XMP packet of a document repeats its title, author, subject, keywords
// and producer, and some readers show the packet's values before the
// information dictionary's. When the user edits those texts, the packet's
// copies are brought along, so no reader keeps showing the old ones.

#include <optional>
#include <string>
#include <string_view>

namespace rz::engine {

struct XmpTexts {
  std::string title, author, subject, keywords, producer;
};

// `packet` with the values of dc:title, dc:creator, dc:description,
// pdf:Keywords and pdf:Producer that it holds replaced by `texts` (a property
// it lacks is not added: readers then take the information dictionary's).
// Nothing when the packet names none of these properties in the usual RDF
// form, or is not a form this edit can follow; it is then left as it was.
std::optional<std::string> replace_xmp_texts(std::string_view packet, const XmpTexts& texts);

}  // namespace rz::engine
