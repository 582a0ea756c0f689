#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/scanner.h"

namespace vyr {

// A show script held in memory with a read position. The file is read once
// when it is opened and no descriptor is kept, so a live control file can
// hold hundreds of scripts ready to play; positions are byte offsets, so a
// loop or a rewind is a plain assignment.
//
// The read operations are the scanner's (core/scanner.h) in the forms a
// script uses: each skips white space first and then takes as much of the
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

    using WordResult = Scanner::Word;
    // The next run of characters that are not white space. The view points
    // into the script's bytes and stays valid as long as the stream.
    WordResult ReadWord(std::size_t maxLength, std::string_view& word);

    // A decimal integer with an optional sign, as the C library's "%d" and
    // "%ld" give it on this platform (kScanfInteger).
    bool ReadInt(std::int32_t& value);
    // Scripts name their 32-bit "long" fields separately; they read alike.
    bool ReadLong(std::int32_t& value) { return ReadInt(value); }
    // A real in decimal notation that a float holds (kDecimalReal).
    bool ReadReal(float& value);

    // Passes over the rest of the current line, its line end included.
    void SkipLine();

private:
    Scanner At() const { return Scanner(bytes_, position_); }

    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace vyr
