#pragma once
// How a page's content leaves things when it ends, read leniently, as readers
// read it: the graphics state nesting, what it leaves open in the middle of a
// token or an object, and whether a reader stops drawing part-way through.

#include <string>
#include <string_view>

namespace rz::engine {

struct ContentNesting {
  // Restores with no save of their own before them, and the saves, text
  // object and marked-content sections still open at the end.
  int unmatched_restores = 0;
  int open_saves = 0;
  bool open_text = false;
  int open_marked = 0;
  // What ends a string, hex string, array, dictionary or inline image the
  // content breaks off in ("" when it ends between tokens). Readers read a
  // page's streams as one: without it, whatever follows is swallowed.
  std::string unterminated;
  // An operator with fewer operands than it takes: poppler stops drawing the
  // page's content there, so nothing after it in the same content shows.
  bool stops_readers = false;
  bool operator==(const ContentNesting&) const = default;
};

// The state `content` (a page's streams joined) ends in.
ContentNesting scan_content_nesting(std::string_view content);

}  // namespace rz::engine
