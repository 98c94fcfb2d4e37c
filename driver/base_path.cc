// Base path of the input argument; see base_path.h for the rule.
#include "driver/base_path.h"

#include <cstring>

void make_base_path(const char* argument, char (&base)[kPathCapacity]) {
  std::size_t length = 0;
  while (length < kBaseLimit && argument[length] != '\0') {
    base[length] = argument[length];
    ++length;
  }
  base[length] = '\0';

  char* rest = base;
  while (*rest == '.') ++rest;
  if (*rest == '\0') return;  // empty or only dots: keep as copied
  if (char* dot = std::strchr(rest, '.')) *dot = '\0';
}
