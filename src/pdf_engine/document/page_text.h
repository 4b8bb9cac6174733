#pragma once
// The text of every page, in page order, in the reading order the text
// library finds (its own spacing and line breaks).

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace rz::engine {

// How a page's text is laid out: in reading order, or each line of the page
// as it stands, words placed by their position (columns of a table stay
// apart, separated by runs of spaces).
enum class TextLayout { Reading, Physical };

// One text per page; a page whose text cannot be extracted gives "". Fails
// only when the file cannot be read or loaded (a document that needs a
// password included).
std::vector<std::string> extract_page_texts_bytes(std::span<const std::uint8_t> bytes,
                                                  TextLayout layout = TextLayout::Reading);
std::vector<std::string> extract_page_texts_here(const std::string& path, TextLayout layout = TextLayout::Reading);

// The same, read by the page text helper in a child process, so it can be
// stopped: the text library cannot be interrupted inside a thread, and some
// files keep it busy for minutes. Past the deadline (page_text_deadline())
// the child is stopped and the call fails (EngineError::InvalidOperation);
// other failures read as they do in this process.
std::vector<std::string> extract_page_texts(const std::string& path, TextLayout layout = TextLayout::Reading);
// 120 seconds, or ROVOZIROV_CHILD_TIMEOUT_S.
std::chrono::seconds page_text_deadline();

// The page text helper's whole program: `rovozirov-page-text INPUT RESULT
// [physical]` reads the page texts of INPUT (in the physical layout when
// asked) and writes them, or the failure, into RESULT.
int page_text_helper_main(int argc, char** argv);

}  // namespace rz::engine
