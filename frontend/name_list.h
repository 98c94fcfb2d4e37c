// Lists of names in messages, made from the tables they come from ("obj,
// p6, mzt or wav"), so that a message never lists what the table lacks.
#ifndef FRONTEND_NAME_LIST_H_
#define FRONTEND_NAME_LIST_H_

#include <cstddef>

// Appends name `index` of `count` to `text` (room for `capacity`) with the
// separator before it: ", ", " or " before the last, nothing before the first.
void append_to_list(char* text, std::size_t capacity, std::size_t& used, const char* name, std::size_t index,
                    std::size_t count);

// "obj, p6, mzt, bin, wav, hex or basic (read only)": every format of the
// table, those only read marked.
void format_list(char* text, std::size_t capacity);

// "mz80k, mz80a, ... or mz2200": every machine of the table.
void machine_list(char* text, std::size_t capacity);

#endif  // FRONTEND_NAME_LIST_H_
