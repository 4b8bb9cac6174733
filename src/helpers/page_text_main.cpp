// rovozirov-page-text INPUT RESULT: the page texts of a PDF, read in a
// process of their own so that the application can stop a reading that takes
// too long (pdf_engine/document/page_text.h).
#include "pdf_engine/document/page_text.h"

int main(int argc, char** argv) { return rz::engine::page_text_helper_main(argc, argv); }
