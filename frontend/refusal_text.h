// Why a record was refused, in words, for messages and JSON.
#ifndef FRONTEND_REFUSAL_TEXT_H_
#define FRONTEND_REFUSAL_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "frontend/image_reader.h"

// Writes the reason for `report`'s refusal into `text` ("empty data block",
// "too short for a p6 header (10 bytes)", ...), preceded by "record N: " for
// any record but the first.
void describe_refusal(const RecordReport& report, char* text, std::size_t capacity);

// Writes where in a recording `us` is, as "3:41" or "1:02:03".
void time_in_recording(std::uint64_t us, char* text, std::size_t capacity);

#endif  // FRONTEND_REFUSAL_TEXT_H_
