#pragma once
// Parts every Office package we write has in some form: the content types,
// relationship parts and their lines.

#include <string>
#include <string_view>

namespace rz::engine::ooxml {

// "[Content_Types].xml": the rels and xml defaults, then `lines` (Default and
// Override lines, each indented by two spaces and ending with a line feed).
std::string content_types(std::string_view lines);
// One Override line of a part ("/word/document.xml") and its content type.
std::string override_line(std::string_view part, std::string_view content_type);
inline constexpr std::string_view kJpegDefault =
    "  <Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>\n";

// A relationships part holding `lines`.
std::string relationships(std::string_view lines);
// One relationship line, indented by two spaces and ending with a line feed.
std::string relationship_line(std::string_view id, std::string_view type, std::string_view target);
// "_rels/.rels": the office document at `target`, as rId1.
std::string package_relationships(std::string_view target);

}  // namespace rz::engine::ooxml
