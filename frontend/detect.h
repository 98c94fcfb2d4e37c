// Recognising the format of an input from its first bytes.
#ifndef FRONTEND_DETECT_H_
#define FRONTEND_DETECT_H_

#include "driver/byte_source.h"
#include "driver/format_table.h"

// p6 if the input holds at least 16 bytes and starts with 0xD3 0xD3 0xD3; obj
// if it starts with "_SOS"; otherwise mzt if it holds at least 128 bytes;
// otherwise nullptr. Looks ahead without passing over anything, so it works
// on a pipe. A raw binary is never recognised: it has nothing to tell it by.
const FormatEntry* detect_format(ByteSource& input);

#endif  // FRONTEND_DETECT_H_
