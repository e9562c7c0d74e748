// What ends the editor if an exception ever escapes every handler (each one catches what it can
// throw, so none should). libstdc++'s default prints the exception's type to the standard error
// stream, which a windowed program does not have, and links in its C++ name demangler to do so:
// about 50 KB of the .exe. This one ends the program as that one does, with abort(), and nothing
// printed. The static link resolves the name here before it searches libstdc++, so the library's
// object that prints and demangles is never taken in.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
