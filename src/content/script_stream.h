#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vyr {

// A show script held in memory with a read position. The file is read once
// when it is opened and no descriptor is kept, so a live control file can
// hold hundreds of scripts ready to play; positions are byte offsets, so a
// loop or a rewind is a plain assignment.
//
// The read operations work like the C library's formatted input on the
// script's words: each skips white space first and then takes as much of the
// text as fits the asked-for kind. They never allocate, so the interpreter
// can run a command per microsecond without touching the heap. A read that
// finds nothing of its kind leaves the position where it was.
class ScriptStream {
public:
    explicit ScriptStream(std::string bytes) : bytes_(std::move(bytes)) {}

    // The whole file, or null when it cannot be opened or read.
    static std::unique_ptr<ScriptStream> Open(const std::string& path);

    std::size_t Tell() const { return position_; }
    // Positions past the end are refused.
    bool Seek(std::size_t position);
    void Rewind() { position_ = 0; }
    bool AtEnd() const { return position_ >= bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }

    enum class WordResult {
        kWord,     // a word of at most the asked-for length
        kEnd,      // only white space was left
        kTooLong,  // a longer word; it is passed over and `word` holds its start
    };
    // The next run of characters that are not white space. The view points
    // into the script's bytes and stays valid as long as the stream.
    WordResult ReadWord(std::size_t maxLength, std::string_view& word);

    // A decimal integer with an optional sign. Digits beyond the range of 64
    // bits saturate, and the result keeps the low 32 bits, as the C
    // library's "%d" and "%ld" give them on this platform.
    bool ReadInt(std::int32_t& value);
    // Scripts name their 32-bit "long" fields separately; they read alike.
    bool ReadLong(std::int32_t& value) { return ReadInt(value); }
    // A real in decimal notation: sign, digits, an optional fraction and an
    // optional exponent, rounded to the nearest float. Magnitudes beyond the
    // float range are refused; tiny ones become zero or denormal.
    bool ReadReal(float& value);

    // Passes over the rest of the current line, its line end included.
    void SkipLine();

private:
    void SkipSpace();

    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace vyr
