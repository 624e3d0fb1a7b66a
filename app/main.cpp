// The Orelune program: the entry routine lives in the core library.

#include "app/app.h"

int main(int argc, char** argv) { return orel::runApp(argc, argv); }
