// The rovozirov executable: everything happens in the window's event loop.

#include "app/app.h"

int main(int argc, char** argv) {
  return rz::app::run(argc, argv);
}
