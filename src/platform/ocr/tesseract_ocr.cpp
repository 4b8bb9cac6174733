/*
 * Loads one Tesseract language into an engine and reads bitmaps with it, copying the results into
 * plain lines and word boxes. Creation checks for the data file, silences Tesseract's messages and
 * then initialises the API. Each recognition sets the image, runs under a deadline that Tesseract
 * polls through a callback, copies out the text and clears the API. The loaded language stays in
 * place, so the same engine can take another bitmap, but calls on it must not overlap because they
 * share that API object.
 */
#include "platform/ocr/tesseract_ocr.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <mutex>

#include "platform/ocr/ocr_languages.h"

namespace rz::platform {

struct OcrEngine::State {
  tesseract::TessBaseAPI api;
  std::string language;
  ~State() { api.End(); }
};

namespace {

// Tesseract writes progress notes and warnings to stderr through one
// process-wide setting; this program keeps no log, so they go nowhere.
void silence_tesseract_messages() {
  static std::once_flag once;
  // The setting is process-wide, so setting it once through a throwaway object is enough for later
  // engines.
  std::call_once(once, [] {
    tesseract::TessBaseAPI api;
    api.SetVariable("debug_file", "/dev/null");
  });
}

// Tesseract parallelises parts of recognition with OpenMP, whose idle workers
// spin. With several recognitions at once, or a busy machine, that made a page
// take ten times longer; each recognition runs on its calling thread instead.
// (Looked up at run time: the library may be built without OpenMP.)
void keep_recognition_on_calling_thread() {
  using SetMaxActiveLevels = void (*)(int);
  static const auto set_levels =
      reinterpret_cast<SetMaxActiveLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  // Zero active levels makes every parallel region run on a single thread.
  if (set_levels != nullptr) set_levels(0);
}

struct Deadline {
  std::chrono::steady_clock::time_point end;
  bool passed = false;
};

// Tesseract calls this during recognition and stops when it returns true. The flag stays set, so
// recognise() can tell a timeout from another failure.
bool cancel_after_deadline(void* data, int /*words*/) {
  auto* deadline = static_cast<Deadline*>(data);
  if (std::chrono::steady_clock::now() >= deadline->end) deadline->passed = true;
  return deadline->passed;
}

// GetUTF8Text() hands over an array made with new[], so it must be freed with delete[], also when
// a word is skipped.
struct OwnedText {
  char* text;
  ~OwnedText() { delete[] text; }
};

std::vector<OcrTextLine> read_lines(tesseract::ResultIterator& it) {
  using tesseract::RIL_TEXTLINE;
  using tesseract::RIL_WORD;
  std::vector<OcrTextLine> lines;
  do {
    // In a do-while loop, continue jumps to the condition, so the iterator still moves to the next
    // line.
    if (it.Empty(RIL_WORD)) continue;
    OcrTextLine line;
    do {
      const OwnedText word{it.GetUTF8Text(RIL_WORD)};
      int left = 0, top = 0, right = 0, bottom = 0;
      if (word.text == nullptr || word.text[0] == '\0' ||
          !it.BoundingBox(RIL_WORD, &left, &top, &right, &bottom)) {
        // This too goes through the loop condition, which ends the line or steps to the next word.
        // Text and box are skipped together, so line.words matches the words in line.text.
        continue;
      }
      if (!line.text.empty()) line.text += ' ';
      line.text += word.text;
      // Tesseract gives edges, not sizes: left 10 and right 50 become x 10 and width 40.
      line.words.push_back(OcrRect{static_cast<float>(left), static_cast<float>(top),
                                   static_cast<float>(right - left), static_cast<float>(bottom - top)});
    } while (!it.IsAtFinalElement(RIL_TEXTLINE, RIL_WORD) && it.Next(RIL_WORD));
    lines.push_back(std::move(line));
  } while (it.Next(RIL_TEXTLINE));
  return lines;
}

}  // namespace

OcrEngine::OcrEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
OcrEngine::~OcrEngine() = default;

const std::string& OcrEngine::language() const {
  return state_->language;
}

std::unique_ptr<OcrEngine> OcrEngine::create_for_language(const std::string& code) {
  const std::string folder = tessdata_directory();
  if (!ocr_language_installed(code)) {
    throw OcrError("no Tesseract language data \"" + code + ".traineddata\" in " + folder);
  }
  // This comes before Init(), so that messages about loading the data are silenced as well.
  silence_tesseract_messages();
  auto state = std::make_unique<State>();
  if (state->api.Init(folder.c_str(), code.c_str(), tesseract::OEM_DEFAULT) != 0) {
    throw OcrError("Tesseract could not load the language data \"" + code + "\" from " + folder);
  }
  state->language = code;
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<OcrEngine>(new OcrEngine(std::move(state)));
}

std::unique_ptr<OcrEngine> OcrEngine::try_create_from_user_profile_languages() {
  for (const std::string& code : user_profile_ocr_languages()) {
    try {
      return create_for_language(code);
    } catch (const OcrError&) {
      // The next language may load.
    }
  }
  return nullptr;
}

std::vector<OcrTextLine> OcrEngine::recognise(const OcrBitmap& bitmap, std::chrono::milliseconds deadline) {
  if (bitmap.pixels == nullptr || bitmap.width == 0 || bitmap.height == 0)
    throw OcrError("the image is empty");
  if (bitmap.channels != 1 && bitmap.channels != 3) throw OcrError("unsupported pixel layout");
  // Leptonica images are addressed with 32-bit signed sizes.
  constexpr std::uint64_t kMaxSide = 1u << 30;
  // The width limit also keeps the row size within an int: 2^28 pixels of 3 channels make
  // 805306368 bytes.
  if (bitmap.width > kMaxSide / 4 || bitmap.height > kMaxSide) throw OcrError("the image is too large");

  keep_recognition_on_calling_thread();
  tesseract::TessBaseAPI& api = state_->api;
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(bitmap.pixels, static_cast<int>(bitmap.width), static_cast<int>(bitmap.height),
               bitmap.channels, static_cast<int>(bitmap.width) * bitmap.channels);

  // The clock starts after the image is set. The monitor keeps a pointer to this local, which
  // outlives the Recognize() call.
  Deadline limit{std::chrono::steady_clock::now() + deadline};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = cancel_after_deadline;
  monitor.cancel_this = &limit;
  const int status = api.Recognize(&monitor);
  // Tested before the status, so a cancelled run is reported as a timeout whatever Recognize()
  // returned. A run that ends late without the callback noticing keeps its result.
  if (limit.passed) {
    api.Clear();
    throw OcrError("recognition did not finish within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()) +
                   " seconds");
  }
  if (status != 0) {
    api.Clear();
    throw OcrError("Tesseract could not recognise the image");
  }
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  std::vector<OcrTextLine> lines;
  // The iterator reads results held by the API, so the lines must be copied out before Clear().
  // Without an iterator the result is an empty list, not an error.
  if (it) lines = read_lines(*it);
  api.Clear();
  return lines;
}

}  // namespace rz::platform
