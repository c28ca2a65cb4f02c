#pragma once

#include <cstddef>
#include <cstdint>

namespace kivo::fuzz {

// Parses data as an answer and reads it with every record reader, as the API objects do. A
// refusal (unreadable text, a record that does not read) is a normal outcome; anything else that
// escapes, and any crash, is a fault.
void readAsEveryRecord(const std::uint8_t *data, std::size_t size);

} // namespace kivo::fuzz
