#pragma once
// Which recognition languages the user wants: the locale variables play the
// part of a desktop's profile languages, mapped to Tesseract's language codes.

#include <string>
#include <string_view>
#include <vector>

namespace rz::platform {

// The folder holding "<code>.traineddata": $TESSDATA_PREFIX when set, else the
// system's Tesseract data folder.
std::string tessdata_directory();

bool ocr_language_installed(const std::string& code);

// Tesseract codes for locale values, most wanted first, without duplicates and
// without checking what is installed. `language` is the colon-separated
// LANGUAGE list; it counts only when the message locale (the first set of
// LC_ALL, LC_MESSAGES, LANG) is neither unset nor "C"/"POSIX", as with gettext.
std::vector<std::string> ocr_languages_for_locale(std::string_view language, std::string_view lc_all,
                                                  std::string_view lc_messages, std::string_view lang);

// ocr_languages_for_locale over this process's environment, keeping the installed ones.
std::vector<std::string> user_profile_ocr_languages();

}  // namespace rz::platform
