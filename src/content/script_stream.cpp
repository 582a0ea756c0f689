/*
 * Ties a ScriptStream's byte offset to the scanner. Each read builds a Scanner over the held bytes
 * at the current position, lets it read, and copies its position back. The stream alone keeps the
 * read state between calls.
 */
#include "content/script_stream.h"

#include "core/whole_file.h"

namespace vyr {

std::unique_ptr<ScriptStream> ScriptStream::Open(const std::string& path) {
    std::string bytes;
    // Any result other than kRead gives null, so no stream exists for a file that was not read
    // whole.
    if (ReadWholeFile(path, bytes) != WholeFileRead::kRead) return nullptr;
    return std::make_unique<ScriptStream>(std::move(bytes));
}

bool ScriptStream::Seek(std::size_t position) {
    // A position equal to the size is accepted: that is the end, where AtEnd becomes true and
    // reads find nothing.
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

ScriptStream::WordResult ScriptStream::ReadWord(std::size_t maxLength, std::string_view& word) {
    Scanner in = At();
    const WordResult result = in.ReadWord(maxLength, word);
    position_ = in.Position();
    return result;
}

bool ScriptStream::ReadInt(std::int32_t& value) {
    Scanner in = At();
    const bool read = in.ReadInt(value, kScanfInteger);
    position_ = in.Position();
    return read;
}

bool ScriptStream::ReadReal(float& value) {
    Scanner in = At();
    const bool read = in.ReadReal(value, kDecimalReal);
    position_ = in.Position();
    return read;
}

void ScriptStream::SkipLine() {
    Scanner in = At();
    in.SkipLine();
    position_ = in.Position();
}

}  // namespace vyr
