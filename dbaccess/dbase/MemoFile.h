#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/folder/ReadOnlyFile.h"

namespace dbaccess::dbase {

enum TMemoFormat {
    mfDbaseIII,  // .dbt of dBASE III: 512-byte blocks, memos ended by 0x1A
    mfDbaseIV,   // .dbt of dBASE IV and 7: each memo led by its length
    mfFoxPro,    // .fpt of FoxPro and Visual FoxPro: big-endian, each memo led by its type and length
};

// A memo file: the contents of a table's memo fields, found by block number.
class TMemoFile {
public:
    // Reads the block size from the header of dBASE IV and FoxPro files; fails
    // naming the file when the header is incomplete or its block size cannot be.
    TMemoFile(folder::TReadOnlyFile file, TMemoFormat format);

    const folder::TReadOnlyFile& File() const { return m_file; }

    // Replaces `out` with the raw bytes of the memo that starts at `block`;
    // fails naming the file when the block lies outside its data, does not
    // start a memo, or the memo runs past the data (the end, or a hole of a
    // sparse file) or has no end mark. Holds no more than the memo's own bytes.
    void Read(std::uint32_t block, std::string& out) const;

private:
    // `dataEnd` is where the file's data that holds `offset` ends.
    void ReadDbaseIII(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const;
    void ReadDbaseIV(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const;
    void ReadFoxPro(std::uint64_t offset, std::uint64_t dataEnd, std::uint32_t block, std::string& out) const;
    // Reads `length` bytes at `offset` into `out`, which the caller checked lie in the data.
    void ReadBody(std::uint64_t offset, std::uint32_t length, std::uint32_t block, std::string& out) const;

    folder::TReadOnlyFile m_file;
    TMemoFormat m_format;
    std::uint32_t m_blockSize = 512;
};

}  // namespace dbaccess::dbase
