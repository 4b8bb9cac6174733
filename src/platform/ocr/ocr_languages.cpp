/*
 * Turns locale settings into an ordered list of Tesseract codes and checks which of them have a
 * data file. Tags are gathered from LANGUAGE and the message locale, each is mapped by
 * code_for_tag(), and unknown or repeated results are dropped. The installed check is a separate
 * last step, so the mapping itself depends on its arguments alone. The data folder is worked out
 * afresh on each call, so a changed TESSDATA_PREFIX takes effect at once.
 */
#include "platform/ocr/ocr_languages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace rz::platform {
namespace {

// ISO 639-1 codes (and the old ones still seen in locales) to Tesseract's codes.
constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
    {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"az", "aze"}, {"be", "bel"}, {"bg", "bul"}, {"bn", "ben"},
    {"bs", "bos"}, {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"},
    {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fa", "fas"}, {"fi", "fin"},
    {"fr", "fra"}, {"ga", "gle"}, {"gl", "glg"}, {"gu", "guj"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"},
    {"hu", "hun"}, {"hy", "hye"}, {"id", "ind"}, {"in", "ind"}, {"is", "isl"}, {"it", "ita"}, {"iw", "heb"},
    {"ja", "jpn"}, {"jv", "jav"}, {"ka", "kat"}, {"kk", "kaz"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"},
    {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mkd"}, {"ml", "mal"}, {"mr", "mar"}, {"ms", "msa"},
    {"mt", "mlt"}, {"my", "mya"}, {"nb", "nor"}, {"ne", "nep"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"},
    {"pa", "pan"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"si", "sin"}, {"sk", "slk"},
    {"sl", "slv"}, {"sq", "sqi"}, {"sr", "srp"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"},
    {"th", "tha"}, {"tl", "tgl"}, {"tr", "tur"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"vi", "vie"},
    {"yi", "yid"},
};

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because tolower() is undefined for negative values other than
  // EOF, which a plain char above 127 may be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool is_c_locale(std::string_view value) {
  // The encoding is cut off first, so "C.UTF-8" counts as the C locale too.
  const std::string base = lower(value.substr(0, value.find_first_of(".@")));
  return base == "c" || base == "posix";
}

// "id_ID.UTF-8", "zh-TW", "sr@latin", "eng" -> a Tesseract code, or "" when unknown.
std::string code_for_tag(std::string_view tag) {
  const std::size_t at = tag.find('@');
  const std::string modifier = at == std::string_view::npos ? "" : lower(tag.substr(at + 1));
  // For "sr_RS@latin" the base is "sr_rs" and the modifier "latin"; the base then splits into
  // language "sr" and region "rs".
  const std::string base = lower(tag.substr(0, tag.find_first_of(".@")));
  const std::size_t sep = base.find_first_of("_-");
  const std::string language = base.substr(0, sep);
  const std::string region = sep == std::string::npos ? "" : base.substr(sep + 1);
  if (language.empty() || is_c_locale(language)) return "";
  // Chinese is not in kCodes because its code depends on the region: "zh_TW" gives chi_tra, while
  // "zh" alone gives chi_sim.
  if (language == "zh") {
    return region == "tw" || region == "hk" || region == "mo" || region == "hant" ? "chi_tra" : "chi_sim";
  }
  // This must come before the table search, which would turn every "sr" into "srp".
  if (language == "sr" && (modifier == "latin" || region == "latn")) return "srp_latn";
  for (const auto& [short_code, code] : kCodes) {
    if (language == short_code) return std::string(code);
  }
  // Three-letter tags are taken to be Tesseract codes already.
  if (language.size() == 3 &&
      std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    // The code is passed on unchecked, so it may name a language Tesseract does not have; the
    // installed check filters that out later.
    return language;
  }
  return "";
}

// The view points into the environment's own storage, so it must be used or copied before the
// variable is changed. Unset and empty look the same to callers.
std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string tessdata_directory() {
  std::string prefix(env("TESSDATA_PREFIX"));
  if (!prefix.empty()) {
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    // A set prefix is used even when no such folder exists; the system folders are then not tried.
    // A lone "/" keeps its slash.
    return prefix;
  }
  static constexpr const char* kFolders[] = {"/usr/share/tesseract-ocr/5/tessdata",
                                             "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata",
                                             "/usr/local/share/tessdata"};
  for (const char* folder : kFolders) {
    if (is_directory(folder)) return folder;
  }
  // With no folder found, callers still get a path they can name in an error message.
  return kFolders[0];
}

bool ocr_language_installed(const std::string& code) {
  // Without "/" and "." the code stays a plain file name inside the data folder. Refusing "+"
  // rules out joined codes such as "eng+fra".
  if (code.empty() || code.find_first_of("/+.") != std::string::npos) return false;
  return is_file(tessdata_directory() + "/" + code + ".traineddata");
}

std::vector<std::string> ocr_languages_for_locale(std::string_view language, std::string_view lc_all,
                                                  std::string_view lc_messages, std::string_view lang) {
  const std::string_view messages = !lc_all.empty() ? lc_all : !lc_messages.empty() ? lc_messages : lang;
  std::vector<std::string_view> tags;
  if (!messages.empty() && !is_c_locale(messages)) {
    // Empty items are skipped: "id::en" yields "id" from 0 to 2, nothing at 3, and "en" from 4 to
    // 6. The start then becomes 7, past the size, and the loop ends.
    for (std::size_t start = 0; start <= language.size();) {
      const std::size_t end = std::min(language.find(':', start), language.size());
      if (end > start) tags.push_back(language.substr(start, end - start));
      start = end + 1;
    }
  }
  // The message locale comes last, as the fallback after LANGUAGE. If it is empty or "C", it maps
  // to "" and is dropped below.
  tags.push_back(messages);

  std::vector<std::string> codes;
  for (std::string_view tag : tags) {
    std::string code = code_for_tag(tag);
    // Duplicates are found after mapping, since different tags can share a code: "nb:nn" gives a
    // single "nor".
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
      codes.push_back(std::move(code));
  }
  return codes;
}

std::vector<std::string> user_profile_ocr_languages() {
  std::vector<std::string> codes =
      ocr_languages_for_locale(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
  // Erasing keeps the order, so the first code left is the most wanted one that is installed.
  std::erase_if(codes, [](const std::string& code) { return !ocr_language_installed(code); });
  return codes;
}

}  // namespace rz::platform
