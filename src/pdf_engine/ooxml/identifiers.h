/*
 * Defines the fixed strings as compile-time constants assembled from shared prefixes. The prefixes
 * are macros because adjacent string literals join at compile time, which string_view constants do
 * not; both are undefined at the end so that they do not reach the including files.
 */
#pragma once
// The Office Open XML (transitional) namespaces and relationship types our
// packages name, and the declaration every part starts with.

#include <string_view>

namespace rz::engine::ooxml {

// Has no line feed at its end; a part that wants its root element on a new line adds one.
inline constexpr std::string_view kXmlDeclaration =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

#define RZ_OOXML_SCHEMAS "http://schemas.openxmlformats.org"
inline constexpr std::string_view kNsContentTypes = RZ_OOXML_SCHEMAS "/package/2006/content-types";
// Belongs on the root of a relationships part, whereas kNsRelationships below is the namespace of
// the r:id attributes inside other parts. The two are not interchangeable.
inline constexpr std::string_view kNsPackageRelationships = RZ_OOXML_SCHEMAS "/package/2006/relationships";
inline constexpr std::string_view kNsRelationships = RZ_OOXML_SCHEMAS "/officeDocument/2006/relationships";
inline constexpr std::string_view kNsWordprocessing = RZ_OOXML_SCHEMAS "/wordprocessingml/2006/main";
inline constexpr std::string_view kNsWordDrawing = RZ_OOXML_SCHEMAS "/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view kNsDrawing = RZ_OOXML_SCHEMAS "/drawingml/2006/main";
inline constexpr std::string_view kNsPicture = RZ_OOXML_SCHEMAS "/drawingml/2006/picture";
inline constexpr std::string_view kNsPresentation = RZ_OOXML_SCHEMAS "/presentationml/2006/main";
inline constexpr std::string_view kNsSpreadsheet = RZ_OOXML_SCHEMAS "/spreadsheetml/2006/main";

// The same path as kNsRelationships plus a slash, to which each type adds its last word.
#define RZ_OOXML_REL RZ_OOXML_SCHEMAS "/officeDocument/2006/relationships/"
inline constexpr std::string_view kRelOfficeDocument = RZ_OOXML_REL "officeDocument";
inline constexpr std::string_view kRelStyles = RZ_OOXML_REL "styles";
inline constexpr std::string_view kRelImage = RZ_OOXML_REL "image";
inline constexpr std::string_view kRelSlide = RZ_OOXML_REL "slide";
inline constexpr std::string_view kRelWorksheet = RZ_OOXML_REL "worksheet";
inline constexpr std::string_view kRelSlideMaster = RZ_OOXML_REL "slideMaster";
inline constexpr std::string_view kRelSlideLayout = RZ_OOXML_REL "slideLayout";
inline constexpr std::string_view kRelTheme = RZ_OOXML_REL "theme";
#undef RZ_OOXML_REL
#undef RZ_OOXML_SCHEMAS

}  // namespace rz::engine::ooxml
