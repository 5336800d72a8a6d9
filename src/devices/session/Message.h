#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace glimmet {

// The one-byte kind of a session frame. Raw value 7 is not used; nothing above 17 exists.
enum class Message : std::uint8_t {
    ready = 0,
    record = 1,
    recording = 2,
    stop = 3,
    finishing = 4,
    screenshot = 5,
    image = 6,
    end = 8,
    failed = 9,
    received = 10,
    requestPreview = 11,
    previewFrame = 12,
    previewUnavailable = 13,
    moviePart = 14,
    nextPart = 15,
    movieEnd = 16,
    remember = 17,
};

// The kind with this raw value, or nothing for 7 and anything above 17.
std::optional<Message> messageFromRaw(std::uint8_t raw);

// The case name ("previewFrame"), for diagnostics.
QString messageName(Message kind);

}  // namespace glimmet
