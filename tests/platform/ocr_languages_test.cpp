// The locale variables stand for the user's languages when choosing OCR data.

#include "platform/ocr/ocr_languages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/ocr/tesseract_ocr.h"

namespace rz::platform {
namespace {

TEST(OcrLanguages, LocaleValuesMapToTesseractCodes) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::vector<std::string> codes;
  };
  // LC_ALL outranks LC_MESSAGES, which outranks LANG: de_DE over pt_BR over id_ID gives only deu.
  // LANGUAGE is a list that goes before that locale's own language, with empty entries skipped and
  // repeats dropped: "fr::id" with en_US gives fra, ind, eng, while "en:eng" with en_US gives eng
  // once. With all three locale variables empty, LANGUAGE is ignored just as in the C locale.
  const Case cases[] = {
      {"", "", "", "", {}},
      {"", "", "", "id_ID.UTF-8", {"ind"}},
      {"id:en_GB", "", "", "en_US.UTF-8", {"ind", "eng"}},
      {"fr::id", "", "", "en_US", {"fra", "ind", "eng"}},
      {"id", "", "", "C.UTF-8", {}},  // LANGUAGE is not consulted in the C locale
      {"id", "", "", "", {}},
      {"", "de_DE.UTF-8", "pt_BR", "id_ID", {"deu"}},
      {"", "", "pt_BR", "id_ID", {"por"}},
      {"", "", "", "zh_TW.UTF-8", {"chi_tra"}},
      {"", "", "", "zh_CN", {"chi_sim"}},
      {"", "", "", "sr_RS@latin", {"srp_latn"}},
      {"", "", "", "xx_YY", {}},
      {"en:eng", "", "", "en_US", {"eng"}},
      {"", "", "", "POSIX", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "|" + c.lc_all + "|" + c.lc_messages + "|" + c.lang);
    EXPECT_EQ(ocr_languages_for_locale(c.language, c.lc_all, c.lc_messages, c.lang), c.codes);
  }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv returned. The name is
  // kept as a bare pointer, so it must outlive this object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  void set(const char* value) { ::setenv(name_, value, 1); }

 private:
  const char* name_;
  // Empty means the variable was not set, which the destructor restores with unsetenv; a variable
  // set to "" is put back as "".
  std::optional<std::string> old_;
};

// Needs the ind and eng data installed and fra absent: fr comes first in the profile but is passed
// over, so the engine takes ind.
TEST(OcrLanguages, TheFirstInstalledProfileLanguageMakesTheEngine) {
  ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  ScopedEnv language("LANGUAGE", "fr:id:en");
  EXPECT_EQ(user_profile_ocr_languages(), (std::vector<std::string>{"ind", "eng"}));
  auto engine = OcrEngine::try_create_from_user_profile_languages();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->language(), "ind");

  // LC_ALL is still French, so no installed language remains; the factory then returns null and
  // does not throw.
  language.set("fr");
  EXPECT_TRUE(user_profile_ocr_languages().empty());
  EXPECT_EQ(OcrEngine::try_create_from_user_profile_languages(), nullptr);
}

TEST(OcrLanguages, DataNamesCannotLeaveTheDataFolder) {
  EXPECT_FALSE(ocr_language_installed("../eng"));
  // Tesseract itself reads "+" as a join of several languages, but here a name must stand for one
  // data file, even though both parts are installed.
  EXPECT_FALSE(ocr_language_installed("eng+ind"));
  EXPECT_FALSE(ocr_language_installed(""));
  EXPECT_TRUE(ocr_language_installed("eng"));
  EXPECT_THROW(OcrEngine::create_for_language("../../etc/passwd"), OcrError);
}

}  // namespace
}  // namespace rz::platform
