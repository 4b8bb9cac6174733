// rovozirov-invoke NAME 'JSON-ARGS': runs one command through the real dispatcher.
#include <cstdio>

int main() { return 1; }
