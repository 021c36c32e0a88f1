// The closing keyword of the initialization file.
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"

// Accepts only the exact word END_INIT as the next word of the file. A failed read and a different
// word get the same explanation, because surplus or absent lines shift what is found here.
int end_init(message_sink& msg, const file& init) {
  std::string word;
  if (scan_value(msg, init, &word, 's') == 0 && word == "END_INIT")
    return 0;
  msg.print("Error reading keyword for end of initialization file\n");
  msg.print("Expecting keyword --> %s in file %s\n", "END_INIT", init.name.c_str());
  msg.print("This indicates that you have the wrong number of lines\n");
  msg.print("of information in your initialization file.\n");
  msg.print("Refer to documentation to determine proper format.\n");
  return 1;
}
