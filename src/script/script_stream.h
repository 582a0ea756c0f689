#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vyr {

// A show script held in memory with a read position. The file is read once
// when it is opened and no descriptor is kept, so a live control file can
// hold hundreds of scripts ready to play; positions are byte offsets, so a
// loop or a rewind is a plain assignment.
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

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace vyr
