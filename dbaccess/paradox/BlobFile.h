#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/folder/ReadOnlyFile.h"

namespace dbaccess::paradox {

// A Paradox memo file (.MB): the memos, formatted memos, blobs, graphics and
// OLE objects of a table, found by the pointer their record keeps.
class TBlobFile {
public:
    explicit TBlobFile(folder::TReadOnlyFile file) : m_file(std::move(file)) {}

    const folder::TReadOnlyFile& File() const { return m_file; }

    // Replaces `out` with the `length` bytes of the value at `pointer` (the
    // block's offset, its low byte the index of a suballocated value, or 0xFF
    // for a block of its own). Fails naming the file when the block lies
    // outside the file's data, is not of the kind the pointer asks for, or
    // does not hold `length` bytes there. Holds no more than the value's bytes.
    void Read(std::uint32_t pointer, std::uint32_t length, std::string& out) const;

private:
    folder::TReadOnlyFile m_file;
};

}  // namespace dbaccess::paradox
